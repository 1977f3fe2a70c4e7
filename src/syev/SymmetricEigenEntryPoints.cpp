// Device and host forms of the symmetric eigensolvers. The host forms stage the caller's
// arrays on the GPU: e and tau with exactly the elements they hold (none when n <= 1, so
// that an absent e or tau is never read or written), and m and nsplit stay on the host.
#include "syev/SymmetricEigenEntryPoints.h"

#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "syev/Stebz.h"
#include "syev/Steqr.h"
#include "syev/Syev.h"
#include "syev/Syevx.h"
#include "syev/Sytrd.h"
#include "syev/SytrdBand.h"

#include <algorithm>

namespace vexa {

namespace {

// Elements of an off-diagonal (or of sytrd's tau) of order n.
inline int offDiagonalCount(int n) { return std::max(0, n - 1); }

// ---- steqr --------------------------------------------------------------------------

template <class T>
vexaStatus deviceSteqr(VEXA_STEQR_ARGS(T, RealOf<T>)) {
    // The solver call returns no status itself, and failures such as syevx's data errors leave it
    // as exceptions, so the vexaStatus comes from deviceEntry. Each device form below has this
    // shape and leaves the argument checks to the solver behind it.
    return deviceEntry<T>([&] { steqr<T>(compz, n, d, e, z, ldz); });
}

// Host form of steqr: check the caller's arguments, stage the arrays, then run the device form on
// the staged pointers. The other host forms follow the same order.
template <class T>
vexaStatus hostSteqr(VEXA_STEQR_ARGS(T, RealOf<T>)) {
    return hostEntry<T>([&](Staging& staging) {
        // The check runs on the caller's own pointers before anything is staged, so the staging
        // below can rely on a valid n and ldz. It takes compz by address because it may rewrite
        // the letter, and the comparisons below know capitals only.
        steqrCheckArgs(&compz, n, d, e, z, ldz);
        RealOf<T>* const dD = staging.vector(n, d, ReadWrite);
        RealOf<T>* const dE = staging.vector(offDiagonalCount(n), e, ReadWrite);
        // 'N' wants no vectors, so z is not staged and may be absent. 'I' builds the vectors of
        // the tridiagonal matrix from the identity, so the old contents of z need not be sent.
        // Otherwise z holds the matrix of the reduction on entry, which has to reach the GPU and
        // come back multiplied by the rotations.
        const StagingMode zMode = compz == 'N' ? Absent : compz == 'I' ? Write : ReadWrite;
        const auto dZ = staging.matrix(n, n, z, ldz, zMode);
        // The staged matrix has its own leading dimension, so dZ.ld goes along with dZ.data; the
        // caller's ldz describes only the host array. The inner status becomes the result of the
        // host call.
        return deviceSteqr<T>(compz, n, dD, dE, dZ.data, dZ.ld);
    });
}

// ---- stebz --------------------------------------------------------------------------

template <class T>
vexaStatus deviceStebz(VEXA_STEBZ_ARGS(T)) {
    return deviceEntry<T>(
        [&] { stebz<T>(range, order, n, vl, vu, il, iu, abstol, d, e, m, nsplit, w, iblock, isplit); });
}

// T is a real type here, since a tridiagonal matrix handed to the bisection is real even when it
// came from a Hermitian one. Only float and double are instantiated below.
template <class T>
vexaStatus hostStebz(VEXA_STEBZ_ARGS(T)) {
    return hostEntry<T>([&](Staging& staging) {
        // Both letters go by address, so the device form receives them as the check leaves them.
        stebzCheckArgs<T>(&range, &order, n, vl, vu, il, iu, abstol, d, e, m, nsplit, w, iblock, isplit);
        // A window can select fewer than n values, and the count is known only afterwards, so w is
        // staged at its full length n. Staging it in both directions means that entries the
        // bisection does not set come back with the caller's values instead of undefined ones; the
        // same holds for iblock and isplit.
        T* const dW = staging.vector(n, w, ReadWrite);
        T* const dD = staging.vector(n, d, ReadWrite);
        T* const dE = staging.vector(offDiagonalCount(n), e, ReadWrite);
        int* const dIblock = staging.vector(n, iblock, ReadWrite);
        int* const dIsplit = staging.vector(n, isplit, ReadWrite);
        return deviceStebz<T>(range, order, n, vl, vu, il, iu, abstol, dD, dE, m, nsplit, dW, dIblock, dIsplit);
    });
}

// ---- syevx, heevx -------------------------------------------------------------------

template <class T>
vexaStatus deviceSyevx(VEXA_SYEVX_ARGS(T, RealOf<T>)) {
    return deviceEntry<T>(
        [&] { syevx<T>(jobz, range, uplo, n, a, lda, vl, vu, il, iu, abstol, m, w, z, ldz, ifail); });
}

// Host form of syevx. m stays a host pointer and is handed straight through, while the matrix, the
// values, the vectors and the failure indices are staged.
template <class T>
vexaStatus hostSyevx(VEXA_SYEVX_ARGS(T, RealOf<T>)) {
    return hostEntry<T>([&](Staging& staging) {
        // This has to come first for two reasons: it upper-cases jobz and range, which are
        // compared with capitals below, and it bounds il and iu, from which a column count is
        // computed.
        syevxCheckArgs<T>(&jobz, &range, &uplo, n, a, lda, vl, vu, il, iu, abstol, m, w, z, ldz, ifail);
        const bool vectors = jobz == 'V';
        // For range 'I' the number of vectors is known in advance: il = 2 and iu = 4 give 3
        // columns, so the caller's z needs no more than that. For 'V' the count depends on the
        // spectrum, so all n columns are staged. With n = 0 the check admits only il = 1 and iu =
        // 0, which gives 0 columns. syevx clears the same number of columns before it stores
        // vectors, so the two formulas must stay in step.
        const int columns = range == 'I' ? iu - il + 1 : n;
        // The reduction works inside A, and the staged copy is brought back whatever jobz is, so a
        // caller must expect the matrix to be overwritten even when only eigenvalues are wanted.
        // hostSyev differs in this.
        const auto dA = staging.matrix(n, n, a, lda, ReadWrite);
        RealOf<T>* const dW = staging.vector(n, w, Write);
        const auto dZ = staging.matrix(n, columns, z, ldz, vectors ? Write : Absent);
        int* const dIfail = staging.vector(n, ifail, vectors ? Write : Absent);
        // The device form checks its arguments again, and for jobz 'V' it rejects a null ifail
        // even when n = 0, where nothing has been staged. The placeholder gets past that check and
        // is not written, because syevx returns for n = 0 before it touches ifail. For jobz 'N' a
        // null pointer is accepted as it is.
        return deviceSyevx<T>(jobz, range, uplo, n, dA.data, dA.ld, vl, vu, il, iu, abstol, m, dW, dZ.data, dZ.ld,
                              vectors ? nonNullStaging(dIfail) : dIfail);
    });
}

// ---- syev, heev ---------------------------------------------------------------------

template <class T>
vexaStatus deviceSyev(VEXA_SYEV_ARGS(T, RealOf<T>)) {
    return deviceEntry<T>([&] { syev<T>(jobz, uplo, n, a, lda, w); });
}

// Host form of syev, where A serves as input and, for jobz 'V', also as the place of the
// eigenvectors.
template <class T>
vexaStatus hostSyev(VEXA_SYEV_ARGS(T, RealOf<T>)) {
    return hostEntry<T>([&](Staging& staging) {
        syevCheckArgs(&jobz, &uplo, n, a, lda, w);
        // Only jobz 'V' has a result to bring back in A. For 'N' the staging is read-only, so
        // whatever the solver does to the GPU copy, the caller's matrix keeps its contents. The
        // comparison relies on the check above having seen jobz by address.
        const auto dA = staging.matrix(n, n, a, lda, jobz == 'V' ? ReadWrite : Read);
        RealOf<T>* const dW = staging.vector(n, w, Write);
        return deviceSyev<T>(jobz, uplo, n, dA.data, dA.ld, dW);
    });
}

// ---- sytrd, hetrd -------------------------------------------------------------------

template <class T>
vexaStatus deviceSytrd(VEXA_SYTRD_ARGS(T, RealOf<T>)) {
    return deviceEntry<T>([&] { sytrd<T>(uplo, n, a, lda, d, e, tau); });
}

// Host form of sytrd. For n = 5, d has 5 elements while e and tau have 4 each; for n = 1, e and
// tau have none.
template <class T>
vexaStatus hostSytrd(VEXA_SYTRD_ARGS(T, RealOf<T>)) {
    return hostEntry<T>([&](Staging& staging) {
        // uplo goes by value here, unlike in the other checks, and nothing in this body branches
        // on it, so the device form gets the letter exactly as the caller gave it.
        sytrdCheckArgs(uplo, n, a, lda, d, e, tau);
        // A travels both ways because the reduction leaves its reflectors in it, which together
        // with tau describe Q.
        const auto dA = staging.matrix(n, n, a, lda, ReadWrite);
        T* const dTau = staging.vector(offDiagonalCount(n), tau, Write);
        RealOf<T>* const dD = staging.vector(n, d, Write);
        RealOf<T>* const dE = staging.vector(offDiagonalCount(n), e, Write);
        return deviceSytrd<T>(uplo, n, dA.data, dA.ld, dD, dE, dTau);
    });
}

// ---- sytrdBand, hetrdBand -----------------------------------------------------------

template <class T>
vexaStatus deviceSytrdBand(VEXA_SYTRD_BAND_ARGS(T, RealOf<T>)) {
    return deviceEntry<T>([&] { sytrdBand<T>(vect, uplo, n, kd, a, lda, d, e, tau, q, ldq); });
}

// tau holds n - kd factors (none for n = 0, or for kd = n); e and tau of an empty
// matrix are required by the check but never looked at, so a placeholder stands for
// them when nothing is staged.
template <class T>
vexaStatus hostSytrdBand(VEXA_SYTRD_BAND_ARGS(T, RealOf<T>)) {
    return hostEntry<T>([&](Staging& staging) {
        // kd is checked here before n - kd is used as an element count below; a kd above n would
        // make that count negative.
        sytrdBandCheckArgs(&vect, &uplo, n, kd, a, lda, d, e, tau, q, ldq);
        const auto dA = staging.matrix(n, n, a, lda, ReadWrite);
        // With n = 10 and kd = 3 this stages 7 factors. The test for n > 0 keeps the count at 0
        // for an empty matrix whatever kd is.
        T* dTau = staging.vector(n > 0 ? n - kd : 0, tau, Write);
        RealOf<T>* const dD = staging.vector(n, d, Write);
        RealOf<T>* dE = staging.vector(offDiagonalCount(n), e, Write);
        // q is staged for vect 'U' alone, where it is both input and output. With vect 'V', Q is
        // left in A, which is where syevx picks it up, so the staging of A already brings it back.
        const auto dQ = staging.matrix(n, n, q, ldq, vect == 'U' ? ReadWrite : Absent);
        // For n = 0 both arrays are empty and both need the placeholder. For larger n only tau can
        // be empty: n = 4 and kd = 4 give 0 factors but 3 off-diagonal elements. For n = 1 the
        // pointers go on as they were staged, so an e that is absent stays null.
        if (n != 1) {
            dTau = nonNullStaging(dTau);
            dE = nonNullStaging(dE);
        }
        return deviceSytrdBand<T>(vect, uplo, n, kd, dA.data, dA.ld, dD, dE, dTau, dQ.data, dQ.ld);
    });
}

}  // namespace

// Defines the functions with external linkage that the header declares, since the templates above
// sit in an unnamed namespace and cannot be reached from other source files. Public is unused
// here; it is a parameter only because the precision list passes five arguments to every macro.
// steqr takes no sy or he prefix, so P = C gives deviceCsteqrImpl but deviceCheevxImpl.
#define VEXA_SYMMETRIC_EIGEN_FRAMES(P, T, Public, R, pre)                                                         \
    vexaStatus device##P##steqrImpl(VEXA_STEQR_ARGS(T, R)) { return deviceSteqr<T>(compz, n, d, e, z, ldz); }    \
    vexaStatus device##P##pre##evxImpl(VEXA_SYEVX_ARGS(T, R)) {                                                  \
        return deviceSyevx<T>(jobz, range, uplo, n, a, lda, vl, vu, il, iu, abstol, m, w, z, ldz, ifail);          \
    }                                                                                                             \
    vexaStatus device##P##pre##evImpl(VEXA_SYEV_ARGS(T, R)) { return deviceSyev<T>(jobz, uplo, n, a, lda, w); }  \
    vexaStatus device##P##pre##trdImpl(VEXA_SYTRD_ARGS(T, R)) {                                                  \
        return deviceSytrd<T>(uplo, n, a, lda, d, e, tau);                                                        \
    }                                                                                                             \
    vexaStatus device##P##pre##trdBandImpl(VEXA_SYTRD_BAND_ARGS(T, R)) {                                         \
        return deviceSytrdBand<T>(vect, uplo, n, kd, a, lda, d, e, tau, q, ldq);                                  \
    }                                                                                                             \
    vexaStatus host##P##pre##trdBandImpl(VEXA_SYTRD_BAND_ARGS(T, R)) {                                           \
        return hostSytrdBand<T>(vect, uplo, n, kd, a, lda, d, e, tau, q, ldq);                                    \
    }
