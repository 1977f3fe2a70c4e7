// The gate on the host BLAS: a shared/exclusive lock that calls into the host BLAS hold
// shared and a wide host step holds exclusive while the host BLAS runs on more threads.
// A wide step only ever tries the lock, so it never waits for anyone.
#include "gpusim_control.h"
#include "gpusim_host_blas.h"

#include "Executor.h"
#include "WorkerPool.h"
#include "cublas_host_blas.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <shared_mutex>

namespace gpusim {
namespace {

std::shared_mutex& gate() {
    static std::shared_mutex* lock = new std::shared_mutex;  // outlives every caller at exit
    return *lock;
}

// Holds of the gate on this thread, shared or exclusive; only the outermost one locks.
thread_local int holds = 0;

// Threads a wide step asks for when a test has chosen them (0: the default).
std::atomic<unsigned> chosenThreads{0};

// True when the process's global names of the BLAS routines are OpenBLAS's own. A program
// may define them itself (its own BLAS, or a layer that routes them to this device); the
// host LAPACK's routines would then call the program's, which may wait for device work
// that waits for the gate, so no step is widened in such a process.
bool globalBlasIsOpenBlas() {
    static const bool own = [] {
        const hostblas::Routines* blas = hostblas::bound();
        if (!blas) return false;
        bool same = true;
#define GPUSIM_SAME(name) same = same && dlsym(RTLD_DEFAULT, #name) == reinterpret_cast<void*>(blas->name);
        GPUSIM_HOST_BLAS_ROUTINES(GPUSIM_SAME)
#undef GPUSIM_SAME
        return same;
    }();
    return own;
}

// The device's threads and the caller's own, no more than the cores there are nor the
// threads OpenBLAS was started with (so a program that limits it is obeyed).
unsigned wideThreads() {
    if (const unsigned chosen = chosenThreads.load(std::memory_order_relaxed)) return chosen;
    const hostblas::Routines* blas = hostblas::bound();
    if (!blas) return 1;
    const unsigned cores = std::min(usableCores(), deviceThreads() + 1);
    return std::min(cores, static_cast<unsigned>(std::max(1, blas->threadsAtStart)));
}

}  // namespace

HostBlasHold::HostBlasHold() : outermost_(holds == 0) {
    if (outermost_) gate().lock_shared();
    ++holds;
}

HostBlasHold::~HostBlasHold() {
    --holds;
    if (outermost_) gate().unlock_shared();
}

WideHostStep::WideHostStep() {
    if (holds == 0 && globalBlasIsOpenBlas()) {
        claimDeviceCores();
        const unsigned threads = wideThreads();
        // Wide only while no other thread is in the host BLAS and the device has no work
        // on its streams: its workers would otherwise share their cores with the step.
        if (threads > 1 && gate().try_lock()) {
            if (queuedCount() == 0) {
                wide_ = outermost_ = true;
                ++holds;
                hostblas::bound()->openblas_set_num_threads(static_cast<int>(threads));
                return;
            }
            gate().unlock();
        }
    }
    outermost_ = holds == 0;
    if (outermost_) gate().lock_shared();
    ++holds;
}

WideHostStep::~WideHostStep() {
    --holds;
    if (wide_) {
        hostblas::bound()->openblas_set_num_threads(1);
        gate().unlock();
    } else if (outermost_) {
        gate().unlock_shared();
    }
}

namespace control {

void setWideHostStepThreads(unsigned threads) { chosenThreads.store(threads, std::memory_order_relaxed); }

}  // namespace control
}  // namespace gpusim
