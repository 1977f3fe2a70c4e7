// Definitions of the recorded host routines; see HostRoutineRecorder.h. Each looks up
// the host library's routine of the same name after this program (RTLD_NEXT).
#include "HostRoutineRecorder.h"

#include <dlfcn.h>

#include <cstdlib>

#include "hostlapack/FortranPrototypes.h"

namespace hostlapack_test {

// Puts a layer between callers of certain Fortran LAPACK symbols and the host library by defining
// those symbols in the test program. Each wrapper looks up the host's own entry on its first call,
// hands its workspace arguments to intercept, and forwards the untouched arguments unless
// intercept has answered. All wrappers share this one Recorder, so whatever a RecorderScope sets
// governs every routine until the scope ends; outside a scope the wrappers simply pass calls
// through. The shared state has no lock, so armed calls must come from one thread at a time.
Recorder& recorder() {
    static Recorder instance;
    return instance;
}

namespace {

// Fn must match the host routine's real signature, hidden string lengths included: the symbol
// carries no type, so a mismatch compiles and links but corrupts the arguments at the call.
template <class Fn>
Fn hostRoutine(const char* name) {
    // An ordinary lookup by name could find this program's own definition, and the wrapper would
    // then call itself without end. RTLD_NEXT starts the search behind the object that holds this
    // code.
    void* symbol = dlsym(RTLD_NEXT, name);
    // Stops at the first call of the routine instead of jumping through a null pointer later.
    // Wrappers do this lookup before intercept, so the symbol has to exist even for calls that the
    // recorder would answer itself.
    if (symbol == nullptr) std::abort();
    return reinterpret_cast<Fn>(symbol);
}

// Records one call; true when the recorder answers it in place of the host routine.
template <class T>
bool intercept(const char* routine, int lwork, T* work, const void* rwork, char trans, int* info) {
    Recorder& r = recorder();
    // Leaves calls empty and ignores both overrides, so fixtures and direct host calls made
    // outside a scope go straight to the host.
    if (!r.armed) return false;
    // Recorded before any answer is chosen, so forced and answered calls appear in the list too,
    // in call order. Only whether the pointers are null is kept. Wrappers without an rwork
    // argument pass work twice, which makes rworkIsNull repeat workIsNull for them.
    r.calls.push_back({routine, lwork, work == nullptr, rwork == nullptr, trans});
    // Tested first, so it wins over queryAnswer and applies to workspace queries as well: with
    // forcedInfo 3 and lwork -1, info becomes 3 and *work is not written. A forced 0 reports
    // success although nothing was computed.
    if (r.forcedInfo) {
        *info = *r.forcedInfo;
        return true;
    }
    // Only a query is answered here; a later call with a real size still reaches the host. The
    // answer is stored in work[0], so work must not be null. It is narrowed to the routine's real
    // type first: 16777217 becomes 16777216 for float, and complex types get a zero imaginary
    // part. The xLASQ1 wrappers pass lwork 0 and so never take this branch.
    if (lwork == -1 && r.queryAnswer) {
        *work = T(static_cast<vexa::RealOf<T>>(*r.queryAnswer));
        *info = 0;
        return true;
    }
    return false;
}

}  // namespace
}  // namespace hostlapack_test

