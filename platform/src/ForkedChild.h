// A process forked from one that had used the device inherits the device's memory and
// queues but none of the threads that run its work. As a GPU runtime refuses a context
// inherited across fork, the runtime refuses such a child the device: every call that
// needs it fails at once with an initialisation error, before it takes any lock that
// another thread of the parent may have held at the fork.
#ifndef GPUSIM_FORKED_CHILD_H
#define GPUSIM_FORKED_CHILD_H

namespace gpusim {

// Notes that the process uses the device: a child forked from now on is refused it.
void noteDeviceInUse() noexcept;

// True in a child forked after the device was in use (and in its own children).
bool inheritedDevice() noexcept;

}  // namespace gpusim

#endif
