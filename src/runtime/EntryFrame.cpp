#include "runtime/EntryFrame.h"

#include <cublas.h>
#include <cuda_runtime.h>

#include <stdexcept>

namespace vexa {

Staging::~Staging() {
    // Last staged first; each copies back what is left, dropping its errors.
    while (!arrays_.empty()) arrays_.pop_back();
}

void Staging::copyBack() {
    for (auto it = arrays_.rbegin(); it != arrays_.rend(); ++it) (*it)->copyBack();
}

unsigned Staging::extent(int n) {
    if (n < 0) throw std::invalid_argument("negative array dimension");
    return static_cast<unsigned>(n);
}

namespace frame {

bool isDataError(const InfoException& e) { return e.status() == vexaDataError; }

bool refuses(bool doublePrecisionRoutine, vexaStatus& status) {
    if (!libraryInitialized()) {
        status = storeStatus(vexaNotInitialized);
        return true;
    }
    if (doublePrecisionRoutine && !doublePrecisionSupported()) {
        status = storeStatus(vexaComputeCapabilityTooLow);
        return true;
    }
    return false;
}

vexaStatus finish(vexaStatus status, void (*exitHook)()) {
    if (status != vexaNoError) {
        cudaGetLastError();
        cublasGetError();
    }
    // A hook that fails after a failure leaves the first failure's status and info.
    const int info = errorInfo();
    const vexaStatus hookStatus = runMapped(exitHook);
    if (status == vexaNoError)
        status = hookStatus;
    else
        setErrorInfo(info);
    return storeStatus(status);
}

}  // namespace frame

}  // namespace vexa
