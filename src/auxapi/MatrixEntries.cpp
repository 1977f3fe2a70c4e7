// Entry points of lacpy, laset and lascl: copy, fill and scaling of a matrix.
#include "auxapi/AuxEntry.h"
#include "basic/LACPY.h"
#include "basic/LASCL.h"
#include "basic/LASET.h"

#include <cstdint>

namespace vexa {
namespace aux {

namespace {

// Rows of the array that holds an m-row matrix of the lascl storage type: kl + 1 ('B'),
// ku + 1 ('Q'), 2 kl + ku + 1 ('Z'), m otherwise. Arguments past lasclCheckArgs, matrix
// not empty, so the count is at most lda.
int lasclStoredRows(char type, int kl, int ku, int m) {
    switch (type) {
        case 'B': return kl + 1;
        case 'Q': return ku + 1;
        case 'Z': return int(2 * std::int64_t(kl) + ku + 1);
        default: return m;
    }
}

}  // namespace

template <class T>
vexaStatus lacpyDevice(char uplo, int m, int n, const T* a, int lda, T* b, int ldb) {
    return deviceEntry<T>([&] { lacpy<T>(uplo, m, n, a, lda, b, ldb); });
}

// A only read; B keeps what lies outside the copied part: uploaded and copied back.
template <class T>
vexaStatus lacpyHost(char uplo, int m, int n, const T* a, int lda, T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        lacpyCheckArgs(uplo, m, n, a, lda, b, ldb);
        const auto dA = staging.operand(m, n, a, lda, Read);
        const auto dB = staging.operand(m, n, b, ldb, ReadWrite);
        return lacpyDevice<T>(uplo, m, n, dA.data, dA.ld, dB.data, dB.ld);
    });
}

template <class T>
vexaStatus lasetDevice(char uplo, int m, int n, T alpha, T beta, T* a, int lda) {
    return deviceEntry<T>([&] { laset<T>(uplo, m, n, alpha, beta, a, lda); });
}

template <class T>
vexaStatus lasetHost(char uplo, int m, int n, T alpha, T beta, T* a, int lda) {
    return hostEntry<T>([&](Staging& staging) {
        lasetCheckArgs(uplo, m, n, a, lda);
        const auto dA = staging.operand(m, n, a, lda, ReadWrite);
        return lasetDevice<T>(uplo, m, n, alpha, beta, dA.data, dA.ld);
    });
}

template <class T>
vexaStatus lasclDevice(char type, int kl, int ku, RealOf<T> cfrom, RealOf<T> cto, int m, int n, T* a, int lda) {
    return deviceEntry<T>([&] { lascl<T>(type, kl, ku, cfrom, cto, m, n, a, lda); });
}

// The stored array is staged in its own shape: the band types hold fewer or more rows
// than the matrix.
template <class T>
vexaStatus lasclHost(char type, int kl, int ku, RealOf<T> cfrom, RealOf<T> cto, int m, int n, T* a, int lda) {
    return hostEntry<T>([&](Staging& staging) {
        lasclCheckArgs(&type, kl, ku, cfrom, cto, m, n, a, lda);
        const int rows = m == 0 || n == 0 ? 0 : lasclStoredRows(type, kl, ku, m);
        const auto dA = staging.operand(rows, n, a, lda, ReadWrite);
        return lasclDevice<T>(type, kl, ku, cfrom, cto, m, n, dA.data, dA.ld);
    });
}

}  // namespace aux
}  // namespace vexa

VEXA_AUX_DEFINE(lacpy)
VEXA_AUX_DEFINE(laset)
VEXA_AUX_DEFINE(lascl)
