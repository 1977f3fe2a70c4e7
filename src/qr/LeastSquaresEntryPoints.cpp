// gels and gglse in device and host form, all four precisions (S and C exported).
#include "qr/LeastSquaresEntryPoints.h"

#include "blas/BlasEntry.h"
#include "qr/Gels.h"
#include "qr/Gglse.h"
#include "runtime/EntryFrame.h"

#include <algorithm>

namespace vexa {

namespace {

template <class T>
vexaStatus deviceGels(char trans, int m, int n, int nrhs, T* a, int lda, T* b, int ldb) {
    return deviceEntry<T>([&] { gels<T>(trans, m, n, nrhs, a, lda, b, ldb); });
}

// A and B read and written, both copied back whatever the status.
template <class T>
vexaStatus hostGels(char trans, int m, int n, int nrhs, T* a, int lda, T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        // Checking comes before staging, so negative sizes never reach it and the info numbers
        // refer to the caller's own lda and ldb.
        gelsCheckArgs(trans, m, n, nrhs, a, lda, b, ldb);
        const auto dA = staging.operand(m, n, a, lda, ReadWrite);
        // B holds the right-hand sides on entry and the solutions on return, so it needs the
        // larger row count: m = 3 and n = 5 stage 5 rows.
        const auto dB = staging.operand(std::max(m, n), nrhs, b, ldb, ReadWrite);
        // The staged copies have their own leading dimensions, so dA.ld and dB.ld replace lda and
        // ldb from here on.
        return deviceGels<T>(trans, m, n, nrhs, dA.data, dA.ld, dB.data, dB.ld);
    });
}

template <class T>
vexaStatus deviceGglse(int m, int n, int p, T* a, int lda, T* b, int ldb, T* c, T* d, T* x) {
    // gglse returns nothing and reports by throwing, including data errors 1 and 2 for singular
    // factors, so the status has to come from deviceEntry.
    return deviceEntry<T>([&] { gglse<T>(m, n, p, a, lda, b, ldb, c, d, x); });
}

// A, B, c and d read and written, x only written; all copied back whatever the status.
// With n = 0 the check accepts null arrays, which are then not staged; with m = 0 the
// empty A and c are handed on as placeholders that are never read.
template <class T>
vexaStatus hostGglse(int m, int n, int p, T* a, int lda, T* b, int ldb, T* c, T* d, T* x) {
    return hostEntry<T>([&](Staging& staging) {
        // This also limits p to n - m <= p <= n before p is used as a size below.
        gglseCheckArgs(m, n, p, a, lda, b, ldb, c, d, x);
        const auto dA = staging.operand(m, n, a, lda, ReadWrite);
        // With p = 0 there are no constraints and the check lets B and d be null, so both are
        // marked Absent.
        const auto dB = staging.operand(p, n, b, ldb, p > 0 ? ReadWrite : Absent);
        // c is staged as an m x 1 matrix, and max(1, m) keeps its leading dimension at least 1
        // when m = 0.
        T* const dc = staging.operand(m, 1, c, std::max(1, m), ReadWrite).data;
        T* const dd = staging.vector(p, d, p > 0 ? ReadWrite : Absent);
        // Write is enough because gglse fills x completely before reading it: the last p elements
        // from d, the first n - p from c.
        T* const dx = staging.vector(n, x, Write);
        // With m = 0 the check forces p = n, so n = 3 needs p = 3 and the problem is B x = d
        // alone. gglse still raises -4 or -8 for a null A or c when n > 0, so these two pointers
        // must not be null although they hold no elements. With n = 0 it returns before the
        // pointer tests and no placeholder is needed.
        const bool placeholders = m == 0 && n > 0;
        return deviceGglse<T>(m, n, p, placeholders ? nonNullStaging(dA.data) : dA.data, dA.ld, dB.data, dB.ld,
                              placeholders ? nonNullStaging(dc) : dc, dd, dx);
    });
}

}  // namespace

// The templates above have internal linkage, so these named functions are what other sources can
// call, through the declarations in the header.
#define VEXA_LEAST_SQUARES_FRAMES(P, T, Public)                                                            \
    vexaStatus device##P##gelsImpl(char trans, int m, int n, int nrhs, T* a, int lda, T* b, int ldb) {     \
        return deviceGels<T>(trans, m, n, nrhs, a, lda, b, ldb);                                           \
    }                                                                                                      \
    vexaStatus device##P##gglseImpl(int m, int n, int p, T* a, int lda, T* b, int ldb, T* c, T* d, T* x) { \
        return deviceGglse<T>(m, n, p, a, lda, b, ldb, c, d, x);                                           \
    }
VEXA_BLAS_PRECISIONS(VEXA_LEAST_SQUARES_FRAMES)
#undef VEXA_LEAST_SQUARES_FRAMES

}  // namespace vexa

// Device exports pass through the Impl frames, whereas host exports call the host templates
// directly, which stage the arrays and then enter the device frame themselves. The D and Z
// definitions take their C linkage from the extern "C" declarations in the header, so the
// signatures here and there must stay identical.
#define VEXA_LEAST_SQUARES_FORMS(P, T, Public)                                                                         \
    vexaStatus vexaDevice##P##gels(char trans, int m, int n, int nrhs, Public* a, int lda, Public* b, int ldb) {       \
        return vexa::device##P##gelsImpl(trans, m, n, nrhs, vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb);       \
    }                                                                                                                  \
    vexaStatus vexa##P##gels(char trans, int m, int n, int nrhs, Public* a, int lda, Public* b, int ldb) {             \
        return vexa::hostGels<T>(trans, m, n, nrhs, vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb);               \
    }                                                                                                                  \
    vexaStatus vexaDevice##P##gglse(int m, int n, int p, Public* a, int lda, Public* b, int ldb, Public* c, Public* d, \
                                    Public* x) {                                                                       \
        return vexa::device##P##gglseImpl(m, n, p, vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb,                 \
                                          vexa::fromPublic(c), vexa::fromPublic(d), vexa::fromPublic(x));              \
    }                                                                                                                  \
    vexaStatus vexa##P##gglse(int m, int n, int p, Public* a, int lda, Public* b, int ldb, Public* c, Public* d,       \
                              Public* x) {                                                                             \
        return vexa::hostGglse<T>(m, n, p, vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb, vexa::fromPublic(c),    \
                                  vexa::fromPublic(d), vexa::fromPublic(x));                                           \
    }
VEXA_BLAS_PRECISIONS(VEXA_LEAST_SQUARES_FORMS)
#undef VEXA_LEAST_SQUARES_FORMS
