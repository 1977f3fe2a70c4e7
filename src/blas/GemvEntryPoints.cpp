// Exported gemv in device and host form.
#include "blas/BlasEntry.h"
#include "blas/Gemv.h"

namespace vexa {

namespace {

// Device form: the frame checks the arguments (on a copy of the letter) before the
// product, which checks them once more.
template <class T>
vexaStatus deviceGemv(char trans, int m, int n, T alpha, const T* a, int lda, const T* x, int incx, T beta, T* y,
                      int incy) {
    return deviceEntry<T>([&] {
        char checked = trans;
        gemvCheckArgs(checked, m, n, a, lda, x, incx, y, incy);
        gemv<T>(trans, m, n, alpha, a, lda, x, incx, beta, y, incy);
    });
}

// Host form: A and x uploaded, y uploaded and copied back. The vectors are gathered
// into contiguous device copies, so the device form sees unit increments (-1 for a
// negative increment, which keeps the vector's backward order). The check refuses a
// zero increment, which no vector can be gathered with, before anything is staged.
template <class T>
vexaStatus hostGemv(char trans, int m, int n, T alpha, const T* a, int lda, const T* x, int incx, T beta, T* y,
                    int incy) {
    return hostEntry<T>([&](Staging& staging) {
        gemvCheckArgs(trans, m, n, a, lda, x, incx, y, incy);
        const bool plain = trans == 'N';
        const auto dA = staging.matrix(m, n, a, lda, Read);
        const auto dX = staging.strided(plain ? n : m, x, incx, Read);
        const auto dY = staging.strided(plain ? m : n, y, incy, ReadWrite);
        // An empty operand has no device copy. The product returns without reading any
        // array then, but the device form refuses null arrays, so it gets a placeholder.
        T* placeholder = nullptr;
        if (dA.data == nullptr || dX.data == nullptr || dY.data == nullptr)
            placeholder = staging.workspace<T>(1, 1).data;
        auto present = [placeholder](T* data) { return data != nullptr ? data : placeholder; };
        return deviceGemv<T>(trans, m, n, alpha, present(dA.data), dA.ld, present(dX.data), dX.inc, beta,
                             present(dY.data), dY.inc);
    });
}

}  // namespace

}  // namespace vexa

#define VEXA_GEMV_EXPORTS(P, T, Public)                                                                             \
    vexaStatus vexaDevice##P##gemv(char trans, int m, int n, Public alpha, const Public* a, int lda,                 \
                                   const Public* x, int incx, Public beta, Public* y, int incy) {                   \
        return vexa::deviceGemv<T>(trans, m, n, vexa::fromPublic(alpha), vexa::fromPublic(a), lda,                 \
                                   vexa::fromPublic(x), incx, vexa::fromPublic(beta), vexa::fromPublic(y), incy);   \
    }                                                                                                               \
    vexaStatus vexa##P##gemv(char trans, int m, int n, Public alpha, const Public* a, int lda, const Public* x,      \
                             int incx, Public beta, Public* y, int incy) {                                          \
        return vexa::hostGemv<T>(trans, m, n, vexa::fromPublic(alpha), vexa::fromPublic(a), lda,                    \
                                 vexa::fromPublic(x), incx, vexa::fromPublic(beta), vexa::fromPublic(y), incy);     \
    }
VEXA_BLAS_PRECISIONS(VEXA_GEMV_EXPORTS)
#undef VEXA_GEMV_EXPORTS
