// The device's BLAS whichever OpenBLAS build the program runs with: CTest runs this also
// under each build the system can select (the pthread, OpenMP and serial builds, by
// LD_LIBRARY_PATH), with the program's OpenBLAS set to 3 threads. The device computes each
// call on one thread, starting no thread but its workers, and its results are right.
#include "common/ProcessState.h"
#include "platform/cublas_test_support.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

extern "C" {
void openblas_set_num_threads(int);
void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*, const int*,
            const double*, const int*, const double*, double*, const int*, std::size_t, std::size_t);
void zgemm_(const char*, const char*, const int*, const int*, const int*, const std::complex<double>*,
            const std::complex<double>*, const int*, const std::complex<double>*, const int*,
            const std::complex<double>*, std::complex<double>*, const int*, std::size_t, std::size_t);
}

namespace {

using cublastest::Operands;
using cublastest::randomVector;
using cdouble = std::complex<double>;

// The file of the program's OpenBLAS, its links resolved.
std::string programOpenBlasFile() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&openblas_set_num_threads), &info) || !info.dli_fname) return "";
    char resolved[PATH_MAX];
    return realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
}

TEST(DeviceOpenBlas, OneThreadACallWhateverTheProgramsOpenBlas) {
    // The build CTest names is the one the program runs with; otherwise this proves nothing.
    if (const char* build = std::getenv("VEXA_TEST_OPENBLAS_BUILD")) {
        ASSERT_NE(programOpenBlasFile().find(std::string("/") + build + "/"), std::string::npos)
            << "the program's OpenBLAS is " << programOpenBlasFile() << ", not of " << build;
    }
    gpusim::control::reset();
    gpusim::control::resetCublas();
    gpusim::control::setExecutor(gpusim::control::Executor::Eager);  // no stream threads
    const unsigned deviceThreads = 4;
    gpusim::control::setDeviceThreads(deviceThreads);
    openblas_set_num_threads(3);
    const int before = vexatest::threadCount();

    ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    const int n = 512;
    const double alpha = 0.5, beta = -1.5;
    Operands<double> real({randomVector<double>(std::size_t(n) * n, 1), randomVector<double>(std::size_t(n) * n, 2),
                           randomVector<double>(std::size_t(n) * n, 3)});
    cublasDgemm('N', 'T', n, n, n, alpha, real.d(0), n, real.d(1), n, beta, real.d(2), n);
    const cdouble calpha(0.5, -0.25), cbeta(-1.5, 0.5);
    Operands<cdouble> complex({randomVector<cdouble>(std::size_t(n) * n, 4),
                               randomVector<cdouble>(std::size_t(n) * n, 5),
                               randomVector<cdouble>(std::size_t(n) * n, 6)});
    cublasZgemm('C', 'N', n, n, n, make_cuDoubleComplex(calpha.real(), calpha.imag()),
                reinterpret_cast<cuDoubleComplex*>(complex.d(0)), n, reinterpret_cast<cuDoubleComplex*>(complex.d(1)),
                n, make_cuDoubleComplex(cbeta.real(), cbeta.imag()), reinterpret_cast<cuDoubleComplex*>(complex.d(2)),
                n);
    cudaThreadSynchronize();
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    EXPECT_EQ(vexatest::threadCount(), before + int(deviceThreads) - 1)
        << "threads beyond the device's workers (its calling thread is the program's)";

    // The references, on the program's OpenBLAS at its 3 threads.
    const char none = 'N', trans = 'T', conj = 'C';
    dgemm_(&none, &trans, &n, &n, &n, &alpha, real.h(0), &n, real.h(1), &n, &beta, real.h(2), &n, 1, 1);
    zgemm_(&conj, &none, &n, &n, &n, &calpha, complex.h(0), &n, complex.h(1), &n, &cbeta, complex.h(2), &n, 1, 1);
    real.expectMatchesHost(n);
    complex.expectMatchesHost(n);
    cublasShutdown();
}

}  // namespace
