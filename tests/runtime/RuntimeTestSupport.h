// Device set-ups shared by the runtime tests. Each test case runs in a process of its
// own, so a test sets its devices before its first library call.
#ifndef VEXA_TESTS_RUNTIME_SUPPORT_H
#define VEXA_TESTS_RUNTIME_SUPPORT_H

#include <gpusim_control.h>
#include <gpusim_cublas_control.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace runtime_test {

// A device with the given name and figures; the rest from the default device.
// Score at start-up = (8 * sms * clockKHz + memory) / 2.
inline cudaDeviceProp device(const std::string& name, int major, int minor, std::uint64_t memory = 1ull << 30,
                             int sms = 1, int clockKHz = 1) {
    cudaDeviceProp p = gpusim::control::defaultDeviceProperties();
    std::memset(p.name, 0, sizeof p.name);
    std::strncpy(p.name, name.c_str(), sizeof p.name - 1);
    p.major = major;
    p.minor = minor;
    p.totalGlobalMem = memory;
    p.multiProcessorCount = sms;
    p.clockRate = clockKHz;
    return p;
}

// A device whose start-up score is exactly `score` (memory only, no compute).
inline cudaDeviceProp scoredDevice(const std::string& name, std::uint64_t score) {
    return device(name, 2, 0, 2 * score, 0, 0);
}

}  // namespace runtime_test

#endif
