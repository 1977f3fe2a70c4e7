// Start-up, shut-down, pending status and kernel stream of the simulated device BLAS,
// and its test controls.
#include "cublas_state.h"

#include "gpusim_cublas_control.h"
#include "internal.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace gpusim {
namespace cublas {
namespace {

std::atomic<bool> isStarted{false};

// The pending status and the kernel stream belong to the calling host thread.
thread_local cublasStatus pendingStatus = CUBLAS_STATUS_SUCCESS;
thread_local cudaStream_t threadKernelStream = nullptr;

std::mutex controlMutex;
std::map<std::string, long, std::less<>> callCounts;  // guarded by controlMutex
std::optional<cublasStatus> nextInitResult;            // guarded by controlMutex

std::optional<cublasStatus> takeNextInitResult() {
    std::lock_guard<std::mutex> lock(controlMutex);
    std::optional<cublasStatus> result = nextInitResult;
    nextInitResult.reset();
    return result;
}

}  // namespace

bool started() { return isStarted.load(std::memory_order_acquire); }

void recordStatus(cublasStatus status) {
    if (pendingStatus == CUBLAS_STATUS_SUCCESS) pendingStatus = status;
}

cudaStream_t kernelStream() { return threadKernelStream; }

void countCall(const char* routine) {
    std::lock_guard<std::mutex> lock(controlMutex);
    auto it = callCounts.find(std::string_view(routine));
    if (it == callCounts.end()) it = callCounts.emplace(routine, 0).first;
    ++it->second;
}

}  // namespace cublas

namespace control {

void setNextCublasInitResult(cublasStatus status) {
    std::lock_guard<std::mutex> lock(cublas::controlMutex);
    cublas::nextInitResult = status;
}

void setPendingCublasStatus(cublasStatus status) { cublas::pendingStatus = status; }

std::map<std::string, long> cublasCalls() {
    std::lock_guard<std::mutex> lock(cublas::controlMutex);
    return std::map<std::string, long>(cublas::callCounts.begin(), cublas::callCounts.end());
}

long cublasCalls(const std::string& routine) {
    std::lock_guard<std::mutex> lock(cublas::controlMutex);
    auto it = cublas::callCounts.find(routine);
    return it == cublas::callCounts.end() ? 0 : it->second;
}

void resetCublas() {
    {
        std::lock_guard<std::mutex> lock(cublas::controlMutex);
        cublas::callCounts.clear();
        cublas::nextInitResult.reset();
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
    cublas::countCall("cublasInit");
    if (std::optional<cublasStatus> injected = cublas::takeNextInitResult();
        injected && *injected != CUBLAS_STATUS_SUCCESS)
        return *injected;
    int injectedByRuntime = 0;
    if (takeCublasInitFailure(injectedByRuntime)) return static_cast<cublasStatus>(injectedByRuntime);
    cublas::isStarted.store(true, std::memory_order_release);
    return CUBLAS_STATUS_SUCCESS;
}

cublasStatus cublasShutdown(void) {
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
    cublas::countCall("cublasSetKernelStream");
    if (!cublas::started()) return CUBLAS_STATUS_NOT_INITIALIZED;
    cublas::threadKernelStream = stream;
    return CUBLAS_STATUS_SUCCESS;
}

}  // extern "C"
