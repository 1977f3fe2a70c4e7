// Process-wide state of the library: the initialised flag, the compute capability and
// double-precision flag recorded at start-up, the initialisation mutex, the set of
// registered thread ids, and the four entry and exit hooks.
//
// The flags are written under the initialisation mutex and read by every entry point
// without it; they are atomics (relaxed), so reading them is race-free.
#ifndef VEXA_RUNTIME_LIBRARYSTATE_H
#define VEXA_RUNTIME_LIBRARYSTATE_H

#include <boost/function.hpp>
#include <boost/thread/mutex.hpp>

#include <set>

namespace vexa {

// ---- Flags ---------------------------------------------------------------------

bool libraryInitialized();
void setLibraryInitialized(bool initialized);

// 10 * major + minor of the device current at the last successful start-up; -1 before
// the first one. Never reset.
int capabilityCode();
// Whether that device runs double precision (capability code above 12). Never reset.
bool doublePrecisionSupported();
// Records both values of the device current at start-up.
void recordDeviceCapability(int code, bool doublePrecision);

// ---- Initialisation mutex and registered threads -------------------------------

// Guards start-up, shut-down, buffer release and the registered threads. Lock order:
// this mutex before the pool mutex.
boost::mutex& initMutex();
// Kernel thread ids of the threads that called vexaInitialize and have neither shut
// down nor ended (guarded by initMutex; see Registration.h).
std::set<int>& registeredThreads();

// The calling thread's kernel thread id (gettid); throws std::runtime_error("Failed to
// get thread id") when the system cannot give it.
int currentThreadId();

// ---- Entry and exit hooks ------------------------------------------------------

using ApiHook = boost::function<void()>;

bool hasHostEntryHook();
bool hasHostExitHook();
bool hasDeviceEntryHook();
bool hasDeviceExitHook();

void setHostEntryHook(const ApiHook& hook);
void setHostExitHook(const ApiHook& hook);
void setDeviceEntryHook(const ApiHook& hook);
void setDeviceExitHook(const ApiHook& hook);

void clearHostEntryHook();
void clearHostExitHook();
void clearDeviceEntryHook();
void clearDeviceExitHook();
// Clears host entry, host exit, device entry and device exit, in that order.
void clearApiHooks();

// Each runs its hook when it holds a callable and does nothing when it is empty.
void invokeHostEntryHook();
void invokeHostExitHook();
void invokeDeviceEntryHook();
void invokeDeviceExitHook();

}  // namespace vexa

#endif
