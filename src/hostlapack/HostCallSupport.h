// What every wrapper of the host bridge shares: the hidden length of an option letter,
// the workspace arrays the wrappers own, the conversion of a queried workspace size,
// the query-then-call sequence, and the report of an illegal argument by a host routine
// that has no info argument.
#ifndef VEXA_HOSTLAPACK_HOSTCALLSUPPORT_H
#define VEXA_HOSTLAPACK_HOSTCALLSUPPORT_H

#include <algorithm>
#include <memory>
#include <new>

#include "hostlapack/FortranPrototypes.h"
#include "runtime/Exceptions.h"
#include "runtime/Types.h"

namespace vexa {
namespace hostcall {

// Every option letter is one character long.
constexpr fortran::FortranLength kLetter = 1;

// A zero-filled work array of `count` elements, owned for one call. A negative or
// unservable count throws std::bad_alloc before anything reaches the host routine; a
// count of 0 holds no storage and hands out a null pointer.
template <class E>
class Workspace {
public:
    explicit Workspace(long long count) {
        if (count < 0) throw std::bad_alloc();
        // Room after the contents: the host's complex gemv 'N' kernel reads a few elements
        // past the end of its operands.
        if (count > 0) storage_.reset(new E[static_cast<std::size_t>(count) + kSlack]());
    }
    E* data() const { return storage_.get(); }

private:
    static constexpr std::size_t kSlack = 32;
    std::unique_ptr<E[]> storage_;
};

// The workspace size a query left in its work element: the real part truncated toward
// zero. A value that is not a valid 32-bit size (negative, NaN, beyond int) cannot be
// served and throws std::bad_alloc.
template <class T>
int queriedWorkspaceSize(const T& probe) {
    const double value = static_cast<double>(realPart(probe));
    if (!(value >= 0.0) || value >= 2147483648.0) throw std::bad_alloc();
    return static_cast<int>(value);
}

// Runs a routine that sizes its own workspace. `routine(work, lwork, info)` calls the
// host routine with all its other arguments. First a query (lwork = -1, one element of
// T as work), then the call with a zero-filled array of the queried size, raised to
// `minimum` if smaller and to one element in any case: the routines demand lwork >= 1
// and some write work(1) even for an empty matrix, whose query may answer 0. info is
// mapped after each call, so a failing query allocates nothing and makes no second call.
template <class T, class Routine>
void callWithWorkspaceQuery(Routine&& routine, int minimum = 0) {
    T probe{};
    int lwork = -1;
    int info = 0;
    routine(&probe, &lwork, &info);
    checkHostLapackInfo(info);

    lwork = std::max({queriedWorkspaceSize(probe), minimum, 1});
    Workspace<T> work(lwork);
    info = 0;
    routine(work.data(), &lwork, &info);
    checkHostLapackInfo(info);
}

// The illegal argument last reported to the bridge's xerbla_ on this thread (minus the
// argument's position), 0 if none; reading it clears it.
int takeIllegalArgument();

// Routines without info report an illegal argument only through xerbla_. A watch set
// up before such a call turns that report into the same error as a negative info
// (status 10 with minus the argument's position).
class IllegalArgumentWatch {
public:
    IllegalArgumentWatch() { takeIllegalArgument(); }
    void check() const { checkHostLapackInfo(takeIllegalArgument()); }
};

}  // namespace hostcall
}  // namespace vexa

#endif
