// The management queries that need no device work, as a table: each with the output it
// should write, for tests that ask them where the device cannot be used.
#ifndef VEXA_TESTS_RUNTIME_QUERYTABLE_H
#define VEXA_TESTS_RUNTIME_QUERYTABLE_H

#include "vexa.h"

#include <cuda_runtime.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace queryTable {

// A query and the check of what it wrote.
struct Query {
    const char* name;
    std::function<vexaStatus()> call;
    std::function<bool()> answered;
};

// What the queries write to: a text and a number.
struct Answers {
    char text[128];
    int value;
    void spoil() {
        std::memset(text, 'x', sizeof text);
        value = -1;
    }
};

// Device 0's info, read while the device can be used.
inline std::string deviceInfo() {
    char text[128] = {};
    EXPECT_EQ(vexaGetDeviceInfo(0, text, sizeof text), vexaNoError);
    return text;
}

// The queries on the one device: its count, its info (`deviceText`), the executing device,
// and the text of a runtime error with code `cudaError`.
inline std::vector<Query> queries(Answers& out, const std::string& deviceText, cudaError_t cudaError) {
    const int size = sizeof out.text;
    const std::string errorText =
        std::string("CUDA Error: ") + cudaGetErrorString(cudaError) + " (see Programmer's Guide)";
    return {
        {"vexaGetDeviceCount", [&out] { return vexaGetDeviceCount(&out.value); }, [&out] { return out.value == 1; }},
        {"vexaGetDeviceInfo", [&out, size] { return vexaGetDeviceInfo(0, out.text, size); },
         [&out, deviceText] { return deviceText == out.text; }},
        {"vexaGetExecutingDevice", [&out] { return vexaGetExecutingDevice(&out.value); },
         [&out] { return out.value == 0; }},
        {"vexaGetErrorInfoString",
         [&out, size, cudaError] { return vexaGetErrorInfoString(vexaRuntimeError, cudaError, out.text, size); },
         [&out, errorText] { return errorText == out.text; }},
    };
}

}  // namespace queryTable

#endif
