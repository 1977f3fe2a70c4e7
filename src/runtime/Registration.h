// Registration of calling threads: vexaInitialize registers the calling thread, and
// vexaShutdown or the end of the thread unregisters it. The last vexaShutdown, when no
// registered thread remains, shuts the library down; a thread's end shuts nothing down.
#ifndef VEXA_RUNTIME_REGISTRATION_H
#define VEXA_RUNTIME_REGISTRATION_H

namespace vexa {

// Adds the calling thread to the registered threads; the thread leaves them again when
// it ends. Call with initMutex held. Throws std::runtime_error when the thread cannot be
// identified (it is not registered then).
void registerThread();

// Removes the calling thread from the registered threads. Call with initMutex held.
void unregisterThread() noexcept;

}  // namespace vexa

#endif
