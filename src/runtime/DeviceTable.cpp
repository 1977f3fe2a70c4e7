// The device table and the questions answered from it.
#include "runtime/DeviceTable.h"

#include "runtime/Exceptions.h"
#include "runtime/TextFormat.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>
#include <stdexcept>

namespace vexa {
namespace {

// CUDA encodes a version as 1000 * major + 10 * minor, so 3.2 is 3 * 1000 + 2 * 10 = 3020.
constexpr int kFirstSupportedVersion = 3020;  // CUDA 3.2
constexpr int kEmulationCapability = 9999;
constexpr std::int64_t kMaxCopyPitch = 2147483647;
constexpr int kDeviceAlignment = 64;
// The position is the number of divisions made: index 0 is the blank for plain units, 1 is K, 6 is
// E. kLargestPrefix must remain the last index of this string.
constexpr char kPrefixes[] = " KMGTPE";
constexpr int kLargestPrefix = 6;

// The table is published once: the records are written under the mutex, then the flag
// is set with release order; readers that see the flag (acquire) see the records.
struct DeviceTable {
    std::mutex fillMutex;
    std::atomic<bool> loaded{false};
    std::vector<DeviceRecord> records;
};

// A function-local static is built on the first call, and the language makes that construction
// thread-safe, so the table can be used even during the initialization of other statics.
DeviceTable& table() {
    static DeviceTable instance;
    return instance;
}

cudaDeviceProp queryProperties(int device) {
    cudaDeviceProp prop{};
    cudalib::CudaErrorCheck check = cudaGetDeviceProperties(&prop, device);
    (void)check;
    return prop;
}

DeviceRecord makeRecord(int index, const cudaDeviceProp& prop) {
    DeviceRecord record;
    record.index = index;
    // The runtime's name field is a fixed array: take at most its size.
    record.name.assign(prop.name, strnlen(prop.name, sizeof(prop.name)));
    record.properties = prop;
    record.isTesla = record.name.find("Tesla") != std::string::npos;
    record.major = prop.major;
    record.minor = prop.minor;
    // Puts both numbers into one comparable integer, 1.3 becoming 13 and 2.0 becoming 20. The
    // order holds as long as minor stays below 10.
    record.capabilityCode = 10 * prop.major + prop.minor;
    return record;
}

// Calls the function once per supported device, so position i in the result belongs to device i.
// firstLargest relies on this when it returns a position as a device number.
template <class Value>
std::vector<Value> perDevice(Value (*value)(int)) {
    const int count = supportedDeviceCount();
    std::vector<Value> values;
    // A negative count converted to size_t would request an enormous reservation, hence the clamp;
    // the loop below does not run for such a count.
    values.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) values.push_back(value(i));
    return values;
}

std::vector<double> shares(const std::vector<std::int64_t>& values, const char* failure) {
    if (values.empty()) return {};
    // The 0.0 start value makes the sum a double, so large byte counts cannot overflow an integer.
    // Values 100 and 300 sum to 400 and give shares 0.25 and 0.75.
    const double sum = std::accumulate(values.begin(), values.end(), 0.0);
    if (sum == 0.0) throw std::runtime_error(failure);
    std::vector<double> result;
    for (std::int64_t v : values) result.push_back(static_cast<double>(v) / sum);
    return result;
}

// First index with the largest value; -1 when there is none.
int firstLargest(const std::vector<std::int64_t>& values) {
    if (values.empty()) return -1;
    return static_cast<int>(std::max_element(values.begin(), values.end()) - values.begin());
}

// With multiple 64, 100 becomes (100 + 63) / 64 = 2, times 64 = 128, and 128 stays 128. A multiple
// of 0, which maxDeviceAlignment yields without devices, returns the value unchanged instead of
// dividing by zero.
std::uint64_t roundUp(std::uint64_t value, std::uint64_t multiple) {
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

}  // namespace

void loadDeviceTable() {
    DeviceTable& t = table();
    if (t.loaded.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(t.fillMutex);
    // Another thread may have filled the table while this one waited for the mutex. Relaxed order
    // is enough because the mutex already orders the two threads.
    if (t.loaded.load(std::memory_order_relaxed)) return;
    std::vector<DeviceRecord> records;
    const int count = supportedDeviceCount();
    // Must not go through deviceRecord: that would call loadDeviceTable again and lock the mutex
    // this thread already holds.
    for (int i = 0; i < count; ++i) records.push_back(makeRecord(i, queryProperties(i)));
    // Filled locally and moved in only when complete, so an exception in the loop leaves the table
    // empty and the flag unset.
    t.records = std::move(records);
    t.loaded.store(true, std::memory_order_release);
}

const DeviceRecord& deviceRecord(int device) {
    loadDeviceTable();
    const std::vector<DeviceRecord>& records = table().records;
    if (device < 0 || static_cast<std::size_t>(device) >= records.size())
        throw std::out_of_range("device not in the device table");
    // The reference stays valid after return, because the records are not modified once the flag
    // is set.
    return records[static_cast<std::size_t>(device)];
}

int supportedDeviceCount() {
    int count = 0;
    cudalib::CudaErrorCheck check = cudaGetDeviceCount(&count);
    (void)check;
    // Only a lone device is examined further; 0 or 2 and more are returned as reported.
    if (count != 1) return count;
    // Asks the runtime directly, not the table, since filling the table itself depends on this
    // count.
    const cudaDeviceProp prop = queryProperties(0);
    if (prop.major <= 0) return 0;
    if (prop.major == kEmulationCapability && prop.minor == kEmulationCapability) return 0;
    return 1;
}

bool isValidDevice(int device) { return device >= 0 && device < supportedDeviceCount(); }

bool isCudaVersionSupported() {
    cudalib::CudaErrorCheck check;
    int runtimeVersion = 0;
    check = cudaRuntimeGetVersion(&runtimeVersion);
    // Returns before the driver is asked when the runtime is already too old.
    if (runtimeVersion < kFirstSupportedVersion) return false;
    int driverVersion = 0;
    check = cudaDriverGetVersion(&driverVersion);
    // The second comparison is the stricter one for newer runtimes: runtime 4000 with driver 3020
    // passes the first and fails the second.
    return driverVersion >= kFirstSupportedVersion && driverVersion >= runtimeVersion;
}

int currentDevice() {
    int device = 0;
    cudaGetDevice(&device);
    return device;
}

ComputeCapability computeCapability(int device) {
    const DeviceRecord& r = deviceRecord(device);
    return {r.major, r.minor, r.capabilityCode};
}

// Capability 1.3 is the first to pass: its code is 13, while 1.2 gives 12.
bool supportsDoublePrecision(int device) { return deviceRecord(device).capabilityCode > 12; }
bool isCapability12OrHigher(int device) { return deviceRecord(device).capabilityCode > 11; }
bool isCapability11OrHigher(int device) { return deviceRecord(device).capabilityCode > 10; }
std::string deviceName(int device) { return deviceRecord(device).name; }
std::uint64_t totalDeviceMemory(int device) { return deviceRecord(device).properties.totalGlobalMem; }

std::uint64_t usableDeviceMemory(int device) {
    const std::uint64_t total = totalDeviceMemory(device);
    // Dividing first keeps the product from overflowing and drops the remainder: 1050 gives 1050 -
    // 15 * 10 = 900.
    return total - 15 * (total / 100);
}

std::string formatDeviceMemory(int device) {
    const ScaledValue s = scaleBinary(0, static_cast<double>(totalDeviceMemory(device)));
    return formatText("%.0f %cB", s.value, s.prefix);
}

std::int64_t deviceCores(int device) {
    return static_cast<std::int64_t>(deviceRecord(device).properties.multiProcessorCount) * 8;
}

bool supportsOverlap(int device) { return deviceRecord(device).properties.deviceOverlap != 0; }

std::int64_t maxCopyPitch() {
    // The limit does not depend on the table, but loading it means that a failing device query can
    // surface from this call too.
    loadDeviceTable();
    return kMaxCopyPitch;
}

std::vector<std::int64_t> devicePerformances() {
    return perDevice<std::int64_t>(
        [](int i) { return deviceCores(i) * static_cast<std::int64_t>(deviceRecord(i).properties.clockRate); });
}

std::vector<std::int64_t> deviceMemories() {
    return perDevice<std::int64_t>([](int i) { return static_cast<std::int64_t>(totalDeviceMemory(i)); });
}

int chooseBestDevice(double performanceWeight, double memoryWeight) {
    if (supportedDeviceCount() == 0) return -1;
    const std::vector<std::int64_t> performance = devicePerformances();
    const std::vector<std::int64_t> memory = deviceMemories();
    loadDeviceTable();
    // Device 0 remains the answer when there is no Tesla device and no score exceeds 0.
    int choice = 0;
    double bestScore = 0.0;
    bool teslaSeen = false;
    // The two lists come from separate device counts, so the loop stops at the shorter one.
    for (std::size_t i = 0; i < performance.size() && i < memory.size(); ++i) {
        const bool isTesla = deviceRecord(static_cast<int>(i)).isTesla;
        // The terms have different units, cores times kHz and bytes, so the weights also have to
        // balance their magnitudes.
        const double score = performanceWeight * static_cast<double>(performance[i]) +
                             memoryWeight * static_cast<double>(memory[i]);
        // The first Tesla device wins outright; from then on only Tesla devices compete.
        if ((isTesla && !teslaSeen) || (score > bestScore && isTesla == teslaSeen)) {
            choice = static_cast<int>(i);
            // Overwritten even by a lower score when the first Tesla device appears. For scores 9,
            // Tesla 5, Tesla 7, 20 the choice goes 0, 1, 2, and the final 20 is ignored because it
            // is not a Tesla.
            bestScore = score;
            teslaSeen = teslaSeen || isTesla;
        }
    }
    return choice;
}

std::uint64_t totalConstantMemory(int device) { return deviceRecord(device).properties.totalConstMem; }
std::uint64_t sharedMemoryPerBlock(int device) { return deviceRecord(device).properties.sharedMemPerBlock; }
bool supportsMappedHostMemory(int device) { return deviceRecord(device).properties.canMapHostMemory != 0; }
bool supportsConcurrentKernels(int device) { return deviceRecord(device).properties.concurrentKernels != 0; }

std::uint64_t freeDeviceMemory() {
    std::size_t free = 0, total = 0;
    cudalib::CudaErrorCheck check = cudaMemGetInfo(&free, &total);
    (void)check;
    return free;
}

bool isTeslaDevice(int device) { return deviceRecord(device).isTesla; }

bool isKnownProductLine(const std::string& name) {
    return name.find("GeForce") != std::string::npos || name.find("Quadro") != std::string::npos ||
           name.find("Tesla") != std::string::npos;
}

std::vector<std::string> deviceNames() { return perDevice<std::string>(deviceName); }

std::uint64_t totalMemoryOfDevices() {
    const std::vector<std::int64_t> memory = deviceMemories();
    return std::accumulate(memory.begin(), memory.end(), std::uint64_t{0});
}

int deviceWithMostMemory() { return firstLargest(deviceMemories()); }

int fastestDevice() {
    // Leaves out the constant factor of 8 cores that devicePerformances includes, which does not
    // alter the ranking. The cast precedes the multiplication so that the product is formed in 64
    // bits.
    return firstLargest(perDevice<std::int64_t>([](int i) {
        const cudaDeviceProp& p = deviceRecord(i).properties;
        return static_cast<std::int64_t>(p.clockRate) * p.multiProcessorCount;
    }));
}

std::vector<double> performanceShares() {
    return shares(devicePerformances(), "Failure analyzing device performance");
}
std::vector<double> memoryShares() { return shares(deviceMemories(), "Failure analyzing device memory"); }

int deviceAlignment(int /*device*/) { return kDeviceAlignment; }
std::uint64_t alignToDevice(std::uint64_t value, int device) {
    return roundUp(value, static_cast<std::uint64_t>(deviceAlignment(device)));
}
int maxDeviceAlignment() {
    const std::vector<int> alignments = perDevice<int>(deviceAlignment);
    // max_element on an empty list returns the end iterator, which must not be dereferenced, hence
    // the separate case.
    return alignments.empty() ? 0 : *std::max_element(alignments.begin(), alignments.end());
}
std::uint64_t alignToAllDevices(std::uint64_t value) {
    return roundUp(value, static_cast<std::uint64_t>(maxDeviceAlignment()));
}

bool isCodeInRange8To13(int value) { return value >= 8 && value <= 13; }

std::string deviceReport(bool showUsable) {
    cudalib::CudaErrorCheck check;
    (void)check;
    loadDeviceTable();
    const int count = supportedDeviceCount();
    std::string text = formatText("Found %d supported GPU%s\n", count, count > 1 ? "s" : "");
    for (int i = 0; i < count; ++i) {
        const DeviceRecord& r = deviceRecord(i);
        // The heading is omitted for a single device, where there is nothing to tell apart.
        if (count != 1) text += formatText("Device %d\n", i);
        text += "\tName: " + r.name + "\n";
        const ScaledValue memory = scaleBinary(0, static_cast<double>(r.properties.totalGlobalMem));
        text += formatText("\tMemory: %.0f %cB", memory.value, memory.prefix);
        if (showUsable) {
            const ScaledValue usable = scaleBinary(0, static_cast<double>(usableDeviceMemory(i)));
            text += formatText("  (%2.0f %cB Usable)", usable.value, usable.prefix);
        }
        text += "\n";
        // The clock rate is in kHz, so scaling starts at K.
        const ScaledValue clock = scaleBinary(1, static_cast<double>(r.properties.clockRate));
        // A clock of 1296000 kHz starts at K and is divided by 1024 twice, giving 1.24 and G.
        text += formatText("\tClock: %2.2f %cHz\n", clock.value, clock.prefix);
    }
    if (count > 1) {
        const ScaledValue total = scaleBinary(0, static_cast<double>(totalMemoryOfDevices()));
        text += formatText("Totals for %d devices:\n\tMemory: %2.0f %cB\n\n", count, total.value, total.prefix);
    }
    return text;
}

ScaledValue scaleByDivisor(int start, double value, double divisor) {
    // An index outside 0 to 6 would read beyond the prefixes, so start is forced into range.
    int index = std::clamp(start, 0, kLargestPrefix);
    // Zero keeps the starting prefix.
    if (value == 0.0) return ScaledValue(kPrefixes[index], 0.0);
    const double sign = value < 0 ? -1.0 : 1.0;
    double magnitude = std::fabs(value);
    // Works on the magnitude so that negative values scale alike: with divisor 1024, 1536 becomes
    // 1.5 K and -2048 becomes -2 K. At E the loop stops, however large the value still is.
    while (index < kLargestPrefix && magnitude >= divisor) {
        magnitude *= 1.0 / divisor;
        ++index;
    }
    return ScaledValue(kPrefixes[index], sign * magnitude);
}

ScaledValue scaleBinary(int start, double value) { return scaleByDivisor(start, value, 1024.0); }
ScaledValue scaleDecimal(int start, double value) { return scaleByDivisor(start, value, 1000.0); }

std::string formatScaled(const ScaledValue& scaled, const std::string& unit, unsigned precision) {
    // Beyond 64 decimals a double has nothing left to show.
    const int digits = static_cast<int>(std::min(precision, 64u));
    // The blank prefix is printed as well, so a plain value has two spaces before its unit.
    return formatText("%.*f %c%s", digits, scaled.value, scaled.prefix, unit.c_str());
}

std::string formatScaledChar(const ScaledValue& scaled, char unit, unsigned precision) {
    return formatScaled(scaled, std::string(1, unit), precision);
}

}  // namespace vexa
