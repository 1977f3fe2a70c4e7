// Several callers at once, each on its own thread, while long host steps may run the host
// LAPACK on the device's cores (forced to a few threads here, whatever the machine has):
// geev and gesvd of every type in both forms, each result checked by its residuals and
// against the host LAPACK; after them the host BLAS is back on one thread.
#include "ev/EvTestSupport.h"
#include "svd/SvdTestSupport.h"

#include <gpusim_control.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

extern "C" int openblas_get_num_threads(void);

namespace {

using evtest::ElementTypes;

template <class T>
class ConcurrentHostSteps : public evtest::TypedStartedLibrary<T> {
protected:
    void afterStart() override { gpusim::control::setWideHostStepThreads(kWideThreads); }
    void TearDown() override {
        EXPECT_EQ(openblas_get_num_threads(), 1) << "the host BLAS was left on more threads";
        evtest::TypedStartedLibrary<T>::TearDown();
    }
    static constexpr unsigned kWideThreads = 3;
};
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

// One caller alone: its hseqr and trevc find the device idle and run wide.
TYPED_TEST(ConcurrentHostSteps, GeevAloneWithWideHostSteps) {
    evtest::expectKnownSpectrum<TypeParam>(true, 150);
}

}  // namespace
