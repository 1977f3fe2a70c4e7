// The indefinite solve families A and B: every one of the 24 entry points refuses every
// call on argument 1 (status 7, info -1) without touching an array, runs only the hooks
// of its own form, and keeps the frame's start-up and precision refusals.
#include "blas/BlasFrameTestSupport.h"
#include "runtime/LibraryState.h"
#include "runtime/Status.h"
#include "solvers/IndefiniteSolveEntryPoints.h"
#include "vexa.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace level3test;

// One entry point called with the given letter, order and arrays (any values).
struct Entry {
    std::string name;
    bool doublePrecision;
    bool device;
    std::function<vexaStatus(char uplo, int n, void* a, int* ipiv, void* b)> call;
};

#define VEXA_TEST_ENTRY(P, Public, routine, dp)                                                                   \
    Entry{"vexaDevice" #P #routine, dp, true,                                                                     \
          [](char u, int n, void* a, int* p, void* b) {                                                          \
              return vexaDevice##P##routine(u, n, 2, static_cast<Public*>(a), n, p, static_cast<Public*>(b), n); \
          }},                                                                                                     \
        Entry {                                                                                                   \
        "vexa" #P #routine, dp, false, [](char u, int n, void* a, int* p, void* b) {                              \
            return vexa##P##routine(u, n, 2, static_cast<Public*>(a), n, p, static_cast<Public*>(b), n);          \
        }                                                                                                         \
    }
#define VEXA_TEST_FAMILY(family)                                                      \
    VEXA_TEST_ENTRY(S, float, symIndefSolve##family, false),                         \
        VEXA_TEST_ENTRY(D, double, symIndefSolve##family, true),                     \
        VEXA_TEST_ENTRY(C, vexaFloatComplex, symIndefSolve##family, false),          \
        VEXA_TEST_ENTRY(Z, vexaDoubleComplex, symIndefSolve##family, true),          \
        VEXA_TEST_ENTRY(C, vexaFloatComplex, hermIndefSolve##family, false),         \
        VEXA_TEST_ENTRY(Z, vexaDoubleComplex, hermIndefSolve##family, true)
const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {VEXA_TEST_FAMILY(A), VEXA_TEST_FAMILY(B)};
    return all;
}
#undef VEXA_TEST_FAMILY
#undef VEXA_TEST_ENTRY

using Hooks = vexatest::TraceHooks;

using IndefiniteSolveTest = StartedLibrary;

// Every letter (NUL included), every order, null or invalid pointers: status 7, info -1;
// no array is read or written and nothing is copied or allocated.
TEST_F(IndefiniteSolveTest, EveryCallIsRefusedOnArgumentOne) {
    std::vector<double> a(64, 3.0), b(64, 5.0);
    std::vector<int> ipiv(8, 7);
    int* const invalid = reinterpret_cast<int*>(std::uintptr_t(8));
    const auto before = gpusim::control::counters();
    for (const Entry& e : entries())
        for (const char uplo : {'U', 'L', 'u', 'l', '\0', 'x'})
            for (const int n : {-1, 0, 3}) {
                SCOPED_TRACE(e.name + " uplo " + std::to_string(int(uplo)) + " n " + std::to_string(n));
                vexa::setErrorInfo(123);
                EXPECT_EQ(e.call(uplo, n, a.data(), ipiv.data(), b.data()), vexaArgumentError);
                EXPECT_EQ(vexaGetErrorInfo(), -1);
                EXPECT_EQ(vexaGetLastStatus(), vexaArgumentError);
                EXPECT_EQ(e.call(uplo, n, nullptr, nullptr, nullptr), vexaArgumentError);
                EXPECT_EQ(e.call(uplo, n, invalid, invalid, invalid), vexaArgumentError);
                EXPECT_EQ(vexaGetErrorInfo(), -1);
            }
    const auto after = gpusim::control::counters();
    EXPECT_EQ(after.allocations, before.allocations);
    EXPECT_EQ(after.copiesHostToDevice + after.copiesDeviceToHost,
              before.copiesHostToDevice + before.copiesDeviceToHost);
    EXPECT_EQ(a, std::vector<double>(64, 3.0));
    EXPECT_EQ(b, std::vector<double>(64, 5.0));
    EXPECT_EQ(ipiv, std::vector<int>(8, 7));
}

// A host form runs the host hooks only, a device form the device hooks only.
TEST_F(IndefiniteSolveTest, EachFormRunsItsOwnHooks) {
    for (const Entry& e : entries()) {
        SCOPED_TRACE(e.name);
        Hooks hooks;
        EXPECT_EQ(e.call('U', 2, nullptr, nullptr, nullptr), vexaArgumentError);
        const std::string kind = e.device ? "device" : "host";
        EXPECT_EQ(hooks.trace, (std::vector<std::string>{kind + " entry", kind + " exit"}));
    }
}

// Before start-up: status 1, the error info of the previous call stays, no hook runs.
TEST(IndefiniteSolveFrameTest, NotInitialised) {
    gpusim::control::reset();
    vexa::setErrorInfo(42);
    for (const Entry& e : entries()) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.call('U', 2, nullptr, nullptr, nullptr), vexaNotInitialized);
        EXPECT_EQ(vexaGetErrorInfo(), 42);
    }
}

class IndefiniteSolveSinglePrecisionDevice : public StartedLibrary {
protected:
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 2)}); }
};

// Without double precision the D and Z forms answer 4 (error info kept), the others 7.
TEST_F(IndefiniteSolveSinglePrecisionDevice, DoubleFormsNeedDoublePrecision) {
    for (const Entry& e : entries()) {
        SCOPED_TRACE(e.name);
        vexa::setErrorInfo(42);
        const vexaStatus status = e.call('U', 2, nullptr, nullptr, nullptr);
        EXPECT_EQ(status, e.doublePrecision ? vexaComputeCapabilityTooLow : vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), e.doublePrecision ? 42 : -1);
    }
}

}  // namespace
