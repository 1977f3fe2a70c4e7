// Streams, the executors, and the waits of the runtime.
#include "Executor.h"

#include "Devices.h"
#include "ThreadState.h"
#include "internal.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_set>

struct CUstream_st {
    int device;
};

namespace gpusim {
namespace {

struct Item {
    cudaStream_t stream;
    std::function<void()> work;
};

struct ExecutorState {
    std::atomic<int> mode{static_cast<int>(ExecMode::Eager)};
    std::atomic<std::size_t> queued{0};
    std::mutex mutex;              // guards items and streams
    std::deque<Item> items;        // all queued work, in issue order
    std::unordered_set<cudaStream_t> streams;
    // Held while queued work runs, so work of one stream never runs out of order when
    // several threads force it at once; recursive because work may itself issue work.
    std::recursive_mutex running;
};

ExecutorState& state() {
    static ExecutorState* s = new ExecutorState;  // outlives every user at exit
    return *s;
}

// Takes the first queued item of `stream` (or of any stream when all is set).
bool takeNext(cudaStream_t stream, bool all, std::function<void()>& work) {
    ExecutorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto it = s.items.begin(); it != s.items.end(); ++it)
        if (all || it->stream == stream) {
            work = std::move(it->work);
            s.items.erase(it);
            return true;
        }
    return false;
}

void runQueued(cudaStream_t stream, bool all) {
    ExecutorState& s = state();
    if (s.queued.load() == 0) return;
    std::lock_guard<std::recursive_mutex> lock(s.running);
    std::function<void()> work;
    while (takeNext(stream, all, work)) {
        work();
        s.queued.fetch_sub(1);
    }
}

bool hasQueued(cudaStream_t stream) {
    ExecutorState& s = state();
    if (s.queued.load() == 0) return false;
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const Item& item : s.items)
        if (stream == nullptr || item.stream == stream) return true;
    return false;
}

}  // namespace

ExecMode executorMode() { return static_cast<ExecMode>(state().mode.load()); }

void setExecutorMode(ExecMode mode) {
    finishAll();
    state().mode = static_cast<int>(mode);
}

bool isLiveStream(cudaStream_t stream) {
    if (stream == nullptr) return true;
    ExecutorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.streams.count(stream) != 0;
}

bool defers(cudaStream_t stream) { return stream != nullptr && executorMode() == ExecMode::Deferred; }

void enqueue(cudaStream_t stream, std::function<void()> work) {
    ExecutorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.items.push_back(Item{stream, std::move(work)});
    s.queued.fetch_add(1);
}

void beforeImmediate(cudaStream_t stream) {
    if (stream == nullptr) finishAll();
}

void finishAll() { runQueued(nullptr, true); }

void finishStream(cudaStream_t stream) { runQueued(stream, false); }

std::size_t queuedCount() { return state().queued.load(); }

void submit(cudaStream_t stream, std::function<void()> work) {
    if (!isLiveStream(stream)) {
        setPendingError(cudaErrorInvalidResourceHandle);
        return;
    }
    if (defers(stream)) {
        enqueue(stream, std::move(work));
        return;
    }
    beforeImmediate(stream);
    work();
}

}  // namespace gpusim

using namespace gpusim;

extern "C" {

cudaError_t cudaStreamCreate(cudaStream_t* stream) {
    if (!stream) return fail(cudaErrorInvalidValue);
    if (cudaError_t e = useDevice()) return fail(e);
    cudaStream_t s = new CUstream_st{threadState().device};
    ExecutorState& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.streams.insert(s);
    *stream = s;
    return cudaSuccess;
}

cudaError_t cudaStreamDestroy(cudaStream_t stream) {
    if (stream == nullptr || !isLiveStream(stream)) return fail(cudaErrorInvalidResourceHandle);
    finishStream(stream);
    ExecutorState& st = state();
    {
        std::lock_guard<std::mutex> lock(st.mutex);
        if (st.streams.erase(stream) == 0) return fail(cudaErrorInvalidResourceHandle);
    }
    delete stream;
    return cudaSuccess;
}

cudaError_t cudaStreamSynchronize(cudaStream_t stream) {
    if (!isLiveStream(stream)) return fail(cudaErrorInvalidResourceHandle);
    if (cudaError_t e = useDevice()) return fail(e);
    if (stream == nullptr)
        finishAll();
    else
        finishStream(stream);
    return cudaSuccess;
}

// "Not ready" is an answer, not a failure: it is not left pending.
cudaError_t cudaStreamQuery(cudaStream_t stream) {
    if (!isLiveStream(stream)) return fail(cudaErrorInvalidResourceHandle);
    return hasQueued(stream) ? cudaErrorNotReady : cudaSuccess;
}

cudaError_t cudaThreadSynchronize(void) {
    if (cudaError_t e = useDevice()) return fail(e);
    finishAll();
    return cudaSuccess;
}

// Ends the thread's use of its device: queued work is finished, the pending error and
// configurations are dropped and the device may be chosen again. Allocations stay.
cudaError_t cudaThreadExit(void) {
    finishAll();
    ThreadState& state = threadState();
    state.pending = cudaSuccess;
    state.depth = 0;
    state.deviceUsed = false;
    return cudaSuccess;
}

}
