#include "KernelRegistry.h"

#include "ForkedChild.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace gpusim {
namespace {

struct Binding {
    const KernelEntry* entry;
    void** handle;
    std::atomic<long> launches{0};
};

struct Registry {
    std::shared_mutex mutex;
    std::unordered_map<const void*, std::unique_ptr<Binding>> bindings;
    std::map<std::string, long> retiredCounts;  // launches of kernels since unregistered
};

Registry& registry() {
    static Registry* r = new Registry;  // units unregister from destructors at exit
    return *r;
}

}  // namespace

const KernelEntry* findKernel(const void* key) {
    Registry& r = registry();
    std::shared_lock<std::shared_mutex> lock(r.mutex);
    auto it = r.bindings.find(key);
    return it == r.bindings.end() ? nullptr : it->second->entry;
}

void countLaunch(const void* key) {
    Registry& r = registry();
    std::shared_lock<std::shared_mutex> lock(r.mutex);
    auto it = r.bindings.find(key);
    if (it != r.bindings.end()) it->second->launches.fetch_add(1, std::memory_order_relaxed);
}

std::map<std::string, long> launchCounts() {
    Registry& r = registry();
    std::shared_lock<std::shared_mutex> lock(r.mutex);
    std::map<std::string, long> counts = r.retiredCounts;
    for (const auto& [key, binding] : r.bindings)
        if (long n = binding->launches.load()) counts[binding->entry->deviceName] += n;
    return counts;
}

void resetLaunchCounts() {
    Registry& r = registry();
    std::unique_lock<std::shared_mutex> lock(r.mutex);
    r.retiredCounts.clear();
    for (auto& [key, binding] : r.bindings) binding->launches = 0;
}

}  // namespace gpusim

using namespace gpusim;

extern "C" {

// The handle is a one-slot array holding the image. A child forked after the device was
// in use launches nothing (ForkedChild.h): there registration and removal leave the
// bindings alone and take no lock that a thread of the parent may have held at the fork,
// so a child that loads or unloads code, or exits, cannot block here.
void** __cudaRegisterFatBinary(void* fatCubin) {
    void** handle = new void*[1];
    handle[0] = fatCubin;
    return handle;
}

void __cudaUnregisterFatBinary(void** fatCubinHandle) {
    if (!fatCubinHandle) return;
    if (!inheritedDevice()) {
        Registry& r = registry();
        std::unique_lock<std::shared_mutex> lock(r.mutex);
        for (auto it = r.bindings.begin(); it != r.bindings.end();) {
            if (it->second->handle == fatCubinHandle) {
                if (long n = it->second->launches.load()) r.retiredCounts[it->second->entry->deviceName] += n;
                it = r.bindings.erase(it);
            } else {
                ++it;
            }
        }
    }
    delete[] fatCubinHandle;
}

// Binds hostFun to the image's kernel whose device name is deviceFun; a name the image
// does not hold binds nothing, so launches by that key are refused.
void __cudaRegisterFunction(void** fatCubinHandle, const char* hostFun, char* deviceFun, const char*, int,
                            uint3*, uint3*, dim3*, dim3*, int*) {
    if (!fatCubinHandle || !fatCubinHandle[0] || !deviceFun || inheritedDevice()) return;
    const auto* image = static_cast<const KernelImage*>(fatCubinHandle[0]);
    for (std::size_t i = 0; i < image->count; ++i) {
        const KernelEntry& entry = image->kernels[i];
        if (entry.deviceName && std::strcmp(entry.deviceName, deviceFun) == 0) {
            auto binding = std::make_unique<Binding>();
            binding->entry = &entry;
            binding->handle = fatCubinHandle;
            Registry& r = registry();
            std::unique_lock<std::shared_mutex> lock(r.mutex);
            r.bindings[hostFun] = std::move(binding);
            return;
        }
    }
}

}
