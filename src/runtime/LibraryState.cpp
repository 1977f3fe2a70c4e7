// The process-wide state of the library.
#include "runtime/LibraryState.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace vexa {
namespace {

std::atomic<bool> initializedFlag{false};
std::atomic<int> capabilityCodeValue{-1};
std::atomic<bool> doublePrecisionFlag{false};

// The hooks, one slot each, in the order host entry, host exit, device entry, device exit.
struct Hooks {
    ApiHook hostEntry;
    ApiHook hostExit;
    ApiHook deviceEntry;
    ApiHook deviceExit;
};

// Built on the first call, so a hook can be set even while other files' static objects are still
// being constructed. Only that construction is thread-safe: the slots have no lock, so setting or
// clearing one must not overlap its invocation.
Hooks& hooks() {
    static Hooks instance;
    return instance;
}

// Calling an empty boost::function throws, which the entry frame would map to a failed call. What
// the hook itself throws passes through to the caller.
void invoke(const ApiHook& hook) {
    if (hook) hook();
}

}  // namespace

bool libraryInitialized() { return initializedFlag.load(std::memory_order_relaxed); }
void setLibraryInitialized(bool initialized) { initializedFlag.store(initialized, std::memory_order_relaxed); }

int capabilityCode() { return capabilityCodeValue.load(std::memory_order_relaxed); }
bool doublePrecisionSupported() { return doublePrecisionFlag.load(std::memory_order_relaxed); }
void recordDeviceCapability(int code, bool doublePrecision) {
    capabilityCodeValue.store(code, std::memory_order_relaxed);
    doublePrecisionFlag.store(doublePrecision, std::memory_order_relaxed);
}

// Not recursive: code that already holds it must not lock it again.
boost::mutex& initMutex() {
    static boost::mutex mutex;
    return mutex;
}

// A set, so a thread that registers twice has one entry and a single erase removes it.
std::set<int>& registeredThreads() {
    static std::set<int> threads;
    return threads;
}

// The kernel may reuse an id once its thread has ended, so a stale entry could pass for a new
// thread.
int currentThreadId() {
    const long id = syscall(SYS_gettid);
    if (id == -1) throw std::runtime_error("Failed to get thread id");
    return static_cast<int>(id);
}

bool hasHostEntryHook() { return !hooks().hostEntry.empty(); }
bool hasHostExitHook() { return !hooks().hostExit.empty(); }
bool hasDeviceEntryHook() { return !hooks().deviceEntry.empty(); }
bool hasDeviceExitHook() { return !hooks().deviceExit.empty(); }

// The slot keeps its own copy of the callable; whatever that refers to must outlive it. Setting an
// empty hook amounts to clearing.
void setHostEntryHook(const ApiHook& hook) { hooks().hostEntry = hook; }
void setHostExitHook(const ApiHook& hook) { hooks().hostExit = hook; }
void setDeviceEntryHook(const ApiHook& hook) { hooks().deviceEntry = hook; }
void setDeviceExitHook(const ApiHook& hook) { hooks().deviceExit = hook; }

void clearHostEntryHook() { hooks().hostEntry.clear(); }
void clearHostExitHook() { hooks().hostExit.clear(); }
void clearDeviceEntryHook() { hooks().deviceEntry.clear(); }
void clearDeviceExitHook() { hooks().deviceExit.clear(); }

void clearApiHooks() {
    clearHostEntryHook();
    clearHostExitHook();
    clearDeviceEntryHook();
    clearDeviceExitHook();
}

// A successful host call that goes through its device form runs host entry, device entry, device
// exit, host exit.
void invokeHostEntryHook() { invoke(hooks().hostEntry); }
void invokeHostExitHook() { invoke(hooks().hostExit); }
void invokeDeviceEntryHook() { invoke(hooks().deviceEntry); }
void invokeDeviceExitHook() { invoke(hooks().deviceExit); }

}  // namespace vexa
