// Streams, the executors, and the waits of the runtime.
#include "Executor.h"

#include "ControlState.h"
#include "DeviceFaults.h"
#include "Devices.h"
#include "ForkedChild.h"
#include "Spin.h"
#include "ThreadState.h"
#include "internal.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

struct CUstream_st {
    int device;
};

namespace gpusim {
namespace {

// ---- Deferred executor: one queue of all work, run by whoever forces it --------------

struct Item {
    cudaStream_t stream;
    std::function<void()> work;
};

// ---- Concurrent executor: a queue and a device thread per stream ----------------------

struct StreamQueue;
using QueueRef = std::shared_ptr<StreamQueue>;

struct Task {
    std::function<void()> work;
    // Stream work: how much null-stream work must be done first. Null-stream work: how
    // much of each stream's work must be done first.
    unsigned long long nullBefore = 0;
    std::vector<std::pair<QueueRef, unsigned long long>> streamsBefore;
};

struct StreamQueue {
    std::deque<Task> tasks;  // issued, not started
    // Counts of work items; written under the state's mutex, read also without it by
    // threads that poll for them.
    std::atomic<unsigned long long> issued{0}, done{0};
    // The least count of done work some thread waits for (on `reached`), if any: the
    // stream's thread tells waiters once, when their work is done, not after every item.
    unsigned long long watchedAt = kNobodyWatches;
    bool stop = false;
    // A thread runs one of the stream's tasks (they run one at a time, in issue order): the
    // stream's own, or a host thread that waits for the task and took it first. Written
    // under the state's mutex.
    std::atomic<bool> running{false};
    std::atomic<bool> sleeping{false};  // the stream's thread waits on `wake` for work
    std::condition_variable wake;       // new work, or the end of the stream
    std::thread worker;

