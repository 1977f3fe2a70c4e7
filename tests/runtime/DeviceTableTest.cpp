// The device table, the device count and the choice of the device to work on.
#include "runtime/DeviceTable.h"
#include "runtime/Exceptions.h"

#include "RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

using gpusim::control::setDevices;
using runtime_test::device;
using runtime_test::scoredDevice;

// Runs the device queries of vexa against simulated devices. A test installs its devices with
// setDevices or injects a failure, then calls the query and compares the answer with figures
// worked out from the device's properties. The table of device records is filled by the first
// query that needs it and then kept for the process, so the devices must be in place before that
// query. The device count follows each new set of devices, and version checks and text formatting
// do not depend on the table. SetUp clears what an earlier test left in the simulator.
class DeviceTableTest : public ::testing::Test {
protected:
    void SetUp() override { gpusim::control::reset(); }
};

// The count is asked again after each setDevices, so it must come from the runtime and not from a
// kept table. A minor number does not rescue major 0: capability 0.5 still counts as no device.
TEST_F(DeviceTableTest, ASingleEmulationOrCapabilityZeroDeviceCountsAsNone) {
    setDevices({device("Emulation", 9999, 9999)});
    EXPECT_EQ(vexa::supportedDeviceCount(), 0);
    setDevices({device("Broken", 0, 5)});
    EXPECT_EQ(vexa::supportedDeviceCount(), 0);
    setDevices({device("Broken", -1, 0)});
    EXPECT_EQ(vexa::supportedDeviceCount(), 0);
    setDevices({device("Fine", 1, 0)});
    EXPECT_EQ(vexa::supportedDeviceCount(), 1);
    // With more than one device nothing is filtered.
    setDevices({device("Emulation", 9999, 9999), device("Broken", 0, 0)});
    EXPECT_EQ(vexa::supportedDeviceCount(), 2);
    setDevices({});
    EXPECT_EQ(vexa::supportedDeviceCount(), 0);
}

TEST_F(DeviceTableTest, RecordsHoldTheReportedProperties) {
    // The two devices differ in each figure, so a record read from the wrong index shows up.
    // Device 0 has 1000 bytes, 30 multiprocessors and a clock of 1476000 kHz.
    setDevices({device("GeForce GTX 285", 1, 3, 1000, 30, 1476000), device("Tesla C2050", 2, 0, 3ull << 30, 14, 1150000)});
    EXPECT_EQ(vexa::deviceName(0), "GeForce GTX 285");
    EXPECT_FALSE(vexa::isTeslaDevice(0));
    EXPECT_TRUE(vexa::isTeslaDevice(1));
    // The code is 10 * major + minor, so 1.3 gives 13 and 2.0 gives 20.
    EXPECT_EQ(vexa::computeCapability(0).code, 13);
    EXPECT_EQ(vexa::computeCapability(1).code, 20);
    EXPECT_TRUE(vexa::supportsDoublePrecision(0));
    // Usable memory is 85 percent of the reported total: 1000 bytes leave 850.
    EXPECT_EQ(vexa::usableDeviceMemory(0), 850u);
    // Eight cores are counted per multiprocessor, for the capability 2.0 device as well: 14 * 8 =
    // 112.
    EXPECT_EQ(vexa::deviceCores(1), 14 * 8);
    // Performance is cores times clock in kHz, held in 64 bits: 240 * 1476000 = 354240000 for
    // device 0.
    EXPECT_EQ(vexa::devicePerformances(), (std::vector<std::int64_t>{30 * 8 * 1476000LL, 14 * 8 * 1150000LL}));
    EXPECT_EQ(vexa::formatDeviceMemory(1), "3 GB");
    // 1000 is below 1024 and stays unscaled. Its prefix is a blank, which together with the
    // separating blank puts two before the unit.
    EXPECT_EQ(vexa::formatDeviceMemory(0), "1000  B");
    EXPECT_EQ(vexa::maxCopyPitch(), 2147483647);
    // The valid indices are 0 and 1; an index equal to the count must throw.
    EXPECT_THROW(vexa::deviceRecord(2), std::out_of_range);
}

TEST_F(DeviceTableTest, DoublePrecisionNeedsCapability13) {
    // The codes are 12, 13, 11 and 10, so each threshold has a device exactly on it and one just
    // below it.
    setDevices({device("a", 1, 2), device("b", 1, 3), device("c", 1, 1), device("d", 1, 0)});
    EXPECT_FALSE(vexa::supportsDoublePrecision(0));
    EXPECT_TRUE(vexa::supportsDoublePrecision(1));
    EXPECT_TRUE(vexa::isCapability11OrHigher(2));
    EXPECT_FALSE(vexa::isCapability11OrHigher(3));
    EXPECT_TRUE(vexa::isCapability12OrHigher(0));
    EXPECT_FALSE(vexa::isCapability12OrHigher(2));
}

