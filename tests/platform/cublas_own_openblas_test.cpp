// The device BLAS computes with an OpenBLAS of its own, inside the platform: the platform
// offers the process no routine of it and depends on no other BLAS, and starting the
// device BLAS and computing with it loads nothing into the process.
#include "common/ProcessState.h"
#include "cublas_test_support.h"

#include <dlfcn.h>

#include <string>
#include <vector>

extern "C" void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*,
                       const int*, const double*, const int*, const double*, double*, const int*, std::size_t,
                       std::size_t);

namespace cublastest {
namespace {

// Looked up through the platform's own handle, which searches the platform and the objects
// it depends on: the routines the device calls, and names every OpenBLAS defines (its
// settings, its error handler, its buffers, its LAPACK).
TEST(DeviceOpenBlas, PlatformOffersNoBlasRoutine) {
    Dl_info info{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(&cublasInit), &info));
    void* platform = dlopen(info.dli_fname, RTLD_NOLOAD | RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(platform, nullptr) << info.dli_fname;
    std::vector<std::string> names = {"openblas_set_num_threads", "openblas_get_config", "xerbla_",
                                      "blas_memory_alloc", "gotoblas", "dgetrf_"};
#define OWN_OPENBLAS_NAME(name) names.push_back(#name);
    GPUSIM_HOST_BLAS_ROUTINES(OWN_OPENBLAS_NAME)
#undef OWN_OPENBLAS_NAME
    for (const std::string& name : names) EXPECT_EQ(dlsym(platform, name.c_str()), nullptr) << name;
    dlclose(platform);
}

// A device product large enough to be cut into tiles on the device's workers; the
// reference is the program's own dgemm_.
TEST(DeviceOpenBlas, StartingAndComputingLoadsNothing) {
    gpusim::control::reset();
    gpusim::control::resetCublas();
    const std::vector<std::string> before = vexatest::loadedObjects();
    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    const int n = 400;
    const double alpha = 0.5, beta = -1.5;
    Operands<double> ops({randomVector<double>(std::size_t(n) * n, 1), randomVector<double>(std::size_t(n) * n, 2),
                          randomVector<double>(std::size_t(n) * n, 3)});
    cublasDgemm('N', 'T', n, n, n, alpha, ops.d(0), n, ops.d(1), n, beta, ops.d(2), n);
    cudaThreadSynchronize();
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    EXPECT_EQ(vexatest::loadedObjects(), before);
    const char ta = 'N', tb = 'T';
    dgemm_(&ta, &tb, &n, &n, &n, &alpha, ops.h(0), &n, ops.h(1), &n, &beta, ops.h(2), &n, 1, 1);
    ops.expectMatchesHost(n);
    cublasShutdown();
}

}  // namespace
}  // namespace cublastest
