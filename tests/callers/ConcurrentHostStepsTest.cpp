// Several callers at once, each on its own thread, their host steps calling the host
// LAPACK side by side: geev and gesvd of every type in both forms, each result checked by
// its residuals and against the host LAPACK.
#include "ev/EvTestSupport.h"
#include "svd/SvdTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using evtest::ElementTypes;

template <class T>
class ConcurrentHostSteps : public evtest::TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(ConcurrentHostSteps, ElementTypes);

// One caller: geev (even callers) or gesvd (odd callers), in the device form for callers
// 0 and 1 of every four and in the host form otherwise, twice.
template <class T>
void caller(int index) {
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    const bool device = index % 4 < 2;
    for (int round = 0; round < 2; ++round) {
        if (index % 2 == 0) {
            evtest::expectKnownSpectrum<T>(device, 60 + 10 * index);
        } else {
            const int m = 70 + 5 * index, n = 50;
            const svdtest::Matrix<T> a(m, n, m + 1, 17 + index + round);
            svdtest::expectDecomposition<T>(device, 'S', 'S', a, m, n);
        }
    }
    vexaShutdown();
}

TYPED_TEST(ConcurrentHostSteps, GeevAndGesvdFromSeveralThreads) {
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) callers.emplace_back(caller<TypeParam>, i);
    for (std::thread& t : callers) t.join();
}

}  // namespace
