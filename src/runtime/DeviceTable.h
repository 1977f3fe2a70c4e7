// The table of the GPUs the CUDA runtime reports, filled once from their properties,
// the device questions answered from it, and the choice of the device to work on.
// Device arguments are indices the caller has validated against supportedDeviceCount().
#ifndef VEXA_RUNTIME_DEVICETABLE_H
#define VEXA_RUNTIME_DEVICETABLE_H

#include <cuda_runtime.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

struct DeviceRecord {
    int index = 0;
    std::string name;
    cudaDeviceProp properties{};
    bool isTesla = false;  // the name contains "Tesla"
    int major = 0;
    int minor = 0;
    int capabilityCode = 0;  // 10 * major + minor
};

struct ComputeCapability {
    int major;
    int minor;
    int code;
};

// ---- Table ----------------------------------------------------------------------

// Fills the table once, from whichever thread comes first; later calls return at once.
// When a property query fails nothing is kept and the next call tries again. The table
// has one record per supported device, however many there are.
void loadDeviceTable();
// The record of a device (loads the table); a device the table does not hold throws
// std::out_of_range.
const DeviceRecord& deviceRecord(int device);

// Number of supported devices, asked of the runtime on every call: the device count,
// except that a single device of major capability 0 or below, or of capability
// 9999.9999 (the runtime's emulation device), counts as none.
int supportedDeviceCount();
bool isValidDevice(int device);
// Runtime and driver version both 3.2 or later, the driver not older than the runtime.
bool isCudaVersionSupported();
// The device number cudaGetDevice reports (its result is not examined).
int currentDevice();

ComputeCapability computeCapability(int device);
bool supportsDoublePrecision(int device);
bool isCapability12OrHigher(int device);
bool isCapability11OrHigher(int device);
std::string deviceName(int device);
std::uint64_t totalDeviceMemory(int device);
// Total less 15 percent (integer steps).
std::uint64_t usableDeviceMemory(int device);
// The total memory as "%.0f %cB" with binary prefixes ("4 GB").
std::string formatDeviceMemory(int device);
std::int64_t deviceCores(int device);
bool supportsOverlap(int device);
// Largest pitch, in bytes, handed to the runtime's 2-D copy.
std::int64_t maxCopyPitch();

// Per supported device: cores x clock rate (kHz), and total memory in bytes.
std::vector<std::int64_t> devicePerformances();
std::vector<std::int64_t> deviceMemories();

// The device to work on, or -1 without a supported device. Score = performanceWeight x
// performance + memoryWeight x memory; the first Tesla device is taken whatever its
// score and then only Tesla devices with a strictly higher score replace it; before any
// Tesla device a strictly higher score wins, so ties keep the lower index.
int chooseBestDevice(double performanceWeight, double memoryWeight);

// ---- Further device questions ----------------------------------------------------

std::uint64_t totalConstantMemory(int device);
std::uint64_t sharedMemoryPerBlock(int device);
bool supportsMappedHostMemory(int device);
bool supportsConcurrentKernels(int device);
std::uint64_t freeDeviceMemory();  // of the current device
bool isTeslaDevice(int device);
bool isKnownProductLine(const std::string& name);  // "GeForce", "Quadro" or "Tesla"
std::vector<std::string> deviceNames();
std::uint64_t totalMemoryOfDevices();
int deviceWithMostMemory();  // -1 without a device
int fastestDevice();         // -1 without a device
// Each device's share of the summed performance or memory; a zero sum throws.
std::vector<double> performanceShares();
std::vector<double> memoryShares();
int deviceAlignment(int device);
std::uint64_t alignToDevice(std::uint64_t value, int device);
int maxDeviceAlignment();  // 0 without a device
std::uint64_t alignToAllDevices(std::uint64_t value);
bool isCodeInRange8To13(int value);
// A multi-line description of all supported devices.
std::string deviceReport(bool showUsable);

// ---- Prefix scaling ----------------------------------------------------------------

// A value with a one-character prefix from " KMGTPE" (' ' = none).
struct ScaledValue {
    double value = 0.0;
    char prefix = ' ';
    ScaledValue() = default;
    ScaledValue(char prefixChar, double scaled) : value(scaled), prefix(prefixChar) {}
};

// Divides by the divisor while |value| is at least the divisor, moving the prefix up
// from index `start` (0 = plain units, 1 = kilo-units, ...; at most E).
ScaledValue scaleByDivisor(int start, double value, double divisor);
ScaledValue scaleBinary(int start, double value);   // divisor 1024
ScaledValue scaleDecimal(int start, double value);  // divisor 1000

// "<value with `precision` decimals> <prefix><unit>", e.g. "1.5 KB".
std::string formatScaled(const ScaledValue& scaled, const std::string& unit, unsigned precision);
std::string formatScaledChar(const ScaledValue& scaled, char unit, unsigned precision);

}  // namespace vexa

#endif