TEST_F(DeviceTableTest, MoreThanSixteenDevicesAreAllServedWithoutOverrun) {
    std::vector<cudaDeviceProp> many;
    // Scores rise with the index from 100 to 139, so the best device is the last one, far past the
    // sixteenth.
    for (int i = 0; i < 40; ++i) many.push_back(scoredDevice("GeForce " + std::to_string(i), 100 + i));
    setDevices(many);
    ASSERT_EQ(vexa::supportedDeviceCount(), 40);
    EXPECT_EQ(vexa::deviceName(39), "GeForce 39");
    EXPECT_EQ(vexa::deviceNames().size(), 40u);
    EXPECT_EQ(vexa::chooseBestDevice(0.5, 0.5), 39);
}

TEST_F(DeviceTableTest, ConcurrentFirstFillsAgree) {
    std::vector<cudaDeviceProp> devices;
    for (int i = 0; i < 8; ++i) devices.push_back(device("Device " + std::to_string(i), 2, 0));
    setDevices(devices);
    std::vector<std::thread> threads;
    // The vector has its full size before the threads start and each thread writes its own
    // element, so the names need no lock.
    std::vector<std::string> names(16);
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([t, &names] { names[static_cast<std::size_t>(t)] = vexa::deviceName(t % 8); });
    // The names may be read only after all threads have been joined.
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 16; ++t) EXPECT_EQ(names[static_cast<std::size_t>(t)], "Device " + std::to_string(t % 8));
}

TEST_F(DeviceTableTest, AFailedFillIsRetriedByTheNextQuery) {
    setDevices({device("First", 2, 0), device("Second", 2, 0)});
    gpusim::control::failDeviceProperties(cudaErrorInvalidValue);
    // The exception must not leave the table marked as filled, or the later deviceName call would
    // find no records.
    EXPECT_THROW(vexa::loadDeviceTable(), cudalib::CudaRuntimeException);
    gpusim::control::failDeviceProperties(cudaSuccess);
    EXPECT_EQ(vexa::deviceName(1), "Second");
}

// The expected choice is compared with a process exit code, so it must be a small non-negative
// number.
struct ChoiceCase {
    std::vector<std::pair<const char*, std::uint64_t>> devices;  // name, score
    int choice;
};

TEST_F(DeviceTableTest, ChoiceByScorePreferringTeslaKeepingTheLowerIndexOnTies) {
    // In the first case Tesla C2050 with 6 beats Tesla C1060 with 5, and Quadro's 20 does not
    // count because a Tesla is present. In the second both Teslas score 5 and index 1 stays. The
    // name match is case-sensitive, and a device scoring 0 can still be chosen.
    const ChoiceCase cases[] = {
        {{{"GeForce", 10}, {"Tesla C1060", 5}, {"Quadro", 20}, {"Tesla C2050", 6}}, 3},
        {{{"GeForce", 10}, {"Tesla C1060", 5}, {"Quadro", 20}, {"Tesla C2050", 5}}, 1},
        {{{"GeForce", 10}, {"GeForce", 10}}, 0},
        {{{"GeForce", 10}, {"GeForce", 11}}, 1},
        {{{"Tesla", 1}, {"GeForce", 100}}, 0},
        {{{"tesla lower case", 1}, {"GeForce", 100}}, 1},
        {{{"Quadro", 0}, {"Quadro", 0}}, 0},
        {{{"A", 7}}, 0},
    };
    for (const ChoiceCase& c : cases) {
        std::vector<cudaDeviceProp> devices;
        for (const auto& d : c.devices) devices.push_back(scoredDevice(d.first, d.second));
        // The devices are set in the parent and inherited by the child, while the parent itself
        // never fills its table.
        setDevices(devices);
        // The table is filled once per process; the choice reads the names from it, so
        // each case runs the choice on the runtime's figures through a fresh child.
        EXPECT_EXIT(
            {
                std::exit(vexa::chooseBestDevice(0.5, 0.5));
            },
            ::testing::ExitedWithCode(c.choice), "");
    }
}

TEST_F(DeviceTableTest, ChoiceWithoutDevicesIsMinusOne) {
    setDevices({});
    EXPECT_EQ(vexa::chooseBestDevice(0.5, 0.5), -1);
}

// Equal weights give 40000 against 30000, so the fast device wins; with memory alone it is 0
// against 60000.
TEST_F(DeviceTableTest, ScoreWeighsPerformanceAndMemory) {
    // Performance 8 * 10 * 1000 = 80000 against 60000 bytes of memory.
    setDevices({device("Fast", 2, 0, 0, 10, 1000), device("Big", 2, 0, 60000, 0, 0)});
    EXPECT_EQ(vexa::chooseBestDevice(0.5, 0.5), 0);
    EXPECT_EQ(vexa::chooseBestDevice(0.0, 1.0), 1);
}

