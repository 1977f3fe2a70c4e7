// Shut-down per calling thread and the release of a thread's pooled buffers.
#include "cudalib/BufferPool.h"
#include "runtime/LibraryState.h"
#include "runtime/Registration.h"

#include "vexa.h"

#include <boost/thread/lock_guard.hpp>
#include <cublas.h>
#include <cuda_runtime.h>

namespace vexa {
namespace {

// Releases the calling thread's pooled device buffers. A failure is contained: the
// release reports nothing, and shut-down goes on without it.
void releaseThreadBuffers() noexcept {
    try {
        cudalib::freeThreadBuffers();
    } catch (...) {
    }
}

}  // namespace
}  // namespace vexa

using namespace vexa;

extern "C" {

VEXA_API void vexaShutdown(void) {
    // A C function reports nothing and must let nothing escape.
    try {
        boost::lock_guard<boost::mutex> lock(initMutex());
        if (!libraryInitialized()) return;
        releaseThreadBuffers();
        clearApiHooks();
        unregisterThread();
        if (registeredThreads().empty()) {
            // Pools of threads that stayed without releasing theirs go too.
            try {
                cudalib::freeAllThreadBuffers();
            } catch (...) {
            }
            cublasShutdown();
            cublasGetError();
            // Resets the device: a fault of its work, which every later wait reports until
            // then, is cleared, so that the next vexaInitialize starts on a sound device.
            cudaThreadExit();
            setLibraryInitialized(false);
        }
    } catch (...) {
    }
}

VEXA_API void vexaFreeBuffers(void) {
    try {
        boost::lock_guard<boost::mutex> lock(initMutex());
        if (libraryInitialized()) releaseThreadBuffers();
    } catch (...) {
    }
}

}  // extern "C"
