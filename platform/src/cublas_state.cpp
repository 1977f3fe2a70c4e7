// Start-up, shut-down, pending status and kernel stream of the simulated device BLAS,
// and its test controls.
#include "cublas_state.h"

#include "gpusim_cublas_control.h"
#include "ForkedChild.h"
#include "WorkerPool.h"
#include "cublas_level2_tiles.h"
#include "internal.h"

#include <atomic>
#include <complex>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace gpusim {
namespace cublas {
namespace {

std::atomic<bool> isStarted{false};

// The pending status and the kernel stream belong to the calling host thread.
thread_local cublasStatus pendingStatus = CUBLAS_STATUS_SUCCESS;
thread_local cudaStream_t threadKernelStream = nullptr;

// The call counters and the injected start-up result. Created on first use and never
// destroyed, so calls from static constructors and from threads still running at exit
// find them.
struct Controls {
    std::mutex mutex;
    std::map<std::string, long, std::less<>> callCounts;  // guarded by mutex
    std::optional<cublasStatus> nextInitResult;           // guarded by mutex
};
Controls& controls() {
    static Controls* c = new Controls;
    return *c;
}

std::optional<cublasStatus> takeNextInitResult() {
    Controls& c = controls();
    std::lock_guard<std::mutex> lock(c.mutex);
    std::optional<cublasStatus> result = c.nextInitResult;
    c.nextInitResult.reset();
    return result;
}

// A child forked after the device was in use is refused start-up, shut-down and the
// kernel stream, as the runtime refuses it the device, before any lock: the runtime's
// initialisation error is left pending.
bool refusedToForkedChild() {
    if (!inheritedDevice()) return false;
    setPendingError(cudaErrorInitializationError);
    return true;
}

}  // namespace

bool started() { return isStarted.load(std::memory_order_acquire); }

void recordStatus(cublasStatus status) {
    if (pendingStatus == CUBLAS_STATUS_SUCCESS) pendingStatus = status;
}

cudaStream_t kernelStream() { return threadKernelStream; }

void countCall(const char* routine) {
    if (inheritedDevice()) return;
    Controls& c = controls();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.callCounts.find(std::string_view(routine));
    if (it == c.callCounts.end()) it = c.callCounts.emplace(routine, 0).first;
    ++it->second;
}

void refuseWork(cudaError_t error) {
    setPendingError(error);
    recordStatus(CUBLAS_STATUS_EXECUTION_FAILED);
}

}  // namespace cublas

namespace control {

void setNextCublasInitResult(cublasStatus status) {
    cublas::Controls& c = cublas::controls();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.nextInitResult = status;
}

void setPendingCublasStatus(cublasStatus status) { cublas::pendingStatus = status; }

std::map<std::string, long> cublasCalls() {
    cublas::Controls& c = cublas::controls();
    std::lock_guard<std::mutex> lock(c.mutex);
    return std::map<std::string, long>(c.callCounts.begin(), c.callCounts.end());
}

long cublasCalls(const std::string& routine) {
    cublas::Controls& c = cublas::controls();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = c.callCounts.find(routine);
    return it == c.callCounts.end() ? 0 : it->second;
}

int level2Parts(double elements, std::size_t elementBytes) {
    return cublas::level2PartsForBytes(elements * static_cast<double>(elementBytes));
}

unsigned level3Threads(double multiplyAdds, bool complex) {
    return complex ? cublas::level3Threads<std::complex<double>>(multiplyAdds) : cublas::level3Threads<double>(multiplyAdds);
}

void resetCublas() {
    {
        cublas::Controls& c = cublas::controls();
        std::lock_guard<std::mutex> lock(c.mutex);
        c.callCounts.clear();
        c.nextInitResult.reset();
    }
    cublas::isStarted.store(false, std::memory_order_release);
    cublas::pendingStatus = CUBLAS_STATUS_SUCCESS;
    cublas::threadKernelStream = nullptr;
}

}  // namespace control
}  // namespace gpusim

using namespace gpusim;

extern "C" {

cublasStatus cublasInit(void) {
    if (cublas::refusedToForkedChild()) return CUBLAS_STATUS_NOT_INITIALIZED;
    cublas::countCall("cublasInit");
    if (std::optional<cublasStatus> injected = cublas::takeNextInitResult();
        injected && *injected != CUBLAS_STATUS_SUCCESS)
        return *injected;
    cublas::isStarted.store(true, std::memory_order_release);
    return CUBLAS_STATUS_SUCCESS;
}

cublasStatus cublasShutdown(void) {
    if (cublas::refusedToForkedChild()) return CUBLAS_STATUS_NOT_INITIALIZED;
    cublas::countCall("cublasShutdown");
    if (!cublas::isStarted.exchange(false, std::memory_order_acq_rel)) return CUBLAS_STATUS_NOT_INITIALIZED;
    return CUBLAS_STATUS_SUCCESS;
}

cublasStatus cublasGetError(void) {
    cublas::countCall("cublasGetError");
    cublasStatus status = cublas::pendingStatus;
    cublas::pendingStatus = CUBLAS_STATUS_SUCCESS;
    return status;
}

cublasStatus cublasSetKernelStream(cudaStream_t stream) {
    if (cublas::refusedToForkedChild()) return CUBLAS_STATUS_NOT_INITIALIZED;
    cublas::countCall("cublasSetKernelStream");
    if (!cublas::started()) return CUBLAS_STATUS_NOT_INITIALIZED;
    cublas::threadKernelStream = stream;
    return CUBLAS_STATUS_SUCCESS;
}

}  // extern "C"