TEST_F(DeviceTableTest, CudaVersions) {
    struct Case {
        int runtime, driver;
        bool supported;
    };
    // The runtime must be at least 3020 and the driver at least as new as the runtime, so runtime
    // 4000 with driver 3020 fails although both reach 3020.
    const Case cases[] = {{3010, 9999, false}, {3020, 3010, false}, {3020, 3020, true},
                          {3020, 4000, true},  {4000, 3020, false}, {4000, 4000, true}};
    for (const Case& c : cases) {
        gpusim::control::setRuntimeVersion(c.runtime);
        gpusim::control::setDriverVersion(c.driver);
        EXPECT_EQ(vexa::isCudaVersionSupported(), c.supported) << c.runtime << " " << c.driver;
    }
    // Below 3.2 the driver is not asked: its failure does not show.
    gpusim::control::setRuntimeVersion(3010);
    gpusim::control::failDriverVersion(cudaErrorInitializationError);
    EXPECT_FALSE(vexa::isCudaVersionSupported());
    gpusim::control::setRuntimeVersion(3020);
    // The driver failure is still set; now that the runtime version passes, the driver is asked
    // and the error is thrown.
    EXPECT_THROW(vexa::isCudaVersionSupported(), cudalib::CudaRuntimeException);
}

TEST_F(DeviceTableTest, PrefixScaling) {
    struct Case {
        int start;
        double value;
        double scaled;
        char prefix;
    };
    // The start index names the prefix the value already has: 0 is none, 1 is K, 6 is E. The value
    // is divided by 1024 while its magnitude is at least 1024 and a larger prefix remains. So
    // 1048576 from K takes two steps to 1 G, and 2 to the 70th stops at 1024 E.
    const Case binary[] = {{0, 0, 0, ' '},         {0, 1023, 1023, ' '},           {0, 1024, 1, 'K'},
                           {0, -2048, -2, 'K'},    {0, 3221225472.0, 3, 'G'},      {0, std::ldexp(1.0, 70), 1024, 'E'},
                           {1, 0, 0, 'K'},         {6, 1e30, 1e30, 'E'},           {1, 1048576, 1, 'G'}};
    for (const Case& c : binary) {
        const vexa::ScaledValue s = vexa::scaleBinary(c.start, c.value);
        EXPECT_DOUBLE_EQ(s.value, c.scaled) << c.value;
        EXPECT_EQ(s.prefix, c.prefix) << c.value;
    }
    // A clock in kHz starts at K, and two binary steps divide it by 1048576, giving about 1.236 G.
    const vexa::ScaledValue clock = vexa::scaleBinary(1, 1296000);
    EXPECT_EQ(clock.prefix, 'G');
    EXPECT_NEAR(clock.value, 1296000.0 / 1048576.0, 1e-12);
    // Decimal steps divide by 1000: 1500000 K becomes 1500 M and then 1.5 G.
    const vexa::ScaledValue d = vexa::scaleDecimal(1, 1500000);
    EXPECT_DOUBLE_EQ(d.value, 1.5);
    EXPECT_EQ(d.prefix, 'G');
    // Start indices outside 0 to 6 are held to that range.
    EXPECT_EQ(vexa::scaleBinary(-3, 5).prefix, ' ');
    EXPECT_EQ(vexa::scaleBinary(40, 5).prefix, 'E');
}

TEST_F(DeviceTableTest, FormattedTextsAreBoundedWhateverTheValues) {
    EXPECT_EQ(vexa::formatScaled(vexa::ScaledValue('K', 1.5), "B", 1), "1.5 KB");
    EXPECT_EQ(vexa::formatScaledChar(vexa::ScaledValue('M', 2.25), 'B', 2), "2.25 MB");
    // Values and units far beyond the historical 128-byte texts.
    const std::string longUnit(500, 'u');
    // 1e300 prints 301 digits, then a point with three decimals (4), a blank with the prefix (2)
    // and the 500-character unit.
    EXPECT_EQ(vexa::formatScaled(vexa::ScaledValue('E', 1e300), longUnit, 3).size(), 301 + 4 + 2 + 500u);
    // The requested number of decimals must be limited, or the text would run to billions of
    // characters.
    EXPECT_LT(vexa::formatScaled(vexa::ScaledValue(' ', 1), "B", 4000000000u).size(), 100u);

    std::vector<cudaDeviceProp> many;
    for (int i = 0; i < 40; ++i) many.push_back(device(std::string(200, 'N') + std::to_string(i), 2, 0));
    setDevices(many);
    const std::string report = vexa::deviceReport(true);
    // A reverse search from position 0 can match only at the start, so this checks that the report
    // begins with the line.
    EXPECT_EQ(report.rfind("Found 40 supported GPUs\n", 0), 0u);
    EXPECT_NE(report.find("Device 39\n\tName: " + std::string(200, 'N') + "39\n"), std::string::npos);
    EXPECT_NE(report.find("Totals for 40 devices:\n"), std::string::npos);
}

TEST_F(DeviceTableTest, SingleDeviceReport) {
    setDevices({device("Tesla C2050", 2, 0, 3ull << 30, 14, 1048576)});
    // The single-device text has neither a device heading nor totals. The clock is scaled in
    // binary steps, so 1048576 kHz prints as exactly 1.00 GHz.
    EXPECT_EQ(vexa::deviceReport(false), "Found 1 supported GPU\n\tName: Tesla C2050\n\tMemory: 3 GB\n\tClock: 1.00 GHz\n");
}

}  // namespace