// Yields six functions for each of the four element types. The header has a macro of the same name
// with the matching declarations, so a routine added to one must be added to the other.
VEXA_SYMMETRIC_EIGEN_PRECISIONS(VEXA_SYMMETRIC_EIGEN_FRAMES)
#undef VEXA_SYMMETRIC_EIGEN_FRAMES

#define VEXA_STEBZ_FRAMES(P, R)                                                                                   \
    vexaStatus device##P##stebzImpl(VEXA_STEBZ_ARGS(R)) {                                                        \
        return deviceStebz<R>(range, order, n, vl, vu, il, iu, abstol, d, e, m, nsplit, w, iblock, isplit);       \
    }                                                                                                             \
    vexaStatus host##P##stebzImpl(VEXA_STEBZ_ARGS(R)) {                                                          \
        return hostStebz<R>(range, order, n, vl, vu, il, iu, abstol, d, e, m, nsplit, w, iblock, isplit);         \
    }
VEXA_STEBZ_FRAMES(S, float)
VEXA_STEBZ_FRAMES(D, double)
#undef VEXA_STEBZ_FRAMES

}  // namespace vexa

// The C interface: each form converts the element pointers with fromPublic and forwards, while the
// real arrays pass unchanged because R is the same type on both sides. The host templates can be
// named as vexa::hostSteqr<T> despite their unnamed namespace, but only within this source file.
#define VEXA_SYMMETRIC_EIGEN_FORMS(P, T, Public, R, pre)                                                           \
    vexaStatus vexaDevice##P##steqr(VEXA_STEQR_ARGS(Public, R)) {                                                  \
        return vexa::device##P##steqrImpl(compz, n, d, e, vexa::fromPublic(z), ldz);                              \
    }                                                                                                              \
    vexaStatus vexa##P##steqr(VEXA_STEQR_ARGS(Public, R)) {                                                        \
        return vexa::hostSteqr<T>(compz, n, d, e, vexa::fromPublic(z), ldz);                                       \
    }                                                                                                              \
    vexaStatus vexaDevice##P##pre##evx(VEXA_SYEVX_ARGS(Public, R)) {                                               \
        return vexa::device##P##pre##evxImpl(jobz, range, uplo, n, vexa::fromPublic(a), lda, vl, vu, il, iu,       \
                                             abstol, m, w, vexa::fromPublic(z), ldz, ifail);                       \
    }                                                                                                              \
    vexaStatus vexa##P##pre##evx(VEXA_SYEVX_ARGS(Public, R)) {                                                     \
        return vexa::hostSyevx<T>(jobz, range, uplo, n, vexa::fromPublic(a), lda, vl, vu, il, iu, abstol, m, w,    \
                                  vexa::fromPublic(z), ldz, ifail);                                                \
    }                                                                                                              \
    vexaStatus vexaDevice##P##pre##ev(VEXA_SYEV_ARGS(Public, R)) {                                                 \
        return vexa::device##P##pre##evImpl(jobz, uplo, n, vexa::fromPublic(a), lda, w);                           \
    }                                                                                                              \
    vexaStatus vexa##P##pre##ev(VEXA_SYEV_ARGS(Public, R)) {                                                       \
        return vexa::hostSyev<T>(jobz, uplo, n, vexa::fromPublic(a), lda, w);                                      \
    }                                                                                                              \
    vexaStatus vexaDevice##P##pre##trd(VEXA_SYTRD_ARGS(Public, R)) {                                               \
        return vexa::device##P##pre##trdImpl(uplo, n, vexa::fromPublic(a), lda, d, e, vexa::fromPublic(tau));     \
    }                                                                                                              \
    vexaStatus vexa##P##pre##trd(VEXA_SYTRD_ARGS(Public, R)) {                                                     \
        return vexa::hostSytrd<T>(uplo, n, vexa::fromPublic(a), lda, d, e, vexa::fromPublic(tau));                 \
    }                                                                                                              \
    vexaStatus vexaDevice##P##pre##trdBand(VEXA_SYTRD_BAND_ARGS(Public, R)) {                                      \
        return vexa::device##P##pre##trdBandImpl(vect, uplo, n, kd, vexa::fromPublic(a), lda, d, e,                \
                                                 vexa::fromPublic(tau), vexa::fromPublic(q), ldq);                 \
    }                                                                                                              \
    vexaStatus vexa##P##pre##trdBand(VEXA_SYTRD_BAND_ARGS(Public, R)) {                                            \
        return vexa::host##P##pre##trdBandImpl(vect, uplo, n, kd, vexa::fromPublic(a), lda, d, e,                  \
                                               vexa::fromPublic(tau), vexa::fromPublic(q), ldq);                   \
    }
// These definitions stand outside any extern "C" block and take their C linkage from the earlier
// declarations in the header. A form defined here without such a declaration would get a C++ name
// and not be found by C callers.
VEXA_SYMMETRIC_EIGEN_PRECISIONS(VEXA_SYMMETRIC_EIGEN_FORMS)
#undef VEXA_SYMMETRIC_EIGEN_FORMS

#define VEXA_STEBZ_FORMS(P, R)                                                                                  \
    vexaStatus vexaDevice##P##stebz(VEXA_STEBZ_ARGS(R)) {                                                       \
        return vexa::device##P##stebzImpl(range, order, n, vl, vu, il, iu, abstol, d, e, m, nsplit, w, iblock,  \
                                          isplit);                                                              \
    }                                                                                                           \
    vexaStatus vexa##P##stebz(VEXA_STEBZ_ARGS(R)) {                                                             \
        return vexa::host##P##stebzImpl(range, order, n, vl, vu, il, iu, abstol, d, e, m, nsplit, w, iblock,    \
                                        isplit);                                                                \
    }
VEXA_STEBZ_FORMS(S, float)
VEXA_STEBZ_FORMS(D, double)
#undef VEXA_STEBZ_FORMS
