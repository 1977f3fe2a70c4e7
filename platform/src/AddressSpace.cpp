#include "AddressSpace.h"

#include "ControlState.h"
#include "Devices.h"
#include "internal.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace gpusim {
namespace {

struct Allocation {
    std::size_t size;    // bytes asked for
    std::size_t span;    // address space taken: committed pages and the guard gap
    int device;
    bool cached;         // freed, pages kept for reuse: not a live allocation
    unsigned long long freedAt = 0;  // order of freeing, for a cached one
};

// Freed pages kept for reuse, in bytes over all sizes; beyond it those freed longest ago
// are released (the ones just freed are the likeliest to be asked for again).
constexpr std::size_t kCacheLimit = std::size_t(1) << 30;
// A cached range serves a request of at least this fraction of its size (in quarters).
constexpr std::size_t kReuseQuarters = 3;

class AddressSpace {
public:
    AddressSpace() {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // As large as the system grants; device memory never comes near it.
        for (std::size_t size = std::size_t(1) << 40; size >= (std::size_t(1) << 32); size /= 2) {
            void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p != MAP_FAILED) {
                base_ = reinterpret_cast<std::uintptr_t>(p);
                limit_ = base_ + size;
                cursor_ = base_ + page_;  // a guard gap before the first allocation too
                break;
            }
        }
    }

    bool inRange(std::uintptr_t p) const { return p >= base_ && p < limit_; }

    Region classify(std::uintptr_t p, std::size_t bytes) const {
        if (!inRange(p)) return Region::Host;
        std::shared_lock<std::shared_mutex> lock(mutex_);
        auto it = live_.upper_bound(p);
        if (it == live_.begin()) return Region::BadDevice;
        --it;
        std::size_t offset = p - it->first;
        if (!it->second.cached && offset <= it->second.size && bytes <= it->second.size - offset)
            return Region::Device;
        return Region::BadDevice;
    }

