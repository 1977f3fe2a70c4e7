// Entry points of lange (general matrix) and lanhe / lansy (Hermitian or symmetric
// matrix held in one triangle). The result is host memory in both forms; the device
// frame checks the arguments itself, sizes and takes the device workspace and stores the
// norm the routine returns. The norm of an empty matrix is 0.
#include "auxapi/AuxEntry.h"
#include "auxapi/NormChecks.h"
#include "basic/ArgumentChecks.h"
#include "basic/LANGE.h"
#include "basic/LANHE.h"

namespace vexa {

void lanheCheckArgs(char* norm, char* uplo, int n, const void* A, int lda, const void* result) {
    checkLetter(*norm, "M1OIFE", 1);
    checkLetter(*uplo, "UL", 2);
    checkNotNegative(n, 3);
    checkNotNull(result, 6);
    if (n == 0) return;
    checkNotNull(A, 4);
    checkLeadingDimension(lda, n, 5);
}

void langeCheckArgs(char* norm, int m, int n, const void* A, int lda, const void* result) {
    checkLetter(*norm, "M1OIFE", 1);
    checkNotNegative(m, 2);
    checkNotNegative(n, 3);
    checkNotNull(result, 6);
    if (m == 0 || n == 0) return;
    checkNotNull(A, 4);
    checkLeadingDimension(lda, m, 5);
}

namespace aux {

namespace {

// The device workspace of lwork real elements, then the norm stored through result.
template <class R, class Norm>
void storeNorm(int lwork, R* result, Norm&& norm) {
    Staging staging;
    const auto work = staging.workspace<R>(lwork, 1);
    *result = norm(work.data);
}

}  // namespace

template <class T>
vexaStatus langeDevice(char norm, int m, int n, const T* a, int lda, RealOf<T>* result) {
    return deviceEntry<T>([&] {
        langeCheckArgs(&norm, m, n, a, lda, result);
        int lwork = 0;
        langeWorkspaceSize(norm, m, n, &lwork);
        storeNorm(lwork, result, [&](RealOf<T>* work) { return lange<T>(norm, m, n, a, lda, work); });
    });
}

template <class T>
vexaStatus langeHost(char norm, int m, int n, const T* a, int lda, RealOf<T>* result) {
    return hostEntry<T>([&](Staging& staging) {
        langeCheckArgs(&norm, m, n, a, lda, result);
        const auto dA = staging.operand(m, n, a, lda, Read);
        return langeDevice<T>(norm, m, n, dA.data, dA.ld, result);
    });
}

template <class T>
vexaStatus lanheDevice(char norm, char uplo, int n, const T* a, int lda, RealOf<T>* result) {
    return deviceEntry<T>([&] {
        lanheCheckArgs(&norm, &uplo, n, a, lda, result);
        int lwork = 0;
        lanheWorkspaceSize(norm, uplo, n, &lwork);
        storeNorm(lwork, result, [&](RealOf<T>* work) { return lanhe<T>(norm, uplo, n, a, lda, work); });
    });
}

// Both triangles are uploaded; the routine reads the one uplo names.
template <class T>
vexaStatus lanheHost(char norm, char uplo, int n, const T* a, int lda, RealOf<T>* result) {
    return hostEntry<T>([&](Staging& staging) {
        lanheCheckArgs(&norm, &uplo, n, a, lda, result);
        const auto dA = staging.operand(n, n, a, lda, Read);
        return lanheDevice<T>(norm, uplo, n, dA.data, dA.ld, result);
    });
}

}  // namespace aux
}  // namespace vexa

VEXA_AUX_DEFINE(lange)
VEXA_AUX_DEFINE(lanhe)