    static constexpr unsigned long long kNobodyWatches = ~0ULL;
};

struct ExecutorState {
    std::atomic<int> mode{static_cast<int>(ExecMode::Concurrent)};
    std::atomic<std::size_t> queued{0};
    std::mutex mutex;              // guards items, streams and the stream queues
    std::deque<Item> items;        // all queued work, in issue order (deferred)
    std::unordered_set<cudaStream_t> streams;
    // Held while queued work runs, so work of one stream never runs out of order when
    // several threads force it at once; recursive because work may itself issue work.
    std::recursive_mutex running;
    // Concurrent executor: the queue of each stream that has had work (the null stream's
    // under nullptr); `reached` is signalled when work some thread watches for is done.
    std::unordered_map<cudaStream_t, QueueRef> queues;
    std::condition_variable reached;
    // Threads asleep (or woken and not yet running) in a wait for stream work.
    std::atomic<int> sleepingWaiters{0};
    // Work that runs on the calling thread as work of a stream (WorkInPlace), by stream;
    // `inPlaceDone` is signalled when a stream's count drops to zero.
    std::unordered_map<cudaStream_t, int> inPlace;
    std::condition_variable inPlaceDone;
};

ExecutorState& state() {
    static ExecutorState* s = new ExecutorState;  // outlives every user at exit
    return *s;
}

// With the state's mutex held: whether the stream takes new work. The null stream always
// does; a stream from its creation until its destruction begins.
bool takesWork(const ExecutorState& s, cudaStream_t stream) {
    return stream == nullptr || s.streams.count(stream) != 0;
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
        runGuarded(work);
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

// Counts of done work that some thread waits for: a queue and the count it must reach.
using Targets = std::vector<std::pair<QueueRef, unsigned long long>>;

bool reachedAll(const Targets& targets) {
    for (const auto& t : targets)
        if (t.first->done.load(std::memory_order_acquire) < t.second) return false;
    return true;
}

// With the state's mutex held: asks the queues of the targets not yet reached to
// signal `reached` when they are. False when every target is reached.
bool watch(const Targets& targets) {
    bool waiting = false;
    for (const auto& t : targets)
        if (t.first->done.load(std::memory_order_relaxed) < t.second) {
            t.first->watchedAt = std::min(t.first->watchedAt, t.second);
            waiting = true;
        }
    return waiting;
}

// With the state's mutex held: what must be done before the task may start.
Targets before(const Task& task, ExecutorState& s) {
    Targets targets = task.streamsBefore;
    if (task.nullBefore > 0) targets.emplace_back(s.queues.at(nullptr), task.nullBefore);
    return targets;
}

// With the state's mutex held: one more item of q is done; its waiters are told when
// they asked for it.
void finishItem(ExecutorState& s, StreamQueue& q) {
    const unsigned long long done = q.done.load(std::memory_order_relaxed) + 1;
    q.done.store(done, std::memory_order_release);
    s.queued.fetch_sub(1);
    if (done >= q.watchedAt) {
        q.watchedAt = StreamQueue::kNobodyWatches;
        s.reached.notify_all();
    }
}

// With the state's mutex held: whether q's first queued task may start now (no thread
// runs one of q's tasks, and what must come before it is done).
bool frontMayStart(ExecutorState& s, StreamQueue& q) {
    if (q.tasks.empty() || q.running.load(std::memory_order_relaxed)) return false;
    const Task& front = q.tasks.front();
    return (front.nullBefore == 0 && front.streamsBefore.empty()) || reachedAll(before(front, s));
}

// With the state's mutex held (through `lock`, released meanwhile): runs q's first task.
void runFront(ExecutorState& s, StreamQueue& q, std::unique_lock<std::mutex>& lock) {
    Task task = std::move(q.tasks.front());
    q.tasks.pop_front();
    q.running.store(true, std::memory_order_relaxed);
    lock.unlock();
    runGuarded(task.work);
    task = Task();  // releases what the work held, outside the lock
    lock.lock();
    q.running.store(false, std::memory_order_relaxed);
    finishItem(s, q);
}

// The device thread of one stream: runs its work in issue order, each item once what
// must come before it is done, unless a host thread waiting for the item runs it first.
void serve(ExecutorState& s, StreamQueue* q, cudaStream_t stream) {
    std::unique_lock<std::mutex> lock(s.mutex);
    bool ran = false;  // since the last poll
    for (;;) {
        if (!q->tasks.empty() && !q->running.load(std::memory_order_relaxed)) {
            // Work of other streams (or of the null stream) that must come first.
            const Task& front = q->tasks.front();
            if ((front.nullBefore > 0 || !front.streamsBefore.empty()) && watch(before(front, s))) {
                s.reached.wait(lock);
                continue;
            }
            runFront(s, *q, lock);
            ran = true;
            continue;
        }
        if (q->stop) return;
        if (ran) {
            // Done with its work: polls for new work for a while, then sleeps until it
            // comes. Polling is worth it while the threads that issue work run: not when
            // one this thread has just woken has yet to get a core (perhaps this one).
            ran = false;
            const unsigned long long seen = q->issued.load(std::memory_order_relaxed);
            lock.unlock();
            spinUntil([&] { return q->issued.load(std::memory_order_acquire) != seen; }, kStreamPollMicros,
                      [&] { return s.sleepingWaiters.load(std::memory_order_relaxed) == 0; });
            lock.lock();
            continue;
        }
        // Woken for work that a waiting host thread took, or polled in vain: sleeps.
        q->sleeping.store(true, std::memory_order_relaxed);
        q->wake.wait(lock);
        q->sleeping.store(false, std::memory_order_relaxed);
        if (hasWaitHook()) {
            lock.unlock();
            reachWaitPoint(control::WaitPoint::StreamThreadWoke, stream);
            lock.lock();
        }
    }
}

// With the state's mutex held: the stream's queue, its device thread started on first use.
StreamQueue& queueOf(ExecutorState& s, cudaStream_t stream) {
    QueueRef& q = s.queues[stream];
    if (!q) {
        q = std::make_shared<StreamQueue>();
        q->worker = std::thread(serve, std::ref(s), q.get(), stream);
        if (stream == nullptr) q->worker.detach();  // the null stream lives as long as the process
    }
    return *q;
}

// False, and nothing queued, when the stream takes no new work.
bool issueConcurrent(cudaStream_t stream, std::function<void()> work) {
    ExecutorState& s = state();
    QueueRef sleeper;  // the stream's queue, when its thread sleeps
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!takesWork(s, stream)) return false;
        StreamQueue& q = queueOf(s, stream);
        Task task;
        task.work = std::move(work);
        if (stream == nullptr) {
            for (const auto& entry : s.queues)
                if (entry.first != nullptr && entry.second->done < entry.second->issued)
                    task.streamsBefore.emplace_back(entry.second, entry.second->issued.load());
        } else {
            task.nullBefore = queueOf(s, nullptr).issued;
        }
        q.tasks.push_back(std::move(task));
        q.issued.fetch_add(1, std::memory_order_release);
        s.queued.fetch_add(1);
        if (q.sleeping) sleeper = s.queues[stream];
    }
    // Woken once the lock is free: woken under it, the thread would first wait for the lock.
    if (sleeper) sleeper->wake.notify_one();
    return true;
}

// Runs on the calling thread the targets' work that no thread has begun, in issue order,
// as far as the counts waited for and while what must come before each item is done: a
// thread that waits for the work anyway runs it at once, where handing it to the stream's
// thread would cost that thread's wake-up and then the waiter's (each tens of
// microseconds on a machine whose idle cores halt). Work waited for only.
void runWaitedWork(ExecutorState& s, const Targets& targets) {
    std::vector<QueueRef> toWake;
    {
        std::unique_lock<std::mutex> lock(s.mutex);
        for (bool progress = true; progress;) {
            progress = false;
            for (const auto& t : targets)
                while (t.first->done.load(std::memory_order_relaxed) < t.second && frontMayStart(s, *t.first)) {
                    runFront(s, *t.first, lock);
                    progress = true;
                }
        }
        // Work issued after the targets is the stream's thread's again; it may have gone
        // back to sleep while this thread ran the stream's work.
        for (const auto& t : targets)
            if (!t.first->tasks.empty() && t.first->sleeping.load(std::memory_order_relaxed))
                toWake.push_back(t.first);
    }
    for (const QueueRef& q : toWake) q->wake.notify_one();
}

// Waits until the work issued so far on `stream` (on every stream when all is set) is
// done: runs what of it no thread has begun, polls for a while for the rest, then sleeps
// until the last of it is done. The waiting thread runs no other work: its wait ends as
// soon as what it waits for is done.
void waitConcurrent(cudaStream_t stream, bool all) {
    ExecutorState& s = state();
    Targets targets;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const auto& entry : s.queues)
            if ((all || entry.first == stream) && entry.second->done < entry.second->issued)
                targets.emplace_back(entry.second, entry.second->issued.load());
    }
    if (targets.empty()) return;
    runWaitedWork(s, targets);
    // Polling is worth it while the streams' threads run: not when one this thread has
    // just woken (by issuing work) has yet to get a core (perhaps this one).
    const auto streamsRunning = [&] {
        for (const auto& t : targets)
            if (t.first->sleeping.load(std::memory_order_relaxed)) return false;
        return true;
    };
    if (spinUntil([&] { return reachedAll(targets); }, kStreamPollMicros, streamsRunning)) return;
    std::unique_lock<std::mutex> lock(s.mutex);
    s.sleepingWaiters.fetch_add(1, std::memory_order_relaxed);
    while (watch(targets)) s.reached.wait(lock);
    s.sleepingWaiters.fetch_sub(1, std::memory_order_relaxed);
}

