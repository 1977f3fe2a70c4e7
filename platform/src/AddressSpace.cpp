#include "AddressSpace.h"

#include "ControlState.h"
#include "Devices.h"
#include "internal.h"

#include <sys/mman.h>
#include <unistd.h>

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
};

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
        if (offset <= it->second.size && bytes <= it->second.size - offset) return Region::Device;
        return Region::BadDevice;
    }

    cudaError_t allocate(void** out, std::size_t bytes, int device) {
        if (base_ == 0) return cudaErrorMemoryAllocation;
        std::size_t committed = roundUp(bytes);
        if (committed < bytes) return cudaErrorMemoryAllocation;  // wrapped
        std::size_t span = committed + page_;
        std::unique_lock<std::shared_mutex> lock(mutex_);
        std::size_t used = devices().used[device];
        if (bytes > memoryBudget(device) || used > memoryBudget(device) - bytes) return cudaErrorMemoryAllocation;
        std::uintptr_t at;
        if (!findGap(span, at)) return cudaErrorMemoryAllocation;
        if (committed > 0) {
            void* p = mmap(reinterpret_cast<void*>(at), committed, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
            if (p == MAP_FAILED) return cudaErrorMemoryAllocation;
            if (controls().poison) std::memset(p, 0xFF, bytes);
        }
        live_[at] = Allocation{bytes, span, device};
        cursor_ = at + span;
        devices().used[device] = used + bytes;
        *out = reinterpret_cast<void*>(at);
        return cudaSuccess;
    }

    cudaError_t free(std::uintptr_t p) {
        std::unique_lock<std::shared_mutex> lock(mutex_);
        auto it = live_.find(p);
        if (it == live_.end()) return cudaErrorInvalidDevicePointer;
        Allocation a = it->second;
        live_.erase(it);
        if (a.span > page_)
            mmap(reinterpret_cast<void*>(p), a.span - page_, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
        devices().used[a.device] -= a.size;
        ControlState& c = controls();
        c.liveAllocations.fetch_sub(1);
        c.liveBytes.fetch_sub(static_cast<long long>(a.size));
        return cudaSuccess;
    }

private:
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
    std::map<std::uintptr_t, Allocation> live_;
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

bool isDeviceRange(const void* ptr, std::size_t bytes) { return classify(ptr, bytes) == Region::Device; }

bool isDeviceAddress(const void* ptr) { return space().inRange(reinterpret_cast<std::uintptr_t>(ptr)); }

}  // namespace gpusim
