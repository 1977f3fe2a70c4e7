// What every auxiliary entry point shares: the refusals before start-up and, for the
// double-precision routines, on a device without double precision (every family and
// precision in both forms, from the family table), the hooks of each form, the staging
// of empty and unservable arrays, and the results under the deferred executor.
#include "AuxTestSupport.h"

#include "runtime/LibraryState.h"

#include <limits>
#include <string>

namespace auxtest {
namespace {

// Calls a form with every argument zero: no letter, no size, no array.
template <class... P>
vexaStatus callWithZeros(vexaStatus (*form)(P...)) {
    return form(P{}...);
}

// f(name, status) for both forms of every family in every precision, all arguments zero.
template <class F>
void forEveryForm(F&& f) {
#define VEXA_AUX_TEST_ZERO_CALL(fam, P, T, Public, R, q, O, OPublic, herm)                                         \
    f(std::string("device ") + #P + #fam, callWithZeros(&VEXA_AUX_DEVICE_NAME(fam, P, q, herm)), #P[0], #fam); \
    f(std::string("host ") + #P + #fam, callWithZeros(&VEXA_AUX_HOST_NAME(fam, P, q, herm)), #P[0], #fam);
#define VEXA_AUX_TEST_ZERO_FAMILY(fam) VEXA_AUX_PRECISIONS(VEXA_AUX_TEST_ZERO_CALL, fam)
    VEXA_AUX_FAMILIES(VEXA_AUX_TEST_ZERO_FAMILY)
#undef VEXA_AUX_TEST_ZERO_FAMILY
#undef VEXA_AUX_TEST_ZERO_CALL
}

TEST(AuxEntryFrame, BeforeStartUpEveryFormReturnsNotInitialized) {
    gpusim::control::reset();
    vexatest::TraceHooks hooks;
    vexa::setErrorInfo(17);
    int calls = 0;
    forEveryForm([&](const std::string& name, vexaStatus status, char, const std::string&) {
        EXPECT_EQ(status, vexaNotInitialized) << name;
        ++calls;
    });
    EXPECT_EQ(calls, 15 * 4 * 2);
    EXPECT_EQ(vexaGetErrorInfo(), 17);
    EXPECT_TRUE(hooks.trace.empty());
}

class WithoutDoublePrecision : public vexatest::StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({vexatest::deviceOfCapability(1, 2)}); }
};

// D and Z forms, and every conversion (each reads or writes double-precision data), are
// refused before anything else; the other single-precision forms run (here into their
// argument checks).
TEST_F(WithoutDoublePrecision, DoubleRoutinesAndConversionsAreRefused) {
    vexa::setErrorInfo(17);
    forEveryForm([&](const std::string& name, vexaStatus status, char letter, const std::string& fam) {
        const bool refused = letter == 'D' || letter == 'Z' || fam == "lag2" || fam == "lat2";
        if (refused) {
            EXPECT_EQ(status, vexaComputeCapabilityTooLow) << name;
            EXPECT_EQ(vexaGetErrorInfo(), 17) << name;
        } else {
            EXPECT_NE(status, vexaComputeCapabilityTooLow) << name;
            vexa::setErrorInfo(17);
        }
    });
    // a single-precision family runs to its result
    std::vector<float> a = {1, -7, 2, 3};
    float norm = 0;
    EXPECT_EQ((call<family::lange, float>(false, 'M', 2, 2, a.data(), 2, &norm)), vexaNoError);
    EXPECT_EQ(norm, 7.0f);
}

template <class T>
using AuxFrame = AuxTest<T>;
TYPED_TEST_SUITE(AuxFrame, ElementTypes);

// A host form runs both hook pairs when it reaches the device frame, and only its own
// when its check fails; a device form runs only the device pair.
TYPED_TEST(AuxFrame, HooksOfEachForm) {
    using T = TypeParam;
    std::vector<T> a = randomVector<T>(6), b(6);
    vexatest::TraceHooks hooks;
    ASSERT_EQ((call<family::lacpy, T>(false, 'A', 2, 3, a.data(), 2, b.data(), 2)), vexaNoError);
    EXPECT_EQ(hooks.trace, (std::vector<std::string>{"host entry", "device entry", "device exit", "host exit"}));
    EXPECT_EQ(b, a);
    hooks.trace.clear();
    EXPECT_EQ((call<family::lacpy, T>(false, 'A', 2, 3, a.data(), 1, b.data(), 2)), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -5);
    EXPECT_EQ(hooks.trace, (std::vector<std::string>{"host entry", "host exit"}));
    hooks.trace.clear();
    EXPECT_EQ((call<family::lacpy, T>(true, 'X', 2, 3, a.data(), 2, b.data(), 2)), vexaArgumentError);
    EXPECT_EQ(hooks.trace, (std::vector<std::string>{"device entry", "device exit"}));
    EXPECT_EQ(vexaGetLastStatus(), vexaArgumentError);
}

// A matrix of no rows or columns is not staged: nothing is allocated or copied.
TYPED_TEST(AuxFrame, EmptyMatricesAreNotStaged) {
    using T = TypeParam;
    using R = Real<T>;
    const auto before = gpusim::control::counters();
    R norm = -1;
    EXPECT_EQ((call<family::lacpy, T>(false, 'A', 0, 4, static_cast<T*>(nullptr), 1, static_cast<T*>(nullptr), 1)),
              vexaNoError);
    EXPECT_EQ((call<family::laset, T>(false, 'L', 3, 0, T(1), T(2), static_cast<T*>(nullptr), 3)), vexaNoError);
    EXPECT_EQ((call<family::lange, T>(false, 'F', 5, 0, static_cast<T*>(nullptr), 5, &norm)), vexaNoError);
    EXPECT_EQ(norm, R(0));
    EXPECT_EQ((call<family::larfb, T>(false, 'L', 'N', 'F', 'C', 0, 3, 2, static_cast<T*>(nullptr), 1,
                                       static_cast<T*>(nullptr), 2, static_cast<T*>(nullptr), 1)),
              vexaNoError);
    EXPECT_EQ((call<family::laswp, T>(false, 0, static_cast<T*>(nullptr), 1, 1, 2, nullptr, 1)), vexaNoError);
    const auto after = gpusim::control::counters();
    EXPECT_EQ(after.copiesHostToDevice, before.copiesHostToDevice);
    EXPECT_EQ(after.copiesDeviceToHost, before.copiesDeviceToHost);
}

// Sizes are formed in 64 bits: a 65536 x 65536 matrix (2^32 elements, 0 in 32 bits)
// cannot be served on this device and is refused with status 5 before any copy.
using AuxSizes = vexatest::StartedLibrary;
TEST_F(AuxSizes, UnservableSizeIsMemoryErrorBeforeAnyCopy) {
    std::vector<float> small(4);
    float norm = -1;
    const auto before = gpusim::control::counters();
    EXPECT_EQ((call<family::lange, float>(false, 'M', 65536, 65536, small.data(), 65536, &norm)),
              vexaInsufficientMemory);
    EXPECT_EQ((call<family::laset, float>(false, 'A', 65536, 65536, 1.0f, 2.0f, small.data(), 65536)),
              vexaInsufficientMemory);
    const auto after = gpusim::control::counters();
    EXPECT_EQ(after.copiesHostToDevice, before.copiesHostToDevice);
    EXPECT_EQ(after.copiesDeviceToHost, before.copiesDeviceToHost);
    EXPECT_EQ(norm, -1.0f);
}

// Host forms of every kind under the deferred executor give the eager results.
TYPED_TEST(AuxFrame, DeferredExecutor) {
    using T = TypeParam;
    using R = Real<T>;
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int m = 12, n = 9;
    const std::vector<T> a0 = randomVector<T>(std::size_t(m) * n, 3);
    std::vector<R> work(m);

    std::vector<T> a = a0;
    const int ipiv[] = {5, 12, 3, 3};
    std::vector<T> want = a0;
    hostLaswp(n, want.data(), m, 1, 4, ipiv, -1);
    ASSERT_EQ((call<family::laswp, T>(false, n, a.data(), m, 1, 4, ipiv, -1)), vexaNoError);
    EXPECT_EQ(a, want);

    R norm = 0;
    ASSERT_EQ((call<family::lange, T>(false, 'O', m, n, a0.data(), m, &norm)), vexaNoError);
    EXPECT_NEAR(norm, hostLange('O', m, n, a0.data(), m, work.data()), 4 * m * eps<T>() * norm);

    std::vector<T> tau(1), alpha{makeElement<T>(0.5, 0.5)}, x(a0.begin(), a0.begin() + m - 1);
    std::vector<T> wantTau(1), wantAlpha = alpha, wantX = x;
    hostLarfg(m, wantAlpha.data(), wantX.data(), 1, wantTau.data());
    ASSERT_EQ((call<family::larfg, T>(false, m, alpha.data(), x.data(), 1, tau.data())), vexaNoError);
    expectClose(tau, wantTau, 8 * eps<T>());
    expectClose(x, wantX, 8 * eps<T>());

    EXPECT_EQ(gpusim::control::queuedOperations(), 0u);
    gpusim::control::setExecutor(gpusim::control::Executor::Eager);
}

}  // namespace
}  // namespace auxtest
