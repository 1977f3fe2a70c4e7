// Every exported numeric function, called through the public header with one invalid
// argument at a time: each letter, size, leading dimension, increment and array in turn,
// and (host forms) sizes whose element counts pass 32 bits. The call must answer status 7
// with minus the argument's position (5 for the sizes that cannot be served), crash nothing,
// and leave the library answering the same valid call with success afterwards.
#include "vexa.h"

#include <cuda_runtime.h>
#include <gpusim_control.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// One argument per character: a letter stands for an option argument and is its valid
// value; 's' a size, 'l' a leading dimension, 'i' an increment, 'a' an array, '.' a scalar.
struct Function {
    const char* name;
    bool device;
    const char* shape;
    vexaStatus (*call)(const struct Arguments&);
};

void PrintTo(const Function& f, std::ostream* os) { *os << f.name; }

constexpr int kSize = 3;                // every size of the valid call
constexpr int kHugeSize = 70000;        // 70000^2 elements: more than 32 bits can count
constexpr size_t kBufferBytes = size_t(kHugeSize) * 16 + 4096;

// What is wrong in one call.
enum class Fault { None, Invalid, Huge };

struct Arguments {
    const char* shape;
    int position;  // zero-based argument made invalid (Fault::Invalid)
    Fault fault;
    std::vector<void*> arrays;  // one buffer per argument position

    bool invalid(int i) const { return fault == Fault::Invalid && position == i; }

    template <class A>
    A get(int i) const {
        if constexpr (std::is_same_v<A, char>) {
            return invalid(i) ? 'X' : shape[i];
        } else if constexpr (std::is_same_v<A, int>) {
            const char role = shape[i];
            const int valid = fault == Fault::Huge && role != 'i' ? kHugeSize : (role == 'i' ? 1 : kSize);
            if (!invalid(i)) return valid;
            return role == 's' ? -1 : role == 'l' ? kSize - 1 : 0;
        } else if constexpr (std::is_pointer_v<A>) {
            return invalid(i) ? nullptr : static_cast<A>(arrays[i]);
        } else if constexpr (std::is_same_v<A, vexaFloatComplex> || std::is_same_v<A, vexaDoubleComplex>) {
            return A{1, 0};
        } else {
            return A(1);
        }
    }
};

template <class... A, size_t... I>
vexaStatus invoke(vexaStatus (*f)(A...), const Arguments& args, std::index_sequence<I...>) {
    return f(args.template get<A>(static_cast<int>(I))...);
}

