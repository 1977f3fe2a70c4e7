// Block reflector application on the GPU: W = C^H V (or C V), W = W op(T), then C is
// updated with V W^H (or W V^H), with the unit triangular block of V applied by
// triangular products so that its stored diagonal and opposite triangle are never read.
#include "qr/Larfb.h"

#include "basic/Copy.h"
#include "basic/Subtract.h"
#include "basic/Transpose.h"
#include "basic/larf.h"
#include "blas/Gemm.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBlas.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>

namespace vexa {

void larfbCheckArgs(char* side, char* trans, char* direct, char* storev, int m, int n, int k, const void* V, int ldv,
                    const void* T, int ldt, const void* C, int ldc) {
    *side = toUpper(*side);
    *trans = toUpper(*trans);
    *direct = toUpper(*direct);
    *storev = toUpper(*storev);
    if (!isOneOf(*side, "LR")) throwArgumentError(-1);
    if (!isOneOf(*trans, "TNC")) throwArgumentError(-2);
    if (!isOneOf(*direct, "FB")) throwArgumentError(-3);
    if (!isOneOf(*storev, "CR")) throwArgumentError(-4);
    if (m < 0) throwArgumentError(-5);
    if (n < 0) throwArgumentError(-6);
    if (k < 0) throwArgumentError(-7);
    if (m == 0 || n == 0 || k == 0) return;
    // More reflectors than the order of H would reach outside C.
    if (k > (*side == 'L' ? m : n)) throwArgumentError(-7);
    if (V == nullptr) throwArgumentError(-8);
    int ldvRequired = 0, vColumns = 0;
    larfbVDims(&ldvRequired, &vColumns, *side, *storev, m, n, k);
    if (ldv < std::max(1, ldvRequired)) throwArgumentError(-9);
    if (T == nullptr) throwArgumentError(-10);
    if (ldt < k) throwArgumentError(-11);
    if (C == nullptr) throwArgumentError(-12);
    if (ldc < std::max(1, m)) throwArgumentError(-13);
}

namespace {

// Where the parts of C and V lie and which transpositions the products take, for one
// layout (storev, direct) and side. C is split along its rows (side 'L') or columns
// (side 'R') into the k-wide block C_u that meets the unit block of V and the rest C_r.
template <class T>
struct LarfbLayout {
    LarfbLayout(char side, char direct, char storev, int m, int n, int k, const T* V, int ldv, T* C, int ldc) {
        const bool left = side == 'L';
        const bool columnwise = storev == 'C';
        const bool forward = direct == 'F';
        const char x = blasTrans<T>('C');
        const int q = left ? m : n;
        const int uOff = forward ? 0 : q - k;
        const int rOff = forward ? k : 0;
        Cu = left ? qr::at(C, ldc, uOff, 0) : qr::at(C, ldc, 0, uOff);
        Cr = left ? qr::at(C, ldc, rOff, 0) : qr::at(C, ldc, 0, rOff);
        Vu = columnwise ? qr::at(V, ldv, uOff, 0) : qr::at(V, ldv, 0, uOff);
        Vr = columnwise ? qr::at(V, ldv, rOff, 0) : qr::at(V, ldv, 0, rOff);
        u = columnwise == forward ? 'L' : 'U';
        uT = forward ? 'U' : 'L';
        tV = columnwise ? 'N' : x;
        t5 = left ? (columnwise ? 'N' : x) : (columnwise ? x : 'N');
        t6 = columnwise ? x : 'N';
    }
    T* Cu;
    T* Cr;
    const T* Vu;
    const T* Vr;
    char u, uT, tV, t5, t6;
};

// C := op(H) C; W is n x k.
template <class T>
void applyLeft(const LarfbLayout<T>& l, char storev, char trans, int m, int n, int k, int ldv, const T* Tm, int ldt,
               int ldc, T* W, int ldw) {
    const T one(1), minusOne(-1);
    const char x = blasTrans<T>('C');
    const char transt = trans == 'N' ? 'C' : 'N';
    const int rest = m - k;
    // W = C_u^H
    Transpose<T, true>(W, ldw, l.Cu, ldc, k, n);
    // W = W op(V_u)
    cublasCall::trmm('R', l.u, l.tV, 'U', n, k, one, l.Vu, ldv, W, ldw);
    if (rest > 0) {
        if (isComplex<T> && storev == 'C') {
            // W = W + C_r^H V_r, C_r read from a compact copy
            auto compact = cudalib::DeviceBufferPool<T>::acquire(qr::workCount(rest, n));
            copyMatrix<T>(rest, n, compact.data(), rest, l.Cr, ldc);
            gemm<T>(x, l.tV, n, k, rest, one, compact.data(), rest, l.Vr, ldv, one, W, ldw);
        } else {
            // W = W + op(C_r) op(V_r)
            gemm<T>(x, l.tV, n, k, rest, one, l.Cr, ldc, l.Vr, ldv, one, W, ldw);
        }
    }
    // W = W op(T)
    cublasCall::trmm('R', l.uT, transt, 'N', n, k, one, Tm, ldt, W, ldw);
    // C_r = C_r - op(V_r) W^H
    if (rest > 0) gemm<T>(l.t5, x, rest, n, k, minusOne, l.Vr, ldv, W, ldw, one, l.Cr, ldc);
    // W = W op(V_u)
    cublasCall::trmm('R', l.u, l.t6, 'U', n, k, one, l.Vu, ldv, W, ldw);
    // C_u = C_u - W^H
    SubtractMatrix<T>('N', 'C', k, n, l.Cu, ldc, W, ldw);
}

// C := C op(H); W is m x k.
template <class T>
void applyRight(const LarfbLayout<T>& l, char trans, int m, int n, int k, int ldv, const T* Tm, int ldt, int ldc,
                T* W, int ldw) {
    const T one(1), minusOne(-1);
    const char transr = trans == 'N' ? 'N' : blasTrans<T>('C');
    const int rest = n - k;
    // W = C_u
    copyMatrix<T>(m, k, W, ldw, l.Cu, ldc);
    // W = W op(V_u)
    cublasCall::trmm('R', l.u, l.tV, 'U', m, k, one, l.Vu, ldv, W, ldw);
    // W = W + C_r op(V_r)
    if (rest > 0) gemm<T>('N', l.tV, m, k, rest, one, l.Cr, ldc, l.Vr, ldv, one, W, ldw);
    // W = W op(T)
    cublasCall::trmm('R', l.uT, transr, 'N', m, k, one, Tm, ldt, W, ldw);
    // C_r = C_r - W op(V_r)
    if (rest > 0) gemm<T>('N', l.t5, m, rest, k, minusOne, W, ldw, l.Vr, ldv, one, l.Cr, ldc);
    // W = W op(V_u)
    cublasCall::trmm('R', l.u, l.t6, 'U', m, k, one, l.Vu, ldv, W, ldw);
    // C_u = C_u - W
    SubtractMatrix<T>('N', 'N', m, k, l.Cu, ldc, W, ldw);
}

}  // namespace

template <class T>
void LARFB(char side, char trans, char direct, char storev, int m, int n, int k, const T* V, int ldv, const T* Tm,
           int ldt, T* C, int ldc) {
    larfbCheckArgs(&side, &trans, &direct, &storev, m, n, k, V, ldv, Tm, ldt, C, ldc);
    const int ldw = side == 'L' ? std::max(1, n) : std::max(1, m);
    auto W = cudalib::DeviceBufferPool<T>::acquire(qr::workCount(ldw, k));
    if (m == 0 || n == 0 || k == 0) return;
    const LarfbLayout<T> layout(side, direct, storev, m, n, k, V, ldv, C, ldc);
    if (side == 'L')
        applyLeft<T>(layout, storev, trans, m, n, k, ldv, Tm, ldt, ldc, W.data(), ldw);
    else
        applyRight<T>(layout, trans, m, n, k, ldv, Tm, ldt, ldc, W.data(), ldw);
}

#define VEXA_INSTANTIATE_LARFB(T)                                                                            \
    template void LARFB<T>(char, char, char, char, int, int, int, const T*, int, const T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_LARFB)
#undef VEXA_INSTANTIATE_LARFB

}  // namespace vexa
