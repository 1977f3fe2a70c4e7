// Band LU solve on the device.
#include "solvers/Gbtrs.h"

#include "cudalib/DeviceBlas.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"
#include "solvers/BandSupport.h"
#include "solvers/LuSupport.h"

#include <algorithm>
#include <vector>

namespace vexa {

// Applies L column by column to whole rows of B, and U to one right-hand side at a time. The
// argument check runs first and upper-cases trans, so the solver can branch on 'N' alone. The
// pivots then steer the row swaps from the host, while the factors stay on the device.
void gbtrsCheckArgs(char& trans, int n, int kl, int ku, int nrhs, const void* ab, int ldab, const int* ipiv,
                    const void* b, int ldb) {
    trans = toUpper(trans);
    if (!isOneOf(trans, "NT")) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (kl < 0) throwArgumentError(-3);
    if (ku < 0) throwArgumentError(-4);
    if (nrhs < 0) throwArgumentError(-5);
    // Widened because the sum can pass the int range: kl = 2^30 already gives more than 2^31.
    if (static_cast<long long>(ldab) < 2LL * kl + ku + 1) throwArgumentError(-7);
    if (ldb < n) throwArgumentError(-10);
    if (nrhs == 0 || n == 0) return;
    if (ab == nullptr) throwArgumentError(-6);
    if (ipiv == nullptr) throwArgumentError(-8);
    if (b == nullptr) throwArgumentError(-9);
}

// With A = P L U, 'N' works through P and L first and U last; 'T' starts with U^T and ends with
// L^T and P.
template <class T>
void gbtrs(char trans, int n, int kl, int ku, int nrhs, const T* ab, int ldab, const int* ipiv, T* b, int ldb) {
    gbtrsCheckArgs(trans, n, kl, ku, nrhs, ab, ldab, ipiv, b, ldb);
    if (nrhs == 0 || n == 0) return;
    // The pivots on the host, read once and checked before any GPU work
    const std::vector<int> piv = lu::hostPivots(n, ipiv);
    lu::checkPivots(piv, n, -8);

    // Fill-in gives U kl + ku superdiagonals: for kl = 2, ku = 1 the diagonal is row 4 and the
    // multipliers are rows 5 and 6.
    const int kd = kl + ku + 1;  // band row of U's diagonal
    auto B = [&](int r, int c) { return b + offsetOf(r, c, ldb); };
    auto AB = [&](int r, int c) { return ab + offsetOf(r, c, ldab); };
    if (trans == 'N') {
        if (kl > 0) {
            for (int i = 1; i <= n - 1; ++i) {
                // Clipped at the last row: for n = 5 and kl = 2, column 4 has one multiplier.
                const int lm = std::min(kl, n - i);
                const int l = piv[static_cast<std::size_t>(i - 1)];
                // B(i, :) <-> B(ipiv(i), :)
                if (l != i) cublasCall::swap(nrhs, B(l, 1), ldb, B(i, 1), ldb);
                // B(i + 1 : i + lm, :) -= L(i + 1 : i + lm, i) * B(i, :)
                cublasCall::geru(lm, nrhs, T(-1), AB(kd + 1, i), 1, B(i, 1), ldb, B(i + 1, 1), ldb);
            }
        }
        // B(:, c) := U^-1 B(:, c)
        for (int c = 1; c <= nrhs; ++c) cublasCall::tbsv('U', 'N', 'N', n, kl + ku, ab, ldab, B(1, c), 1);
    } else {
        // B(:, c) := U^-T B(:, c)
        for (int c = 1; c <= nrhs; ++c) cublasCall::tbsv('U', 'T', 'N', n, kl + ku, ab, ldab, B(1, c), 1);
        if (kl > 0) {
            // The 'N' sweep in reverse: row i needs the finished rows below it, and its swap must
            // follow its update.
            for (int i = n - 1; i >= 1; --i) {
                const int lm = std::min(kl, n - i);
                // B(i, :) -= L(i + 1 : i + lm, i)^T * B(i + 1 : i + lm, :)
                cublasCall::gemv('T', lm, nrhs, T(-1), B(i + 1, 1), ldb, AB(kd + 1, i), 1, T(1), B(i, 1), ldb);
                const int l = piv[static_cast<std::size_t>(i - 1)];
                // B(i, :) <-> B(ipiv(i), :)
                if (l != i) cublasCall::swap(nrhs, B(l, 1), ldb, B(i, 1), ldb);
            }
        }
    }
}

#define VEXA_INSTANTIATE_GBTRS(T) \
    template void gbtrs<T>(char, int, int, int, int, const T*, int, const int*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GBTRS)
#undef VEXA_INSTANTIATE_GBTRS

}  // namespace vexa
