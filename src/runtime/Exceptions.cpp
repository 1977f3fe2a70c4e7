// Definitions of the exception classes and of the helpers that raise and check errors.
#include "runtime/Exceptions.h"

#include <cublas.h>
#include <cuda_runtime.h>

namespace {

constexpr int kStatusRuntimeError = 10;
constexpr int kStatusArgumentError = 7;
constexpr int kStatusDataError = 8;

}  // namespace

namespace vexa {

void throwArgumentError(int info) { throw InfoException(info, kStatusArgumentError); }

void throwDataError(int info) { throw InfoException(info, kStatusDataError); }

void throwInfoError(int info) {
    throw InfoException(info, info <= 0 ? kStatusArgumentError : kStatusDataError);
}

void throwFeatureNotImplemented() { throw FeatNotImplException(); }

void checkHostLapackInfo(int info) {
    if (info > 0) throwDataError(info);
    if (info < 0) throw InfoException(info, kStatusRuntimeError);
}

namespace {

// Fetches and clears both pending errors before reporting either, so that the one not
// reported does not fail an unrelated later call. The cuBLAS error wins, but for an
// execution failure beside a CUDA error: work the runtime refused (after a fault of the
// device, or in a forked child), whose cause the CUDA error tells. With `lastingFault`
// false, a CUDA error that stays after it was taken is not reported, nor the execution
// failure of work refused for it.
void checkPending(bool lastingFault) {
    const cublasStatus blasStatus = cublasGetError();
    cudaError_t cudaStatus = cudaGetLastError();
    const bool refused = blasStatus == CUBLAS_STATUS_EXECUTION_FAILED;
    if (!lastingFault && cudaStatus != cudaSuccess && cudaPeekAtLastError() == cudaStatus) {
        if (refused) return;
        cudaStatus = cudaSuccess;
    }
    if (!refused) cudalib::checkCublasStatus(static_cast<int>(blasStatus));
    cudalib::checkCudaError(static_cast<int>(cudaStatus));
    cudalib::checkCublasStatus(static_cast<int>(blasStatus));
}

}  // namespace

void syncAndCheck() {
    // The synchronisation result is not checked by itself: a failure stays pending and
    // is reported with the CUDA error.
    cudaThreadSynchronize();
    checkPending(true);
}

void checkPendingErrors() { checkPending(false); }

}  // namespace vexa

namespace cudalib {

CudaRuntimeException::CudaRuntimeException(int error)
    : std::runtime_error(cudaGetErrorString(static_cast<cudaError_t>(error))), error_(error) {}

CudaRuntimeException::~CudaRuntimeException() = default;

CudaMemoryException::~CudaMemoryException() = default;

CublasException::~CublasException() = default;

void checkCudaError(int code) {
    if (code == cudaSuccess) return;
    // The runtime also keeps a failing call's result as its pending error; drop it, so
    // the failure is reported once, here, and not again by an unrelated later call.
    cudaGetLastError();
    if (code == cudaErrorMemoryAllocation || code == cudaErrorMemoryValueTooLarge)
        throw CudaMemoryException(cudaGetErrorString(static_cast<cudaError_t>(code)));
    throw CudaRuntimeException(code);
}

void checkCublasStatus(int status) {
    if (status == static_cast<int>(CUBLAS_STATUS_SUCCESS)) return;
    if (status == static_cast<int>(CUBLAS_STATUS_ALLOC_FAILED))
        throw CudaMemoryException("CUBLAS Allocation Failure");
    throw CublasException(status);
}

CudaErrorCheck::CudaErrorCheck() { checkCudaError(static_cast<int>(cudaGetLastError())); }

CublasErrorCheck::CublasErrorCheck() { checkCublasStatus(static_cast<int>(cublasGetError())); }

}  // namespace cudalib