namespace vexa {
namespace fortran {

using hostlapack_test::hostRoutine;
using hostlapack_test::intercept;

// The wrapper macros below share this pattern. #name gives the lookup and the record the same
// spelling as the defined symbol, and extern "C" keeps that symbol unmangled despite the
// namespace. The static pointer is resolved once, on first use. A 0 stands for a missing trans.
// xLARFB has no info argument, so its wrapper gives intercept a local one, and a forced info there
// only suppresses the host call.
#define VEXA_RECORD_GEQRF(name, T)                                                                         \
    extern "C" void name(const int* m, const int* n, T* a, const int* lda, T* tau, T* work, const int* lwork, \
                         int* info) {                                                                    \
        using Fn = void (*)(const int*, const int*, T*, const int*, T*, T*, const int*, int*);           \
        static const Fn host = hostRoutine<Fn>(#name);                                                   \
        if (intercept(#name, *lwork, work, work, 0, info)) return;                                       \
        host(m, n, a, lda, tau, work, lwork, info);                                                      \
    }
// For example, an armed sgeqrf_ call with lwork -1, a non-null work and queryAnswer 64 records
// {"sgeqrf_", -1, false, false, 0}, sets work[0] to 64 and info to 0, and returns without calling
// the host.
VEXA_RECORD_GEQRF(sgeqrf_, float)
VEXA_RECORD_GEQRF(dgeqrf_, double)
VEXA_RECORD_GEQRF(cgeqrf_, C)
VEXA_RECORD_GEQRF(zgeqrf_, Z)

#define VEXA_RECORD_ORMQR(name, T)                                                                         \
    extern "C" void name(const char* side, const char* trans, const int* m, const int* n, const int* k,    \
                         const T* a, const int* lda, const T* tau, T* c, const int* ldc, T* work,         \
                         const int* lwork, int* info, FortranLength l1, FortranLength l2) {               \
        using Fn = void (*)(const char*, const char*, const int*, const int*, const int*, const T*,       \
                            const int*, const T*, T*, const int*, T*, const int*, int*, FortranLength,     \
                            FortranLength);                                                              \
        static const Fn host = hostRoutine<Fn>(#name);                                                   \
        if (intercept(#name, *lwork, work, work, *trans, info)) return;                                  \
        host(side, trans, m, n, k, a, lda, tau, c, ldc, work, lwork, info, l1, l2);                      \
    }
VEXA_RECORD_ORMQR(sormqr_, float)
VEXA_RECORD_ORMQR(dormqr_, double)
VEXA_RECORD_ORMQR(cunmqr_, C)
VEXA_RECORD_ORMQR(zunmqr_, Z)

#define VEXA_RECORD_ORMTR(name, T)                                                                         \
    extern "C" void name(const char* side, const char* uplo, const char* trans, const int* m, const int* n, \
                         const T* a, const int* lda, const T* tau, T* c, const int* ldc, T* work,         \
                         const int* lwork, int* info, FortranLength l1, FortranLength l2,                 \
                         FortranLength l3) {                                                             \
        using Fn = void (*)(const char*, const char*, const char*, const int*, const int*, const T*,      \
                            const int*, const T*, T*, const int*, T*, const int*, int*, FortranLength,     \
                            FortranLength, FortranLength);                                               \
        static const Fn host = hostRoutine<Fn>(#name);                                                   \
        if (intercept(#name, *lwork, work, work, *trans, info)) return;                                  \
        host(side, uplo, trans, m, n, a, lda, tau, c, ldc, work, lwork, info, l1, l2, l3);               \
    }
VEXA_RECORD_ORMTR(sormtr_, float)
VEXA_RECORD_ORMTR(dormtr_, double)
VEXA_RECORD_ORMTR(cunmtr_, C)
VEXA_RECORD_ORMTR(zunmtr_, Z)

#define VEXA_RECORD_LARFB(name, T)                                                                         \
    extern "C" void name(const char* side, const char* trans, const char* direct, const char* storev,      \
                         const int* m, const int* n, const int* k, const T* v, const int* ldv, const T* t, \
                         const int* ldt, T* c, const int* ldc, T* work, const int* ldwork, FortranLength l1, \
                         FortranLength l2, FortranLength l3, FortranLength l4) {                         \
        using Fn = void (*)(const char*, const char*, const char*, const char*, const int*, const int*,   \
                            const int*, const T*, const int*, const T*, const int*, T*, const int*, T*,   \
                            const int*, FortranLength, FortranLength, FortranLength, FortranLength);      \
        static const Fn host = hostRoutine<Fn>(#name);                                                   \
        int unused = 0;                                                                                  \
        if (intercept(#name, *ldwork, work, work, *trans, &unused)) return;                              \
        host(side, trans, direct, storev, m, n, k, v, ldv, t, ldt, c, ldc, work, ldwork, l1, l2, l3, l4); \
    }
VEXA_RECORD_LARFB(slarfb_, float)
VEXA_RECORD_LARFB(dlarfb_, double)
VEXA_RECORD_LARFB(clarfb_, C)
VEXA_RECORD_LARFB(zlarfb_, Z)

#define VEXA_RECORD_LASQ1(name, R)                                                                         \
    extern "C" void name(const int* n, R* d, R* e, R* work, int* info) {                                 \
        using Fn = void (*)(const int*, R*, R*, R*, int*);                                               \
        static const Fn host = hostRoutine<Fn>(#name);                                                   \
        if (intercept(#name, 0, work, work, 0, info)) return;                                            \
        host(n, d, e, work, info);                                                                       \
    }
VEXA_RECORD_LASQ1(slasq1_, float)
VEXA_RECORD_LASQ1(dlasq1_, double)

#define VEXA_RECORD_COMPLEX_GESVD(name, T, R)                                                              \
    extern "C" void name(const char* jobu, const char* jobvt, const int* m, const int* n, T* a,            \
                         const int* lda, R* s, T* u, const int* ldu, T* vt, const int* ldvt, T* work,      \
                         const int* lwork, R* rwork, int* info, FortranLength l1, FortranLength l2) {     \
        using Fn = void (*)(const char*, const char*, const int*, const int*, T*, const int*, R*, T*,     \
                            const int*, T*, const int*, T*, const int*, R*, int*, FortranLength,          \
                            FortranLength);                                                              \
        static const Fn host = hostRoutine<Fn>(#name);                                                   \
        if (intercept(#name, *lwork, work, rwork, 0, info)) return;                                      \
        host(jobu, jobvt, m, n, a, lda, s, u, ldu, vt, ldvt, work, lwork, rwork, info, l1, l2);          \
    }
VEXA_RECORD_COMPLEX_GESVD(cgesvd_, C, float)
VEXA_RECORD_COMPLEX_GESVD(zgesvd_, Z, double)

}  // namespace fortran
}  // namespace vexa
