#include "ForkedChild.h"

#include <pthread.h>

#include <atomic>

namespace gpusim {
namespace {

std::atomic<bool> inUse{false}, inherited{false};

// Runs in the child right after the fork, on its only thread: sets a flag and nothing
// else (no lock, no allocation).
void onForkChild() {
    if (inUse.load(std::memory_order_relaxed)) inherited.store(true, std::memory_order_relaxed);
}

[[maybe_unused]] const bool handlerInstalled = pthread_atfork(nullptr, nullptr, onForkChild) == 0;

}  // namespace

void noteDeviceInUse() noexcept {
    if (!inUse.load(std::memory_order_relaxed)) inUse.store(true, std::memory_order_relaxed);
}

bool inheritedDevice() noexcept { return inherited.load(std::memory_order_relaxed); }

}  // namespace gpusim
