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
// Counts one call of `routine` (a name that lives as long as the process). A child forked
// after the device was in use (ForkedChild.h) counts nothing: a thread of the parent may
// have held the counters' lock at the fork.
void countCall(const char* routine);
// The call's work is refused by the runtime with `error` (the device's fault, or a forked
// child's initialisation error: Devices.h): leaves that error pending and records the
// execution failure, as a GPU's BLAS does after a failed launch.
void refuseWork(cudaError_t error);

}  // namespace cublas
}  // namespace gpusim

#endif
