#include "cudalib/BufferPool.h"

#include "runtime/LibraryState.h"
#include "runtime/Types.h"

#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include <cuda_runtime.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace cudalib {

namespace {

// Element counts per type: the first seed buffer, the four further seeds, and the
// smallest request served (requests below it are raised to it); about 1 MiB.
constexpr int kFurtherSeed = 1 << 20;
constexpr int kSeedCount = 4;
constexpr int kScalarsPerThread = 32;

template <class T>
struct PoolSizes;
template <> struct PoolSizes<int> { static constexpr int firstSeed = 1 << 22, minimumRequest = 1 << 18; };
template <> struct PoolSizes<unsigned> { static constexpr int firstSeed = 1 << 22, minimumRequest = 1 << 18; };
template <> struct PoolSizes<float> { static constexpr int firstSeed = 1 << 22, minimumRequest = 1 << 18; };
template <> struct PoolSizes<double> { static constexpr int firstSeed = 1 << 23, minimumRequest = 1 << 17; };
template <> struct PoolSizes<vexa::Complex<float>> { static constexpr int firstSeed = 1 << 23, minimumRequest = 1 << 17; };
template <> struct PoolSizes<vexa::Complex<double>> { static constexpr int firstSeed = 1 << 24, minimumRequest = 1 << 16; };

template <class T>
using Handle = ManagedMemory<T, CudaAllocator>;
template <class T>
using Handles = std::vector<Handle<T>>;

// The pools of one element type, keyed by kernel thread id. An entry is emptied by the
// thread's buffer release and removed when the thread ends or the library shuts down.
template <class T>
struct TypePools {
    std::map<int, Handles<T>> buffers;
    std::map<int, Handle<T>> scalarArrays;
    std::map<int, Handles<T>> scalarViews;
};

// One mutex guards the maps of every type.
boost::mutex poolMutex;
TypePools<int> intPools;
TypePools<unsigned> unsignedPools;
TypePools<float> floatPools;
TypePools<double> doublePools;
TypePools<vexa::Complex<float>> complexFloatPools;
TypePools<vexa::Complex<double>> complexDoublePools;

template <class T> TypePools<T>& pools();
template <> TypePools<int>& pools() { return intPools; }
template <> TypePools<unsigned>& pools() { return unsignedPools; }
template <> TypePools<float>& pools() { return floatPools; }
template <> TypePools<double>& pools() { return doublePools; }
template <> TypePools<vexa::Complex<float>>& pools() { return complexFloatPools; }
template <> TypePools<vexa::Complex<double>>& pools() { return complexDoublePools; }

// Calls f(T{}) for each of the six pooled types, in the order of the release.
template <class F>
void forEachPoolType(F&& f) {
    f(int{});
    f(unsigned{});
    f(float{});
    f(double{});
    f(vexa::Complex<float>{});
    f(vexa::Complex<double>{});
}

// Idle: the pool's own handle is the only one.
template <class T>
bool isIdle(const Handle<T>& h) {
    return h.useCount() == 1;
}

// Removes the idle handles (their storage goes with them); returns how many.
template <class T>
std::size_t removeIdle(Handles<T>& handles) {
    const auto firstRemoved =
        std::stable_partition(handles.begin(), handles.end(), [](const Handle<T>& h) { return !isIdle(h); });
    const std::size_t removed = static_cast<std::size_t>(handles.end() - firstRemoved);
    handles.erase(firstRemoved, handles.end());
    return removed;
}

// The smallest idle buffer of at least n elements, the first of equal ones; null if none.
template <class T>
const Handle<T>* bestFit(const Handles<T>& buffers, std::uint64_t n) {
    const Handle<T>* best = nullptr;
    for (const Handle<T>& b : buffers)
        if (isIdle(b) && b.count() >= n && (best == nullptr || b.count() < best->count())) best = &b;
    return best;
}

// The first seed, then the four further ones. A failure leaves the seeds made so far.
template <class T>
void seed(Handles<T>& buffers) {
    buffers.push_back(Handle<T>(PoolSizes<T>::firstSeed));
    for (int i = 0; i < kSeedCount; ++i) buffers.push_back(Handle<T>(kFurtherSeed));
}

// The lowest element of the scalar array that no view refers to; -1 when all are taken.
template <class T>
int freeScalarSlot(const Handles<T>& views, const Handle<T>& array) {
    std::vector<bool> taken(array.rows(), false);
    for (const Handle<T>& v : views) {
        const std::ptrdiff_t slot = v.data() - array.data();
        if (slot >= 0 && slot < static_cast<std::ptrdiff_t>(taken.size())) taken[static_cast<std::size_t>(slot)] = true;
    }
    const auto it = std::find(taken.begin(), taken.end(), false);
    return it == taken.end() ? -1 : static_cast<int>(it - taken.begin());
}

// Drops the idle buffers of thread `id`; with `forget`, also the entry once it is empty.
// Called with poolMutex held.
template <class T>
void freeIdleBuffers(int id, bool forget) {
    auto& buffers = pools<T>().buffers;
    const auto entry = buffers.find(id);
    if (entry == buffers.end()) return;
    removeIdle(entry->second);
    if (forget && entry->second.empty()) buffers.erase(entry);
}

// Drops the idle scalars of thread `id`, and its scalar array when none is held; with
// `forget`, also the entries once they are empty. Called with poolMutex held.
template <class T>
void freeIdleScalars(int id, bool forget) {
    auto& views = pools<T>().scalarViews;
    const auto entry = views.find(id);
    if (entry == views.end()) return;
    removeIdle(entry->second);
    if (!entry->second.empty()) return;
    auto& arrays = pools<T>().scalarArrays;
    const auto array = arrays.find(id);
    if (array != arrays.end() && array->second.data() != nullptr) array->second = Handle<T>();
    if (forget) {
        views.erase(entry);
        if (array != arrays.end()) arrays.erase(array);
    }
}

// Everything idle of thread `id`, every type: buffers first, then scalars.
void freeIdleOfThread(int id, bool forget) {
    forEachPoolType([&](auto tag) {
        boost::mutex::scoped_lock lock(poolMutex);
        freeIdleBuffers<decltype(tag)>(id, forget);
    });
    forEachPoolType([&](auto tag) {
        boost::mutex::scoped_lock lock(poolMutex);
        freeIdleScalars<decltype(tag)>(id, forget);
    });
}

// Whether the kernel thread `id` still runs in this process.
bool threadExists(int id) {
    return syscall(SYS_tgkill, static_cast<long>(getpid()), static_cast<long>(id), 0L) == 0 || errno != ESRCH;
}

// Drops the idle buffers of type T that belong to threads which no longer exist.
// Called with poolMutex held.
template <class T>
std::size_t freeIdleOfEndedThreads(int self) {
    std::size_t removed = 0;
    auto& buffers = pools<T>().buffers;
    for (auto entry = buffers.begin(); entry != buffers.end();) {
        if (entry->first != self && !threadExists(entry->first)) {
            removed += removeIdle(entry->second);
            if (entry->second.empty()) {
                entry = buffers.erase(entry);
                continue;
            }
        }
        ++entry;
    }
    return removed;
}

// Releases the pools of the thread it belongs to when that thread ends: one per thread,
// made by the thread's first acquire.
class ThreadPoolsRelease {
public:
    ThreadPoolsRelease() : id_(vexa::currentThreadId()) {}
    ~ThreadPoolsRelease() {
        try {
            freeIdleOfThread(id_, true);
        } catch (...) {
        }
    }
    ThreadPoolsRelease(const ThreadPoolsRelease&) = delete;
    ThreadPoolsRelease& operator=(const ThreadPoolsRelease&) = delete;

private:
    const int id_;
};

void releaseWhenThreadEnds() {
    // The runtime's own state of this thread is made first, so that it is destroyed after
    // the release, which frees device memory through it.
    cudaPeekAtLastError();
    static thread_local ThreadPoolsRelease release;
    (void)release;
}

}  // namespace