bool busyConcurrent(cudaStream_t stream) {
    ExecutorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const auto& entry : s.queues)
        if ((stream == nullptr || entry.first == stream) && entry.second->done < entry.second->issued) return true;
    return false;
}

// Ends a destroyed stream's device thread (its work is done).
void retireQueue(cudaStream_t stream) {
    ExecutorState& s = state();
    QueueRef q;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.queues.find(stream);
        if (it == s.queues.end()) return;
        q = it->second;
        s.queues.erase(it);
        q->stop = true;
        q->wake.notify_one();
    }
    q->worker.join();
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

bool streamThreadSleeps(cudaStream_t stream) {
    ExecutorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.queues.find(stream);
    return it != s.queues.end() && it->second->sleeping.load(std::memory_order_relaxed);
}

WorkInPlace::WorkInPlace(cudaStream_t stream) : stream_(stream), accepted_(true) {
    if (stream == nullptr) return;  // the null stream is never destroyed
    ExecutorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    accepted_ = takesWork(s, stream);
    if (accepted_) ++s.inPlace[stream];
}

WorkInPlace::~WorkInPlace() {
    if (stream_ == nullptr || !accepted_) return;
    ExecutorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.inPlace.find(stream_);
    if (--it->second == 0) {
        s.inPlace.erase(it);
        s.inPlaceDone.notify_all();
    }
}

