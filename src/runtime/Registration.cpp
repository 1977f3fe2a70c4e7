#include "runtime/Registration.h"

#include "runtime/LibraryState.h"

#include <boost/thread/lock_guard.hpp>
#include <unistd.h>

namespace vexa {
namespace {

// Unregisters the thread it belongs to when that thread ends, so that a thread that
// ended without vexaShutdown does not keep the library running, and a fault of the
// device unrecoverable, for the rest of the process. One per thread, made by its first
// registration. In a child forked from the process, the one the forking thread brought
// along does nothing: it belongs to a thread of the parent, and the child must not take
// a lock that another thread of the parent may have held at the fork.
class UnregisterAtThreadEnd {
public:
    explicit UnregisterAtThreadEnd(int id) : id_(id), process_(getpid()) {}
    ~UnregisterAtThreadEnd() {
        if (getpid() != process_) return;
        try {
            boost::lock_guard<boost::mutex> lock(initMutex());
            registeredThreads().erase(id_);
        } catch (...) {
        }
    }
    UnregisterAtThreadEnd(const UnregisterAtThreadEnd&) = delete;
    UnregisterAtThreadEnd& operator=(const UnregisterAtThreadEnd&) = delete;

private:
    const int id_;
    const pid_t process_;
};

}  // namespace

void registerThread() {
    const int id = currentThreadId();
    static thread_local UnregisterAtThreadEnd unregister(id);
    (void)unregister;
    registeredThreads().insert(id);
}

void unregisterThread() noexcept {
    // A thread whose id cannot be obtained cannot have been registered either.
    try {
        registeredThreads().erase(currentThreadId());
    } catch (...) {
    }
}

}  // namespace vexa
