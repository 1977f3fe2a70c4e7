// Generalized RQ factorisation: the RQ factorisation of A, Q^H applied to B from the
// right, the QR factorisation of the result. Each step does nothing on an empty matrix.
#include "qr/Ggrqf.h"

#include "qr/Geqrf.h"
#include "qr/Gerqf.h"
#include "qr/Ormrq.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>

namespace vexa {

void ggrqfCheckArgs(int m, int p, int n, const void* A, int lda, const void* taua, const void* B, int ldb,
                    const void* taub) {
    if (m < 0) throwArgumentError(-1);
    if (p < 0) throwArgumentError(-2);
    if (n < 0) throwArgumentError(-3);
    if (lda < std::max(1, m)) throwArgumentError(-5);
    if (ldb < std::max(1, p)) throwArgumentError(-8);
    if (m == 0 || p == 0 || n == 0) return;
    if (A == nullptr) throwArgumentError(-4);
    if (taua == nullptr) throwArgumentError(-6);
    if (B == nullptr) throwArgumentError(-7);
    if (taub == nullptr) throwArgumentError(-9);
}

template <class T>
void ggrqf(int m, int p, int n, T* A, int lda, T* taua, T* B, int ldb, T* taub) {
    ggrqfCheckArgs(m, p, n, A, lda, taua, B, ldb, taub);
    // A = R Q
    gerqf<T>(m, n, A, lda, taua);
    // B = B Q^H; the reflectors of Q lie in the last min(m, n) rows of A
    ormrq<T>('R', blasTrans<T>('C'), p, n, std::min(m, n), qr::at(A, lda, std::max(0, m - n), 0), lda, taua, B, ldb);
    // B = Z T
    geqrf<T>(p, n, B, ldb, taub);
}

#define VEXA_INSTANTIATE_GGRQF(T) template void ggrqf<T>(int, int, int, T*, int, T*, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GGRQF)
#undef VEXA_INSTANTIATE_GGRQF

}  // namespace vexa