// Binds an exported function to the generic argument maker.
#define ENTRY(fn, device, shape) \
    Function { #fn, device, shape, [](const Arguments& a) { return invokeAll(fn, a); } }

template <class... A>
vexaStatus invokeAll(vexaStatus (*f)(A...), const Arguments& args) {
    return invoke(f, args, std::index_sequence_for<A...>{});
}

// The host and device forms of one routine in the given precisions.
#define FORMS4(routine, shape)                                                                         \
    ENTRY(vexaS##routine, false, shape), ENTRY(vexaD##routine, false, shape),                          \
        ENTRY(vexaC##routine, false, shape), ENTRY(vexaZ##routine, false, shape),                      \
        ENTRY(vexaDeviceS##routine, true, shape), ENTRY(vexaDeviceD##routine, true, shape),            \
        ENTRY(vexaDeviceC##routine, true, shape), ENTRY(vexaDeviceZ##routine, true, shape)
#define FORMS_CZ(routine, shape)                                                                       \
    ENTRY(vexaC##routine, false, shape), ENTRY(vexaZ##routine, false, shape),                          \
        ENTRY(vexaDeviceC##routine, true, shape), ENTRY(vexaDeviceZ##routine, true, shape)
#define FORMS_SC(routine, shape)                                                                       \
    ENTRY(vexaS##routine, false, shape), ENTRY(vexaC##routine, false, shape),                          \
        ENTRY(vexaDeviceS##routine, true, shape), ENTRY(vexaDeviceC##routine, true, shape)

const Function kFunctions[] = {
    FORMS4(gemm, "NNsss.alal.al"),  FORMS4(gemv, "Nss.alai.ai"),     FORMS4(symm, "LUss.alal.al"),
    FORMS_CZ(hemm, "LUss.alal.al"), FORMS4(syrk, "UNss.al.al"),      FORMS_CZ(herk, "UNss.al.al"),
    FORMS4(syr2k, "UNss.alal.al"),  FORMS_CZ(her2k, "UNss.alal.al"), FORMS4(trmm, "LUNNss.alal"),
    FORMS4(trsm, "LUNNss.alal"),    FORMS_SC(getrf, "ssala"),        FORMS_SC(gesv, "ssalaal"),
    FORMS_SC(geqrf, "ssala"),       FORMS_SC(gels, "Nsssalal"),      FORMS_SC(gglse, "sssalalaaa"),
    FORMS_SC(gesvd, "AAssalaalal"),
};

class ArgumentSweep : public ::testing::TestWithParam<Function> {
protected:
    void SetUp() override {
        gpusim::control::reset();
        ASSERT_EQ(vexaInitialize(), vexaNoError);
        const Function& f = GetParam();
        for (size_t i = 0; i < std::strlen(f.shape); ++i) {
            void* p = nullptr;
            if (f.device) {
                ASSERT_EQ(cudaMalloc(&p, 4096), cudaSuccess);
                ASSERT_EQ(cudaMemset(p, 0, 4096), cudaSuccess);
            } else {
                host_.emplace_back(kBufferBytes, 0);
                p = host_.back().data();
            }
            arrays_.push_back(p);
        }
        for (void* p : arrays_) fillIdentity(p, f);
    }
    void TearDown() override {
        if (GetParam().device)
            for (void* p : arrays_) cudaFree(p);
        vexaShutdown();
    }

    // The identity in the leading kSize x kSize block, in the function's element type: the
    // valid call is then a regular problem for every routine.
    static void fillIdentity(void* p, const Function& f) {
        const char precision = f.name[f.device ? 10 : 4];  // S, D, C or Z after the prefix
        const size_t element = precision == 'S' ? 4 : precision == 'Z' ? 16 : 8;
        std::vector<char> bytes(4096, 0);
        for (int j = 0; j < kSize; ++j) {
            char* at = bytes.data() + element * (j * kSize + j);
            if (precision == 'S' || precision == 'C') {
                const float one = 1.0f;
                std::memcpy(at, &one, sizeof one);
            } else {
                const double one = 1.0;
                std::memcpy(at, &one, sizeof one);
            }
        }
        if (f.device)
            cudaMemcpy(p, bytes.data(), bytes.size(), cudaMemcpyHostToDevice);
        else
            std::memcpy(p, bytes.data(), bytes.size());
    }

    vexaStatus call(int position, Fault fault) {
        return GetParam().call(Arguments{GetParam().shape, position, fault, arrays_});
    }

    std::vector<std::vector<char>> host_;
    std::vector<void*> arrays_;
};

TEST_P(ArgumentSweep, EachInvalidArgumentIsReportedAtItsPosition) {
    const Function& f = GetParam();
    ASSERT_EQ(call(-1, Fault::None), vexaNoError) << f.name << ": the valid call";
    const int count = static_cast<int>(std::strlen(f.shape));
    for (int i = 0; i < count; ++i) {
        if (f.shape[i] == '.') continue;  // scalars have no invalid value
        const vexaStatus status = call(i, Fault::Invalid);
        const int info = vexaGetErrorInfo();
        EXPECT_EQ(status, vexaArgumentError) << f.name << ": argument " << i + 1;
        EXPECT_EQ(info, -(i + 1)) << f.name << ": argument " << i + 1;
        EXPECT_EQ(vexaGetLastStatus(), status) << f.name;
        ASSERT_EQ(call(-1, Fault::None), vexaNoError) << f.name << ": the valid call after argument " << i + 1;
    }
}

// Host forms only: the size of a caller's device arrays is not the library's to check.
class HostFormSizes : public ArgumentSweep {};

TEST_P(HostFormSizes, SizesBeyondThirtyTwoBitCountsCannotBeServed) {
    const Function& f = GetParam();
    const long live = gpusim::control::counters().liveAllocations;
    EXPECT_EQ(call(-1, Fault::Huge), vexaInsufficientMemory) << f.name;
    EXPECT_EQ(gpusim::control::counters().liveAllocations, live) << f.name << ": device memory left behind";
    EXPECT_EQ(call(-1, Fault::None), vexaNoError) << f.name << ": the valid call afterwards";
}

// The management functions that take arguments, each invalid one in turn.
TEST(ManagementArgumentSweep, EachInvalidArgumentIsReportedAtItsPosition) {
    gpusim::control::reset();
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    int count = 0;
    ASSERT_EQ(vexaGetDeviceCount(&count), vexaNoError);
    char text[64];
    const struct {
        const char* call;
        vexaStatus (*run)(int count, char* text);
        int info;
    } cases[] = {
        {"vexaSelectDevice(-1)", [](int, char*) { return vexaSelectDevice(-1); }, -1},
        {"vexaSelectDevice(count)", [](int n, char*) { return vexaSelectDevice(n); }, -1},
        {"vexaGetDeviceCount(null)", [](int, char*) { return vexaGetDeviceCount(nullptr); }, -1},
        {"vexaGetDeviceInfo(-1, ...)", [](int, char* t) { return vexaGetDeviceInfo(-1, t, 64); }, -1},
        {"vexaGetDeviceInfo(0, null, ...)", [](int, char*) { return vexaGetDeviceInfo(0, nullptr, 64); }, -2},
        {"vexaGetDeviceInfo(0, text, 0)", [](int, char* t) { return vexaGetDeviceInfo(0, t, 0); }, -3},
        {"vexaGetExecutingDevice(null)", [](int, char*) { return vexaGetExecutingDevice(nullptr); }, -1},
        {"vexaGetErrorInfoString(..., null, ...)",
         [](int, char*) { return vexaGetErrorInfoString(vexaArgumentError, -1, nullptr, 64); }, -3},
        {"vexaGetErrorInfoString(..., text, 0)",
         [](int, char* t) { return vexaGetErrorInfoString(vexaArgumentError, -1, t, 0); }, -4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.run(count, text), vexaArgumentError) << c.call;
        EXPECT_EQ(vexaGetErrorInfo(), c.info) << c.call;
        EXPECT_EQ(vexaGetDeviceInfo(0, text, 64), vexaNoError) << "a valid call after " << c.call;
    }
    vexaShutdown();
}

std::string nameOf(const ::testing::TestParamInfo<Function>& info) { return info.param.name; }

std::vector<Function> hostForms() {
    std::vector<Function> host;
    for (const auto& f : kFunctions)
        if (!f.device) host.push_back(f);
    return host;
}

INSTANTIATE_TEST_SUITE_P(PublicHeader, ArgumentSweep, ::testing::ValuesIn(kFunctions), nameOf);
INSTANTIATE_TEST_SUITE_P(PublicHeader, HostFormSizes, ::testing::ValuesIn(hostForms()), nameOf);

}  // namespace