template <class T>
typename DeviceBufferPool<T>::Buffer DeviceBufferPool<T>::acquire(int n) {
    if (n < 0) throw std::runtime_error("Memory Pool: bad request");
    if (n == 0) return Buffer();
    n = std::max(n, PoolSizes<T>::minimumRequest);
    releaseWhenThreadEnds();

    boost::mutex::scoped_lock lock(poolMutex);
    const int id = vexa::currentThreadId();
    Handles<T>& buffers = pools<T>().buffers[id];
    if (buffers.empty()) seed(buffers);
    if (const Handle<T>* best = bestFit(buffers, static_cast<std::uint64_t>(n))) return *best;
    for (;;) {
        try {
            buffers.push_back(Buffer(n));
            return buffers.back();
        } catch (const CudaMemoryException&) {
            // Handled here: the failed allocation must not be reported again by the
            // call's closing check once the retry succeeds.
            cudaGetLastError();
            // The thread's own idle buffers, and those that ended threads left behind.
            if (removeIdle(buffers) + freeIdleOfEndedThreads<T>(id) == 0) throw;
        }
    }
}

template <class T>
typename DeviceBufferPool<T>::Buffer DeviceBufferPool<T>::acquireMinimum() {
    return acquire(PoolSizes<T>::minimumRequest);
}

template <class T>
typename DeviceScalarPool<T>::Scalar DeviceScalarPool<T>::acquire() {
    releaseWhenThreadEnds();
    boost::mutex::scoped_lock lock(poolMutex);
    const int id = vexa::currentThreadId();
    Handles<T>& views = pools<T>().scalarViews[id];
    Handle<T>& array = pools<T>().scalarArrays[id];
    if (views.empty()) array.reallocate(dim3(kScalarsPerThread, 1, 1), false);
    for (const Handle<T>& v : views)
        if (isIdle(v)) return v;
    // A new view on an element no other view refers to.
    const int slot = freeScalarSlot(views, array);
    if (slot < 0) throw std::runtime_error("MemoryPool: empty");
    Scalar view;
    view.assign(dim3(1, 1, 1), array.data() + slot, true);
    views.push_back(view);
    return view;
}

void freeThreadBuffers() {
    freeIdleOfThread(vexa::currentThreadId(), false);
}

void freeAllThreadBuffers() {
    std::set<int> ids;
    {
        boost::mutex::scoped_lock lock(poolMutex);
        forEachPoolType([&](auto tag) {
            const TypePools<decltype(tag)>& typePools = pools<decltype(tag)>();
            for (const auto& entry : typePools.buffers) ids.insert(entry.first);
            for (const auto& entry : typePools.scalarViews) ids.insert(entry.first);
        });
    }
    for (int id : ids) freeIdleOfThread(id, true);
}

#define VEXA_INSTANTIATE(T)            \
    template class DeviceBufferPool<T>; \
    template class DeviceScalarPool<T>;
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
#undef VEXA_INSTANTIATE
template class DeviceBufferPool<int>;

}  // namespace cudalib
