// The pending error of each host thread and the error texts.
#include "DeviceFaults.h"
#include "ThreadState.h"
#include "internal.h"

namespace gpusim {

// Holds each host thread's pending error and translates error codes into text. API functions
// return through fail(), which records a failure on the calling thread; cudaGetLastError hands
// that error over and clears it, while cudaPeekAtLastError leaves it in place. When nothing is
// pending, both report the device's fault instead. The state is thread_local, built on a thread's
// first use, so access to it needs no lock and one thread's failures don't show up as another's
// pending error.
ThreadState& threadState() {
    thread_local ThreadState state;
    return state;
}

// The first error wins: after an invalid value and then an allocation failure, the invalid value
// stays pending until it is taken. Passing cudaSuccess cannot clear a pending error, because it is
// stored only where cudaSuccess already stands.
void setPendingError(cudaError_t error) {
    ThreadState& state = threadState();
    if (state.pending == cudaSuccess) state.pending = error;
}

// Returns its argument unchanged, so a caller learns the error of this very call even when an
// older one stays pending. Helpers such as useDevice() return bare codes, and the API function at
// the outside passes them through here once.
cudaError_t fail(cudaError_t error) {
    if (error != cudaSuccess) setPendingError(error);
    return error;
}

namespace {

// Takes an int rather than the enum so that values without an enumerator can be looked up as well.
// Each result is a string literal: it lives as long as the program, and the caller must not free
// or modify it.
const char* errorText(int code) {
    switch (code) {
    case cudaSuccess: return "no error";
    case cudaErrorMissingConfiguration: return "launch without a configuration";
    case cudaErrorMemoryAllocation: return "out of device memory";
    case cudaErrorInitializationError: return "runtime initialisation failed";
    case cudaErrorLaunchFailure: return "kernel launch failed";
    case cudaErrorPriorLaunchFailure: return "an earlier launch failed";
    case cudaErrorLaunchTimeout: return "kernel ran too long";
    case cudaErrorLaunchOutOfResources: return "launch asks for more resources than a block has";
    case cudaErrorInvalidDeviceFunction: return "no such kernel";
    case cudaErrorInvalidConfiguration: return "launch configuration out of range";
    case cudaErrorInvalidDevice: return "no such device";
    case cudaErrorInvalidValue: return "argument out of range";
    case cudaErrorInvalidPitchValue: return "pitch out of range";
    case cudaErrorInvalidSymbol: return "no such symbol";
    case cudaErrorMapBufferObjectFailed: return "buffer object could not be mapped";
    case cudaErrorUnmapBufferObjectFailed: return "buffer object could not be unmapped";
    case cudaErrorInvalidHostPointer: return "not a host pointer";
    case cudaErrorInvalidDevicePointer: return "not a live device pointer";
    case cudaErrorInvalidTexture: return "invalid texture";
    case cudaErrorInvalidTextureBinding: return "invalid texture binding";
    case cudaErrorInvalidChannelDescriptor: return "invalid channel descriptor";
    case cudaErrorInvalidMemcpyDirection: return "copy direction out of range";
    case cudaErrorAddressOfConstant: return "address of a constant taken";
    case cudaErrorTextureFetchFailed: return "texture fetch failed";
    case cudaErrorTextureNotBound: return "texture not bound";
    case cudaErrorSynchronizationError: return "synchronisation failed";
    case cudaErrorInvalidFilterSetting: return "invalid filter setting";
    case cudaErrorInvalidNormSetting: return "invalid normalisation setting";
    case cudaErrorMixedDeviceExecution: return "mixed device execution";
    case cudaErrorCudartUnloading: return "runtime is being unloaded";
    case cudaErrorUnknown: return "unknown error";
    case cudaErrorNotYetImplemented: return "feature not implemented";
    case cudaErrorMemoryValueTooLarge: return "memory size too large";
    case cudaErrorInvalidResourceHandle: return "invalid resource handle";
    case cudaErrorNotReady: return "work not finished yet";
    case cudaErrorInsufficientDriver: return "driver older than the runtime";
    case cudaErrorSetOnActiveProcess: return "device already active in this thread";
    case cudaErrorInvalidSurface: return "invalid surface";
    case cudaErrorNoDevice: return "no device present";
    case cudaErrorECCUncorrectable: return "uncorrectable memory error";
    case cudaErrorSharedObjectSymbolNotFound: return "shared object symbol not found";
    case cudaErrorSharedObjectInitFailed: return "shared object initialisation failed";
    case cudaErrorUnsupportedLimit: return "limit not supported";
    case cudaErrorDuplicateVariableName: return "duplicate variable name";
    case cudaErrorDuplicateTextureName: return "duplicate texture name";
    case cudaErrorDuplicateSurfaceName: return "duplicate surface name";
    case cudaErrorDevicesUnavailable: return "devices unavailable";
    case cudaErrorInvalidKernelImage: return "invalid kernel image";
    case cudaErrorNoKernelImageForDevice: return "no kernel image for this device";
    case cudaErrorIncompatibleDriverContext: return "incompatible driver context";
    case cudaErrorStartupFailure: return "runtime start-up failed";
    // Matches this one value only; a larger code without a case of its own gets the default text.
    case cudaErrorApiFailureBase: return "runtime interface failure";
    // Keeps the result from ever being null. An error code added later also lands here until it is
    // given its own case.
    default: return "unrecognised error code";
    }
}

}  // namespace
}  // namespace gpusim

extern "C" {

// A fault of the device is the last error of every thread until the device is reset;
// taking the last error does not clear it.
cudaError_t cudaGetLastError(void) {
    gpusim::ThreadState& state = gpusim::threadState();
    cudaError_t error = state.pending;
    // Clears the calling thread's error only; the device's fault is kept elsewhere and is
    // untouched by this.
    state.pending = cudaSuccess;
    // The thread's own error goes before the fault. With an invalid value pending on a faulted
    // device, the first call returns the invalid value, and the next returns the fault if nothing
    // else has failed in between.
    return error != cudaSuccess ? error : gpusim::deviceFault();
}

// Uses the same precedence as cudaGetLastError but writes nothing, so a fault stays hidden behind
// a pending error however often this is called, until cudaGetLastError takes that error.
cudaError_t cudaPeekAtLastError(void) {
    const cudaError_t error = gpusim::threadState().pending;
    return error != cudaSuccess ? error : gpusim::deviceFault();
}

// Answers for every int.
const char* cudaGetErrorString(cudaError_t error) { return gpusim::errorText(static_cast<int>(error)); }

}
