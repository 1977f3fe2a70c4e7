// What a binding moves between the caller's array and its copy, as a word of flags.
#ifndef VEXA_CUDALIB_TRANSFERMODE_H
#define VEXA_CUDALIB_TRANSFERMODE_H

namespace cudalib {

using TransferMode = int;

// Nothing allocated, nothing moved (also forced for an empty array).
constexpr TransferMode NoTransfer = 0;
// Allocated, nothing moved: a device workspace with no host counterpart.
constexpr TransferMode DeviceWorkspace = 1;
// Moved to the copy when the binding is created.
constexpr TransferMode CopyOnCreate = 2;
// Moved back to the caller's array when the binding is finished.
constexpr TransferMode CopyBackOnDestroy = 4;
constexpr TransferMode CopyBoth = CopyOnCreate | CopyBackOnDestroy;

inline bool copiesOnCreate(TransferMode mode) { return (mode & CopyOnCreate) != 0; }
inline bool copiesBack(TransferMode mode) { return (mode & CopyBackOnDestroy) != 0; }

}  // namespace cudalib

#endif
