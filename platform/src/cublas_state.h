// State of the simulated device BLAS shared by its routines: whether it is started, the
// calling thread's pending status and kernel stream, and the call counters.
#ifndef GPUSIM_CUBLAS_STATE_H
#define GPUSIM_CUBLAS_STATE_H

#include "cublas.h"

namespace gpusim {
namespace cublas {

bool started();
// Records `status` as the calling thread's pending status unless one is pending already.
void recordStatus(cublasStatus status);
// The stream the calling thread's BLAS work is queued on.
cudaStream_t kernelStream();
// Counts one call of `routine` (a name that lives as long as the process).
void countCall(const char* routine);

}  // namespace cublas
}  // namespace gpusim

#endif
