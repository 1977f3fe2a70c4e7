// The gate on the host BLAS (OpenBLAS) that the simulated device computes with. The host
// BLAS's thread count is one setting for the whole process, and it must not change while
// any thread is inside the host BLAS; the device's workers, and the library's host steps,
// call it from many threads at once with that count at one.
//
// Every call into the host BLAS holds the gate shared (HostBlasHold). A long host step may
// instead ask for the host BLAS on the device's cores (WideHostStep): it gets them only if
// nobody else holds the gate and the device has no queued or running work; otherwise it
// runs on one thread as usual. While a step is wide, other callers of the host BLAS wait
// for it; the wide step itself never waits, so no cycle of waits can form.
#ifndef GPUSIM_HOST_BLAS_H
#define GPUSIM_HOST_BLAS_H

#include "cuda_runtime.h"

namespace gpusim {

// Held around each call into the host BLAS. Holds nested on one thread cost nothing.
class GPUSIM_API HostBlasHold {
public:
    HostBlasHold();
    ~HostBlasHold();
    HostBlasHold(const HostBlasHold&) = delete;
    HostBlasHold& operator=(const HostBlasHold&) = delete;

private:
    bool outermost_;
};

// Held around a long host step: the host BLAS runs on the device's cores while it lives if
// they are free (wide()), on one thread otherwise; back on one thread when it ends.
class GPUSIM_API WideHostStep {
public:
    WideHostStep();
    ~WideHostStep();
    WideHostStep(const WideHostStep&) = delete;
    WideHostStep& operator=(const WideHostStep&) = delete;

    bool wide() const { return wide_; }

private:
    bool wide_ = false;
    bool outermost_ = false;
};

}  // namespace gpusim

#endif
