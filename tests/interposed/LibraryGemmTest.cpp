// The library's gemm, host and device forms, in a program that defines the Fortran BLAS
// routines itself: the products are right and the device never calls the program's
// routines, also when the program's sgemm_ is itself a call of vexaSgemm.
#include "ProgramBlas.h"
#include "Reference.h"
#include "common/LibraryFixture.h"

#include <cuda_runtime.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace {

using reference::productErrors;

// Large enough that the device splits the product into tiles for its workers.
constexpr int kM = 700, kN = 690, kK = 710;

vexaStatus hostGemm(int m, int n, int k, float alpha, const float* a, const float* b, float beta, float* c) {
    return vexaSgemm('N', 'T', m, n, k, alpha, a, m, b, n, beta, c, m);
}
vexaStatus hostGemm(int m, int n, int k, double alpha, const double* a, const double* b, double beta, double* c) {
    return vexaDgemm('N', 'T', m, n, k, alpha, a, m, b, n, beta, c, m);
}
vexaStatus deviceGemm(int m, int n, int k, float alpha, const float* a, const float* b, float beta, float* c) {
    return vexaDeviceSgemm('N', 'T', m, n, k, alpha, a, m, b, n, beta, c, m);
}
vexaStatus deviceGemm(int m, int n, int k, double alpha, const double* a, const double* b, double beta,
                      double* c) {
    return vexaDeviceDgemm('N', 'T', m, n, k, alpha, a, m, b, n, beta, c, m);
}

template <class T>
T* upload(const std::vector<T>& host) {
    void* p = nullptr;
    EXPECT_EQ(cudaMalloc(&p, host.size() * sizeof(T)), cudaSuccess);
    EXPECT_EQ(cudaMemcpy(p, host.data(), host.size() * sizeof(T), cudaMemcpyHostToDevice), cudaSuccess);
    return static_cast<T*>(p);
}
template <class T>
std::vector<T> downloadAndFree(T* p, std::size_t n) {
    std::vector<T> host(n);
    EXPECT_EQ(cudaMemcpy(host.data(), p, n * sizeof(T), cudaMemcpyDeviceToHost), cudaSuccess);
    EXPECT_EQ(cudaFree(p), cudaSuccess);
    return host;
}

class InterposedLibrary : public vexatest::StartedLibrary {
protected:
    void afterStart() override { programblas::resetCalls(); }
};

template <class T>
class InterposedGemm : public InterposedLibrary {};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(InterposedGemm, RealTypes);

// C := alpha A B^T + beta C, A m x k, B n x k
TYPED_TEST(InterposedGemm, HostAndDeviceFormsComputeTheProduct) {
    using T = TypeParam;
    const T alpha(0.5), beta(-2);
    const auto a = reference::random<T>(std::size_t(kM) * kK, 1), b = reference::random<T>(std::size_t(kN) * kK, 2),
               c0 = reference::random<T>(std::size_t(kM) * kN, 3);

    std::vector<T> c = c0;
    ASSERT_EQ(hostGemm(kM, kN, kK, alpha, a.data(), b.data(), beta, c.data()), vexaNoError);
    EXPECT_LE(productErrors('N', 'T', kM, kN, kK, alpha, a, kM, b, kN, beta, c0, c), 4.0) << "host form";

    T *dA = upload(a), *dB = upload(b), *dC = upload(c0);
    ASSERT_EQ(deviceGemm(kM, kN, kK, alpha, dA, dB, beta, dC), vexaNoError);
    c = downloadAndFree(dC, c0.size());
    EXPECT_LE(productErrors('N', 'T', kM, kN, kK, alpha, a, kM, b, kN, beta, c0, c), 4.0) << "device form";
    EXPECT_EQ(cudaFree(dA), cudaSuccess);
    EXPECT_EQ(cudaFree(dB), cudaSuccess);

    EXPECT_EQ(programblas::calledRoutines(), "") << "the device called the program's BLAS";
}

// The program's sgemm_ passes its product to vexaSgemm, as a layer that routes the
// Fortran BLAS to the library does. Were the device to call sgemm_ in turn, the library
// would wait on the device thread that called it; the call is made on a thread of its
// own so that a hang ends the program with a message instead of holding it forever.
TEST_F(InterposedLibrary, SgemmRoutedToTheLibraryReturnsTheProduct) {
    const int m = kM, n = kN, k = kK;
    const float alpha = 1.5f, beta = 0.25f;
    const auto a = reference::random<float>(std::size_t(m) * k, 4), b = reference::random<float>(std::size_t(n) * k, 5),
               c0 = reference::random<float>(std::size_t(m) * n, 6);
    std::vector<float> c = c0;
    programblas::forwardSgemmToLibrary(true);
    std::packaged_task<void()> call([&] {
        sgemm_("N", "T", &m, &n, &k, &alpha, a.data(), &m, b.data(), &n, &beta, c.data(), &m, 1, 1);
    });
    std::future<void> done = call.get_future();
    std::thread caller(std::move(call));
    if (done.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        std::fprintf(stderr, "sgemm_ routed to vexaSgemm has not returned after 2 minutes: the device called it\n");
        std::abort();
    }
    caller.join();
    programblas::forwardSgemmToLibrary(false);

    EXPECT_LE(productErrors('N', 'T', m, n, k, alpha, a, m, b, n, beta, c0, c), 4.0);
    EXPECT_EQ(programblas::calledRoutines(), "sgemm_ x1") << "the device called the program's BLAS";
}

}  // namespace
