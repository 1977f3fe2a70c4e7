// Start-up and the device and status queries of the public interface.
#include "runtime/DeviceTable.h"
#include "runtime/Exceptions.h"
#include "runtime/LibraryState.h"
#include "runtime/Registration.h"
#include "runtime/Status.h"

#include "vexa.h"

#include <boost/thread/lock_guard.hpp>
#include <cublas.h>
#include <cuda_runtime.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace vexa {
namespace {

// Device choice weights: half performance, half memory.
constexpr double kPerformanceWeight = 0.5;
constexpr double kMemoryWeight = 0.5;

// Starts the library on the best device; a status other than 0 leaves it not
// initialised. Runs under initMutex.
vexaStatus startLibrary() {
    if (!isCudaVersionSupported()) return vexaUnsupportedRuntime;
    if (supportedDeviceCount() == 0) return vexaNoHardware;

    const cudaError_t selected = cudaSetDevice(chooseBestDevice(kPerformanceWeight, kMemoryWeight));
    if (selected == cudaErrorSetOnActiveProcess)
        cudaGetLastError();  // a device is already active for the process: keep it
    else if (selected != cudaSuccess)
        throw cudalib::CudaRuntimeException(selected);

    if (cublasInit() == CUBLAS_STATUS_ALLOC_FAILED) return vexaInsufficientMemory;

    const int code = computeCapability(currentDevice()).code;
    recordDeviceCapability(code, code > 12);
    setenv("KMP_DUPLICATE_LIB_OK", "TRUE", 1);
    setLibraryInitialized(true);
    return vexaNoError;
}

// Registers the calling thread, starts the library unless it runs already, and checks
// the GPU on every path.
vexaStatus initializeForThread() {
    boost::lock_guard<boost::mutex> lock(initMutex());
    // Registered before any check: the thread stays registered when start-up fails.
    registerThread();
    const vexaStatus status = libraryInitialized() ? vexaNoError : startLibrary();
    syncAndCheck();
    return status;
}

// Runs a status-storing management function: clears the error info, runs `work`
// (which returns its status or throws), maps exceptions and stores the status.
template <class Work>
vexaStatus managementCall(Work&& work) {
    clearErrorInfo();
    vexaStatus status = vexaNoError;
    try {
        status = work();
    } catch (...) {
        status = statusFromCurrentException();
    }
    return storeStatus(status);
}

void checkDeviceArgument(int device) {
    if (!isValidDevice(device)) throwArgumentError(-1);
}

}  // namespace
}  // namespace vexa

using namespace vexa;

extern "C" {

VEXA_API vexaStatus vexaInitialize(void) { return managementCall(initializeForThread); }

VEXA_API vexaStatus vexaSelectDevice(int device) {
    return managementCall([&] {
        checkDeviceArgument(device);
        // Unlike start-up, a device already active for the process is a failure here.
        const cudaError_t result = cudaSetDevice(device);
        if (result != cudaSuccess) {
            cudaGetLastError();
            throw cudalib::CudaRuntimeException(result);
        }
        syncAndCheck();
        return vexaNoError;
    });
}

VEXA_API vexaStatus vexaGetDeviceCount(int* count) {
    return managementCall([&] {
        if (count == nullptr) throwArgumentError(-1);
        *count = supportedDeviceCount();
        checkPendingErrors();
        return vexaNoError;
    });
}

VEXA_API vexaStatus vexaGetDeviceInfo(int device, char* buffer, int size) {
    return managementCall([&] {
        checkDeviceArgument(device);
        if (buffer == nullptr) throwArgumentError(-2);
        if (size < 1) throwArgumentError(-3);
        const std::string text = deviceName(device) + " (" + formatDeviceMemory(device) + ")";
        const std::size_t n = static_cast<std::size_t>(size);
        std::strncpy(buffer, text.c_str(), n);
        buffer[n - 1] = '\0';
        checkPendingErrors();
        return vexaNoError;
    });
}

VEXA_API vexaStatus vexaGetExecutingDevice(int* device) {
    if (!libraryInitialized()) return storeStatus(vexaNotInitialized);
    return managementCall([&] {
        if (device == nullptr) throwArgumentError(-1);
        // A failing query is reported by the check that follows.
        cudaGetDevice(device);
        checkPendingErrors();
        return vexaNoError;
    });
}

VEXA_API vexaStatus vexaGetLastStatus(void) { return lastStatus(); }

VEXA_API int vexaGetErrorInfo(void) { return errorInfo(); }

}  // extern "C"
