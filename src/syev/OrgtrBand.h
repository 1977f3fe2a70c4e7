// The orthogonal (unitary) factor Q1 of the dense-to-band reduction, from the reflectors
// it leaves below the kd-th subdiagonal of A: formed in A (orgtrBand) or applied to a
// matrix C (ormtrBand). Both move the reflectors kd columns to the right, into QR layout
// in the trailing (n - kd) x (n - kd) block, put the identity into the first kd rows and
// columns, and hand the trailing block to the QR family's generation or application.
// The upper layout (reflectors above the kd-th superdiagonal, as xSYTRD leaves them for
// kd = 1) is the mirror image: the reflectors move kd columns to the left into QL layout
// in the leading block, which goes to the QL family.
#ifndef VEXA_SYEV_ORGTRBAND_H
#define VEXA_SYEV_ORGTRBAND_H

namespace vexa {

// A := Q1 (n x n). n >= 2, 1 <= kd <= n, lda >= n; tau holds n - kd factors.
template <class T>
void orgtrBand(char uplo, int n, int kd, T* A, int lda, const T* tau);

// C := op(Q1) C (side 'L') or C op(Q1) (side 'R'); A is left rearranged.
template <class T>
void ormtrBand(char side, char uplo, char trans, int n, int kd, T* A, int lda, const T* tau, T* C, int ldc);

}  // namespace vexa

#endif
