// The device BLAS computes with an OpenBLAS instance of its own: its routines are not the
// process's, its thread count is the device's (one thread a call) whatever the program
// sets its own OpenBLAS to, and the device never sets the program's; its results stay
// right whatever the program's thread count.
#include "cublas_test_support.h"

#include <dlfcn.h>

extern "C" {
void openblas_set_num_threads(int);
int openblas_get_num_threads(void);
void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*, const int*,
            const double*, const int*, const double*, double*, const int*, std::size_t, std::size_t);
}

namespace cublastest {
namespace {

namespace host = gpusim::hostblas;

TEST_F(CublasTest, DeviceOpenBlasIsAnInstanceOfItsOwn) {
    const host::Routines* device = host::bound();
    ASSERT_NE(device, nullptr);
    EXPECT_NE(reinterpret_cast<void*>(device->dgemm_), dlsym(RTLD_DEFAULT, "dgemm_"));
    EXPECT_NE(reinterpret_cast<void*>(device->openblas_set_num_threads),
              reinterpret_cast<void*>(&openblas_set_num_threads));
    for (int programThreads : {3, 2}) {
        openblas_set_num_threads(programThreads);
        EXPECT_EQ(device->openblas_get_num_threads(), 1) << "the program's count reached the device's";
    }
    openblas_set_num_threads(3);
    device->openblas_set_num_threads(2);
    EXPECT_EQ(openblas_get_num_threads(), 3) << "the device's count reached the program's";
    device->openblas_set_num_threads(1);
}

// A device product large enough to be cut into tiles on the device's workers, while the
// program's OpenBLAS runs on several threads; the reference is the program's own dgemm_.
TEST_F(CublasTest, DeviceResultsWhateverTheProgramsThreadCount) {
    const int n = 512;
    const double alpha = 0.5, beta = -1.5;
    for (int programThreads : {3, 1}) {
        SCOPED_TRACE(testing::Message() << "program threads " << programThreads);
        openblas_set_num_threads(programThreads);
        Operands<double> ops({randomVector<double>(std::size_t(n) * n, 1), randomVector<double>(std::size_t(n) * n, 2),
                              randomVector<double>(std::size_t(n) * n, 3)});
        cublasDgemm('N', 'T', n, n, n, alpha, ops.d(0), n, ops.d(1), n, beta, ops.d(2), n);
        const char ta = 'N', tb = 'T';
        dgemm_(&ta, &tb, &n, &n, &n, &alpha, ops.h(0), &n, ops.h(1), &n, &beta, ops.h(2), &n, 1, 1);
        ops.expectMatchesHost(n);
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    }
}

}  // namespace
}  // namespace cublastest
