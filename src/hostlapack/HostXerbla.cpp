// The handler the host BLAS and LAPACK call for an illegal argument. The host library's
// own prints a message; this one only records the argument's position for the calling
// thread, so the library never prints. Routines with an info argument also return the
// position through info; the wrappers of routines without one read the record
// (hostcall::IllegalArgumentWatch).
#include "hostlapack/FortranPrototypes.h"
#include "hostlapack/HostCallSupport.h"

namespace {
thread_local int illegalArgument = 0;
}

namespace vexa {
namespace fortran {

extern "C" void xerbla_(const char* /*name*/, const int* info, FortranLength) {
    const int position = info != nullptr ? *info : 0;
    illegalArgument = position > 0 ? -position : -1;
}

}  // namespace fortran

namespace hostcall {

int takeIllegalArgument() {
    const int value = illegalArgument;
    illegalArgument = 0;
    return value;
}

}  // namespace hostcall
}  // namespace vexa
