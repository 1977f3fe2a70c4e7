/*
 * Replaces the reflectors in A by Q: the arguments are checked first, the vectors are shifted and
 * the outer columns made unit, and orgqr then works on the block the shift prepared.
 */
#include "ev/Orghr.h"

#include "ev/EvSupport.h"
#include "ev/OrghrShiftVectors.h"
#include "qr/Orgqr.h"
#include "runtime/Exceptions.h"
#include "runtime/Types.h"

#include <algorithm>

namespace vexa {

void orghrCheckArgs(int n, int ilo, int ihi, const void* A, int lda, const void* tau) {
    if (n < 0) throwArgumentError(-1);
    if (ilo < 1 || ilo > std::max(1, n)) throwArgumentError(-2);
    if (ihi < std::min(ilo, n) || ihi > n) throwArgumentError(-3);
    if (A == nullptr && n > 0) throwArgumentError(-4);
    if (lda < std::max(1, n)) throwArgumentError(-5);
    if (tau == nullptr && n > 1) throwArgumentError(-6);
}

template <class T>
void orghr(int n, int ilo, int ihi, T* A, int lda, T* tau) {
    orghrCheckArgs(n, ilo, ihi, A, lda, tau);
    if (n == 0) return;
    ORGHR_ShiftVectors<T>(n, ilo, ihi, A, lda);
    // A(ilo+1:ihi, ilo+1:ihi) = H(ilo) ... H(ihi-1) from the shifted vectors
    const int nh = ihi - ilo;
    // For ilo = 2, ihi = 4, orgqr gets the 2 x 2 block at A(3, 3) and tau + 1, the scalar of H(2).
    // With ilo = ihi the shift alone has left the identity.
    if (nh > 0) orgqr<T>(nh, nh, nh, ev::at(A, lda, ilo + 1, ilo + 1), lda, tau + (ilo - 1));
}

#define VEXA_INSTANTIATE_ORGHR(T) template void orghr<T>(int, int, int, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_ORGHR)
#undef VEXA_INSTANTIATE_ORGHR

}  // namespace vexa
