// Page-locked host memory: ordinary host memory with a registry of its own.
#include "ControlState.h"
#include "Devices.h"
#include "Executor.h"
#include "ForkedChild.h"
#include "ThreadState.h"
#include "internal.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <cstdint>
#include <map>

using namespace gpusim;

namespace {

struct PinnedRegistry {
    std::mutex mutex;
    std::map<std::uintptr_t, std::size_t> live;  // start and size of each allocation
};

PinnedRegistry& pinned() {
    static PinnedRegistry* r = new PinnedRegistry;  // outlives every user at exit
    return *r;
}

constexpr std::size_t kPage = 4096;

}  // namespace

namespace gpusim {

bool isPageLocked(const void* ptr, std::size_t bytes) {
    const auto p = reinterpret_cast<std::uintptr_t>(ptr);
    PinnedRegistry& r = pinned();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.live.upper_bound(p);
    if (it == r.live.begin()) return false;
    --it;
    return p - it->first <= it->second && bytes <= it->second - (p - it->first);
}

}  // namespace gpusim

extern "C" {

// 0 bytes gives a distinct pointer that can be freed.
cudaError_t cudaMallocHost(void** ptr, size_t size) {
    if (!ptr) return fail(cudaErrorInvalidValue);
    if (cudaError_t e = useDevice()) return fail(e);
    cudaError_t injected;
    if (controls().hostAllocation.take(injected)) return fail(injected);
    std::size_t rounded = (size + kPage - 1) / kPage * kPage;
    if (rounded < size) return fail(cudaErrorMemoryAllocation);
    void* p = std::aligned_alloc(kPage, rounded == 0 ? kPage : rounded);
    if (!p) return fail(cudaErrorMemoryAllocation);
    if (controls().poison) std::memset(p, 0xFF, size);
    {
        PinnedRegistry& r = pinned();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.live.emplace(reinterpret_cast<std::uintptr_t>(p), size);
    }
    controls().liveHostAllocations.fetch_add(1);
    *ptr = p;
    return cudaSuccess;
}

// Freeing waits for all queued work first (it may still read or write the buffer).
cudaError_t cudaFreeHost(void* ptr) {
    if (inheritedDevice()) return fail(cudaErrorInitializationError);
    finishAll();
    if (ptr == nullptr) return cudaSuccess;
    {
        PinnedRegistry& r = pinned();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.live.erase(reinterpret_cast<std::uintptr_t>(ptr)) == 0) return fail(cudaErrorInvalidValue);
    }
    std::free(ptr);
    controls().liveHostAllocations.fetch_sub(1);
    return cudaSuccess;
}

}