    cudaError_t allocate(void** out, std::size_t bytes, int device) {
        if (base_ == 0) return cudaErrorMemoryAllocation;
        std::size_t committed = roundUp(bytes);
        if (committed < bytes) return cudaErrorMemoryAllocation;  // wrapped
        std::unique_lock<std::shared_mutex> lock(mutex_);
        std::size_t used = devices().used[device];
        if (bytes > memoryBudget(device) || used > memoryBudget(device) - bytes) return cudaErrorMemoryAllocation;
        std::uintptr_t at;
        if (takeCached(committed, at)) {
            Allocation& a = live_[at];
            a.size = bytes;
            a.device = device;
            a.cached = false;
            if (controls().poison && bytes > 0) std::memset(reinterpret_cast<void*>(at), 0xFF, bytes);
        } else {
            const std::size_t span = committed + page_;
            if (!findGap(span, at)) return cudaErrorMemoryAllocation;
            if (committed > 0) {
                void* p = mmap(reinterpret_cast<void*>(at), committed, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
                if (p == MAP_FAILED) return cudaErrorMemoryAllocation;
                if (controls().poison) std::memset(p, 0xFF, bytes);
            }
            live_[at] = Allocation{bytes, span, device, false};
            cursor_ = at + span;
        }
        devices().used[device] = used + bytes;
        *out = reinterpret_cast<void*>(at);
        return cudaSuccess;
    }

    // Outside strict mode the pages of a freed allocation stay committed for the next
    // allocation of about its size (new pages cost a fault each on first touch, and
    // releasing them a flush of the address translation); the registry no longer counts
    // it live either way, so stale pointers into it are still refused.
    cudaError_t free(std::uintptr_t p) {
        std::unique_lock<std::shared_mutex> lock(mutex_);
        auto it = live_.find(p);
        if (it == live_.end() || it->second.cached) return cudaErrorInvalidDevicePointer;
        Allocation& a = it->second;
        devices().used[a.device] -= a.size;
        ControlState& c = controls();
        c.liveAllocations.fetch_sub(1);
        c.liveBytes.fetch_sub(static_cast<long long>(a.size));
        const std::size_t committed = a.span - page_;
        if (strict_ || committed == 0 || committed > kCacheLimit) {
            release(it);
            return cudaSuccess;
        }
        a.cached = true;
        a.freedAt = ++frees_;
        cache_.emplace(committed, p);
        cachedBytes_ += committed;
        while (cachedBytes_ > kCacheLimit) {
            auto oldest = std::min_element(cache_.begin(), cache_.end(), [&](const auto& x, const auto& y) {
                return live_.at(x.second).freedAt < live_.at(y.second).freedAt;
            });
            cachedBytes_ -= oldest->first;
            auto entry = live_.find(oldest->second);
            cache_.erase(oldest);
            release(entry);
        }
        return cudaSuccess;
    }

    // Strict mode: freed pages are made inaccessible at once, so a kernel that touches
    // freed memory faults; turning it on releases what is cached.
    void setStrict(bool on) {
        std::unique_lock<std::shared_mutex> lock(mutex_);
        strict_ = on;
        if (!on) return;
        for (const auto& entry : cache_) release(live_.find(entry.second));
        cache_.clear();
        cachedBytes_ = 0;
    }

private:
    // A cached range for `committed` bytes: the smallest at least as large, if it is not
    // much larger. Leaves it in the registry (not yet live).
    bool takeCached(std::size_t committed, std::uintptr_t& at) {
        auto it = cache_.lower_bound(committed);
        if (it == cache_.end() || committed < it->first / 4 * kReuseQuarters) return false;
        at = it->second;
        cachedBytes_ -= it->first;
        cache_.erase(it);
        return true;
    }

    // Returns the pages to the system and the address range to the free space.
    void release(std::map<std::uintptr_t, Allocation>::iterator it) {
        if (it->second.span > page_)
            mmap(reinterpret_cast<void*>(it->first), it->second.span - page_, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
        live_.erase(it);
    }

    std::size_t roundUp(std::size_t bytes) const { return (bytes + page_ - 1) / page_ * page_; }

    // Next fit from the cursor, wrapping once: freed addresses are reused as late as
    // possible, so a stale pointer keeps pointing at unused space for long.
    bool findGap(std::size_t span, std::uintptr_t& at) const {
        std::uintptr_t pos = cursor_;
        bool wrapped = false;
        for (;;) {
            if (wrapped && pos >= cursor_) return false;
            auto next = live_.lower_bound(pos);
            if (next != live_.begin()) {
                auto prev = std::prev(next);
                std::uintptr_t prevEnd = prev->first + prev->second.span;
                if (prevEnd > pos) {
                    pos = prevEnd;
                    continue;
                }
            }
            std::uintptr_t end = next == live_.end() ? limit_ : next->first;
            if (end >= pos && end - pos >= span) {
                at = pos;
                return true;
            }
            if (next == live_.end()) {
                if (wrapped) return false;
                wrapped = true;
                pos = base_ + page_;
            } else {
                pos = next->first + next->second.span;
            }
        }
    }

    std::size_t page_ = 4096;
    std::uintptr_t base_ = 0, limit_ = 0, cursor_ = 0;
    mutable std::shared_mutex mutex_;
    std::map<std::uintptr_t, Allocation> live_;       // live and cached allocations by address
    std::multimap<std::size_t, std::uintptr_t> cache_;  // cached ones by committed bytes
    std::size_t cachedBytes_ = 0;
    unsigned long long frees_ = 0;
    bool strict_ = false;
};

AddressSpace& space() {
    static AddressSpace* s = new AddressSpace;  // outlives every user at exit
    return *s;
}

}  // namespace

Region classify(const void* ptr, std::size_t bytes) {
    return space().classify(reinterpret_cast<std::uintptr_t>(ptr), bytes);
}

cudaError_t allocateDevice(void** ptr, std::size_t bytes, int device) {
    cudaError_t e = space().allocate(ptr, bytes, device);
    if (e == cudaSuccess) {
        ControlState& c = controls();
        c.allocations.fetch_add(1);
        c.liveAllocations.fetch_add(1);
        c.liveBytes.fetch_add(static_cast<long long>(bytes));
    }
    return e;
}

cudaError_t freeDevice(void* ptr) { return space().free(reinterpret_cast<std::uintptr_t>(ptr)); }

void setStrictMemory(bool on) { space().setStrict(on); }

bool isDeviceRange(const void* ptr, std::size_t bytes) { return classify(ptr, bytes) == Region::Device; }

bool isDeviceAddress(const void* ptr) { return space().inRange(reinterpret_cast<std::uintptr_t>(ptr)); }

}  // namespace gpusim
