// Status codes and their texts, the process-wide last status and error info, and the
// one mapping from exceptions to a status.
#ifndef VEXA_RUNTIME_STATUS_H
#define VEXA_RUNTIME_STATUS_H

#include "vexa.h"

namespace vexa {

// The message of a status; "Invalid vexaStatus" outside 0 to 10.
const char* statusMessage(int status);

// The process-wide last status and error info. Any thread may read or write them at
// any time; each access is atomic (relaxed), so a thread may see another thread's value.
vexaStatus lastStatus();
void setLastStatus(vexaStatus status);
int errorInfo();
void setErrorInfo(int info);
inline void clearErrorInfo() { setErrorInfo(0); }

// Stores `status` as the last status and returns it.
inline vexaStatus storeStatus(vexaStatus status) {
    setLastStatus(status);
    return status;
}

// Call only inside a `catch (...)` block: rethrows the exception in flight, maps it to
// a status by the library's catch list, sets the error info where the list says so,
// and returns the status (the last status is not stored).
//   CudaMemoryException, std::bad_alloc   -> 5, info unchanged
//   CudaRuntimeException                  -> 10, info = CUDA error code
//   CublasException                       -> 9, info = cuBLAS status
//   InfoException                         -> its status, info = its info
//   FeatNotImplException                  -> 6, info unchanged
//   anything else                         -> 10, info = -1
vexaStatus statusFromCurrentException();

// Runs `work` and maps what it throws; success is 0. The error info is neither
// cleared nor the status stored: the caller does both.
template <class Work>
vexaStatus runMapped(Work&& work) {
    try {
        work();
        return vexaNoError;
    } catch (...) {
        return statusFromCurrentException();
    }
}

}  // namespace vexa

#endif