bool defers(cudaStream_t stream) {
    const ExecMode mode = executorMode();
    return mode == ExecMode::Concurrent || (stream != nullptr && mode == ExecMode::Deferred);
}

cudaError_t enqueue(cudaStream_t stream, std::function<void()> work) {
    if (executorMode() == ExecMode::Concurrent)
        return issueConcurrent(stream, std::move(work)) ? cudaSuccess : cudaErrorInvalidResourceHandle;
    ExecutorState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!takesWork(s, stream)) return cudaErrorInvalidResourceHandle;
    s.items.push_back(Item{stream, std::move(work)});
    s.queued.fetch_add(1);
    return cudaSuccess;
}

void beforeImmediate(cudaStream_t stream) {
    if (stream == nullptr) {
        finishAll();
    } else if (executorMode() == ExecMode::Concurrent) {
        waitConcurrent(stream, false);
        waitConcurrent(nullptr, false);
    }
}

void finishAll() {
    runQueued(nullptr, true);
    waitConcurrent(nullptr, true);
}

void finishStream(cudaStream_t stream) {
    runQueued(stream, false);
    waitConcurrent(stream, false);
}

std::size_t queuedCount() { return state().queued.load(); }

cudaError_t submit(cudaStream_t stream, std::function<void()> work) {
    if (cudaError_t e = refusalOfWork()) return fail(e);
    // a stream no longer live is refused by either (invalid resource handle)
    const cudaError_t e = defers(stream) ? enqueue(stream, std::move(work)) : runInPlace(stream, work);
    return e == cudaSuccess ? e : fail(e);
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

// From the moment the destroy begins the stream takes no new work (work issued to it
// from then on is refused as to any stream that is not live); the destroy returns once
// the work issued to it before then is done, queued or running on the thread that
// issued it.
cudaError_t cudaStreamDestroy(cudaStream_t stream) {
    if (inheritedDevice()) return fail(cudaErrorInitializationError);
    ExecutorState& st = state();
    {
        std::lock_guard<std::mutex> lock(st.mutex);
        if (stream == nullptr || st.streams.erase(stream) == 0) return fail(cudaErrorInvalidResourceHandle);
    }
    finishStream(stream);
    {
        std::unique_lock<std::mutex> lock(st.mutex);
        if (st.inPlace.count(stream) != 0 && hasWaitHook()) {
            lock.unlock();
            reachWaitPoint(control::WaitPoint::DestroyWaits, stream);
            lock.lock();
        }
        st.inPlaceDone.wait(lock, [&] { return st.inPlace.count(stream) == 0; });
    }
    retireQueue(stream);
    delete stream;
    return cudaSuccess;
}

// Every wait reports a fault of the device (DeviceFaults.h), whichever work failed.
cudaError_t cudaStreamSynchronize(cudaStream_t stream) {
    if (inheritedDevice()) return fail(cudaErrorInitializationError);
    if (!isLiveStream(stream)) return fail(cudaErrorInvalidResourceHandle);
    if (cudaError_t e = useDevice()) return fail(e);
    if (stream == nullptr)
        finishAll();
    else
        finishStream(stream);
    return fail(deviceFault());
}

// "Not ready" is an answer, not a failure: it is not left pending.
cudaError_t cudaStreamQuery(cudaStream_t stream) {
    if (inheritedDevice()) return fail(cudaErrorInitializationError);
    if (!isLiveStream(stream)) return fail(cudaErrorInvalidResourceHandle);
    if (cudaError_t e = deviceFault()) return fail(e);
    return hasQueued(stream) || busyConcurrent(stream) ? cudaErrorNotReady : cudaSuccess;
}

cudaError_t cudaThreadSynchronize(void) {
    if (cudaError_t e = useDevice()) return fail(e);
    finishAll();
    return fail(deviceFault());
}

// Resets the device: queued work is finished and a fault of the device cleared; for the
// calling thread the pending error and configurations are dropped and the device may be
// chosen again. Allocations stay. A forked child cannot reset the device it inherited.
cudaError_t cudaThreadExit(void) {
    if (inheritedDevice()) return fail(cudaErrorInitializationError);
    finishAll();
    clearDeviceFault();
    ThreadState& state = threadState();
    state.pending = cudaSuccess;
    state.depth = 0;
    state.deviceUsed = false;
    return cudaSuccess;
}

}
