// The library's exception classes and the helpers that raise them. Inside the library
// every failure is one of these (or a standard exception); the entry-point frame turns
// it into a status and error info.
#ifndef VEXA_RUNTIME_EXCEPTIONS_H
#define VEXA_RUNTIME_EXCEPTIONS_H

#include <new>
#include <stdexcept>
#include <string>

namespace vexa {

// An error that carries its own status and info: argument errors (7, minus the
// argument's position), data errors (8, positive position) and host LAPACK calls that
// report a negative info (10).
class InfoException {
public:
    InfoException(int info, int status) : info_(info), status_(status) {}
    int info() const { return info_; }
    int status() const { return status_; }

private:
    int info_;
    int status_;
};

// An option or case the library does not implement (status 6).
class FeatNotImplException {};

[[noreturn]] void throwArgumentError(int info);
[[noreturn]] void throwDataError(int info);
[[noreturn]] void throwInfoError(int info);
[[noreturn]] void throwFeatureNotImplemented();

// Host LAPACK info: > 0 is a data error, < 0 a runtime error carrying the info.
void checkHostLapackInfo(int info);

// Waits for the calling thread's GPU work, then reports the pending cuBLAS error, then
// the pending CUDA error; the first failure found is thrown.
void syncAndCheck();

// The closing check of a call that needs no device work: reports, as syncAndCheck does,
// the errors that earlier calls left pending, without waiting for the device. A fault of
// the device's work, which taking the error does not clear, is not reported: it is the
// device's lasting state, and every call that uses the device reports it.
void checkPendingErrors();

}  // namespace vexa

namespace cudalib {

// A failing CUDA runtime call (status 10, info = the error code).
class CudaRuntimeException : public std::runtime_error {
public:
    explicit CudaRuntimeException(int error);
    ~CudaRuntimeException() override;
    int error() const { return error_; }

private:
    int error_;
};

// A failed allocation on the device or of page-locked memory (status 5).
class CudaMemoryException : public std::bad_alloc {
public:
    explicit CudaMemoryException(std::string message) : message_(std::move(message)) {}
    ~CudaMemoryException() override;
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// A failing cuBLAS call (status 9, info = the cuBLAS status).
class CublasException : public std::runtime_error {
public:
    explicit CublasException(int status) : std::runtime_error(""), status_(status) {}
    ~CublasException() override;
    int status() const { return status_; }

private:
    int status_;
};

// CUDA runtime result: 0 passes; 2 and 32 are memory errors; anything else a runtime error.
void checkCudaError(int code);
// cuBLAS status: 0 passes; 3 is a memory error; anything else a cuBLAS error.
void checkCublasStatus(int status);

// Guard for CUDA runtime results. Default-constructed it fetches and clears the
// pending error and checks it; assigning a result checks that result.
class CudaErrorCheck {
public:
    CudaErrorCheck();
    CudaErrorCheck(int code) { checkCudaError(code); }  // NOLINT: converts a result on purpose
    CudaErrorCheck& operator=(int code) {
        checkCudaError(code);
        return *this;
    }
};

// The same guard for cuBLAS statuses.
class CublasErrorCheck {
public:
    CublasErrorCheck();
    CublasErrorCheck(int status) { checkCublasStatus(status); }  // NOLINT: converts a status on purpose
    CublasErrorCheck& operator=(int status) {
        checkCublasStatus(status);
        return *this;
    }
};

}  // namespace cudalib

#endif
