// Rows of ratio_table for the products and the factorisations of linear systems: gemm in
// the four precisions, getrf, gesv, potrf and geqrf, and the library's own gemv ('T') and
// symv kernels. Each result is checked: products against the direct call's, factors by
// solving with them, R by its column norms.
#ifndef VEXA_BENCH_RATIOROWSBASIC_H
#define VEXA_BENCH_RATIOROWSBASIC_H

#include "RatioChecks.h"
#include "RatioTable.h"
#include "blas/Gemv.h"
#include "blas/Symv.h"
#include "vexa.h"

#include <cuda_runtime.h>

#include <string>
#include <type_traits>
#include <vector>

extern "C" {
// Declared with C linkage, so the linker matches them by name alone: a parameter list that differs
// from the definition still links and passes wrong arguments at run time.
vexaStatus vexaDgetrf(int, int, double*, int, int*);
vexaStatus vexaDeviceDgetrf(int, int, double*, int, int*);
vexaStatus vexaDgeqrf(int, int, double*, int, double*);
vexaStatus vexaDeviceDgeqrf(int, int, double*, int, double*);
vexaStatus vexaSpotrf(char, int, float*, int);
vexaStatus vexaDeviceSpotrf(char, int, float*, int);
vexaStatus vexaDpotrf(char, int, double*, int);
vexaStatus vexaDeviceDpotrf(char, int, double*, int);

// Not among the host bridge's routines.
void sgesv_(const int*, const int*, float*, const int*, int*, float*, const int*, int*);
}

namespace ratiotable {

using cf = vexa::Complex<float>;
using cd = vexa::Complex<double>;

template <class T>
constexpr bool complexType = vexa::isComplex<T>;

// A status of 0 becomes the empty string, the form in which the checks also report success;
// statusText("info", 3) gives "info 3".
inline std::string statusText(const char* what, int status) {
    return status == 0 ? "" : std::string(what) + " " + std::to_string(status);
}

// Converts a scalar to the type the public interface takes by value: complex numbers are rebuilt
// part by part, and real ones pass through unchanged.
template <class T>
auto pub(T v) {
    if constexpr (std::is_same_v<T, cf>) return vexaFloatComplex{v.x, v.y};
    else if constexpr (std::is_same_v<T, cd>) return vexaDoubleComplex{v.x, v.y};
    else return v;
}
// The pointer counterpart of pub: nothing is copied, the same memory is viewed as the public
// complex type. This relies on both structs having the same layout, a real part followed by an
// imaginary part.
template <class T>
auto cast(T* p) {
    if constexpr (std::is_same_v<T, cf>) return reinterpret_cast<vexaFloatComplex*>(p);
    else if constexpr (std::is_same_v<T, cd>) return reinterpret_cast<vexaDoubleComplex*>(p);
    else return p;
}

// ||b - A x||_F / (||A||_F ||x||_F n eps) for the n x n matrix a and the n x k x, b.
template <class T>
std::string solveResidual(const std::vector<T>& a, int n, int k, const std::vector<T>& x, const std::vector<T>& b) {
    // Takes only the first n * k elements, so b may be longer; r is a copy because the product
    // below overwrites it.
    std::vector<T> r(b.begin(), b.begin() + std::size_t(n) * k);
    // With alpha = -1 and beta = 1, r goes from b to b - A x in one call.
    hostGemm<T>("N", "N", n, k, n, T(-1), a.data(), n, x.data(), n, T(1), r.data(), n);
    const double error = frobenius(r) / (frobenius(a) * frobenius(x.data(), std::size_t(n) * k) * n * epsilon<T>());
    // For n = 1000 in double precision the limit of 30 admits a relative residual of about 30 *
    // 1000 * 2.2e-16 = 6.7e-12. A NaN in x makes the error NaN, the comparison is then false, and
    // the result is reported as a failure.
    return error <= kTolerance ? "" : failure("residual of the solution", error);
}

// ---- gemm --------------------------------------------------------------------------

template <class T>
vexaStatus gemmCall(bool device, int n, const T* a, const T* b, T* c) {
    // The device flag and the pointers must agree: host arrays for the host form, device arrays
    // for the device form. In each branch the conditional picks between two functions, which
    // therefore need identical signatures. The matrices are square, so n serves as every dimension
    // and leading dimension.
    const T one(1), zero(0);
    // The const is dropped only to fit the pointer conversion; gemm reads a and b and writes c.
    auto* ca = cast(const_cast<T*>(a));
    auto* cb = cast(const_cast<T*>(b));
    if constexpr (std::is_same_v<T, float>)
        return (device ? vexaDeviceSgemm : vexaSgemm)('N', 'N', n, n, n, one, ca, n, cb, n, zero, cast(c), n);
    else if constexpr (std::is_same_v<T, double>)
        return (device ? vexaDeviceDgemm : vexaDgemm)('N', 'N', n, n, n, one, ca, n, cb, n, zero, cast(c), n);
    else if constexpr (std::is_same_v<T, cf>)
        return (device ? vexaDeviceCgemm : vexaCgemm)('N', 'N', n, n, n, pub(one), ca, n, cb, n, pub(zero), cast(c), n);
    else
        return (device ? vexaDeviceZgemm : vexaZgemm)('N', 'N', n, n, n, pub(one), ca, n, cb, n, pub(zero), cast(c), n);
}

// The product against the direct one: ||C - C_direct||_F / (||A||_F ||B||_F n eps).
template <class T>
std::string compareProduct(const std::vector<T>& c, const std::vector<T>& reference, double scale, int n) {
    // The reference stays empty until the direct side's check has stored its product, so the
    // direct side has to come first.
    if (reference.empty()) return "no reference (the direct call failed)";
    std::vector<T> d(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) d[i] = c[i] - reference[i];
    // Here scale is ||A||_F ||B||_F, computed once by the caller. Rounding errors of a product
    // grow with the operands' norms rather than with the norm of C, so cancellation in C does not
    // tighten the test.
    const double error = frobenius(d) / (scale * n * epsilon<T>());
    return error <= kTolerance ? "" : failure("product against the direct one", error);
}

// Returns the direct time.
template <class T>
double gemmRow(const char* name, int n) {
    const std::size_t e = std::size_t(n) * n;
    const auto a = randomMatrix<T>(e, 1), b = randomMatrix<T>(e, 2);
    const double scale = frobenius(a) * frobenius(b);
    std::vector<T> c(e), reference;
    // The Sides below capture these arrays and the host vectors by reference, so they can be used
    // only until this function returns.
    DeviceArray<T> da(a), db(b), dc(e);
    // Nothing is prepared for the direct call: beta is zero, so gemm does not read the old
    // contents of c.
    Side direct{[] {}, [&] {
                    const T one(1), zero(0);
                    vexa::fortran::gemm(Tag<T>{}, "N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero,
                                        c.data(), &n, FortranLength(1), FortranLength(1));
                    return std::string();
                },
                [&] {
                    // A copy is needed because the host side writes its own product into the same
                    // c.
                    reference = c;
                    return std::string();
                }};
    // Clearing c first removes the direct product left there; otherwise a host call that wrote
    // nothing would compare equal to the reference.
    Side host{[&] { std::fill(c.begin(), c.end(), T(0)); },
              [&] { return statusText("status", gemmCall<T>(false, n, a.data(), b.data(), c.data())); },
              [&] { return compareProduct(c, reference, scale, n); }};
    Side device{[&] { cudaMemset(dc.data, 0, e * sizeof(T)); },
                [&] {
                    const vexaStatus s = gemmCall<T>(true, n, da.data, db.data, dc.data);
                    // Kernel launches return before the device has finished, so the wait belongs
                    // inside the run step; without it the work could still be under way when the
                    // step ends.
                    cudaThreadSynchronize();
                    return statusText("status", s);
                },
                [&] { return compareProduct(dc.download(), reference, scale, n); }};
    // An element of C takes n multiply-add pairs: 2 operations each for real numbers, 8 for
    // complex ones (6 for the product, 2 for the sum). For n = 1000 that is 2e9 or 8e9. The
    // leading double keeps the product out of int range.
    const double flops = (complexType<T> ? 8.0 : 2.0) * n * double(n) * n;
    return row(name, std::to_string(n), {flops, 0}, direct, host, device);
}

// ---- factorisations ----------------------------------------------------------------

// A factorisation of the n x n matrix a0 in place, with `work` elements of W (pivots,
// tau): the direct call, the host and the device form, each checked by `check` on the
// factored matrix and the work array.
template <class T, class W>
void factorRow(const char* name, int n, double flops, const std::vector<T>& a0, std::size_t workSize,
               const std::function<int(T*, W*)>& directCall, const std::function<vexaStatus(T*, W*)>& hostCall,
               const std::function<vexaStatus(T*, W*)>& deviceCall,
               const std::function<std::string(const std::vector<T>&, const std::vector<W>&)>& check) {
    // One pair of host arrays serves both the direct and the host side, while the device side has
    // its own pair, with the work array in device memory too.
    std::vector<T> a(a0);
    std::vector<W> w(workSize);
    DeviceArray<T> da(a0);
    DeviceArray<W> dw(workSize);
    // A factorisation overwrites its input, so each run has to start from a0 again; factoring a
    // matrix that is already factored would give factors of something else.
    const auto fresh = [&] { a = a0; };
    Side direct{fresh, [&] { return statusText("info", directCall(a.data(), w.data())); }, [&] { return check(a, w); }};
    Side host{fresh, [&] { return statusText("status", hostCall(a.data(), w.data())); }, [&] { return check(a, w); }};
    Side device{[&] { da.upload(a0); },
                [&] {
                    const vexaStatus s = deviceCall(da.data, dw.data);
                    cudaThreadSynchronize();
                    return statusText("status", s);
                },
                [&] { return check(da.download(), dw.download()); }};
    row(name, std::to_string(n), {flops, 0}, direct, host, device);
}

// This is 2/3 n^3 for a square real matrix, and four times that for complex numbers, whose
// multiply-add costs 8 real operations instead of 2. For n = 300: 27e6 - 9e6 = 18e6 real, 72e6
// complex.
inline double luFlops(double n, bool complex) { return (complex ? 4 : 1) * (n * n * n - n * n * n / 3); }

// Solves A x = b with the LU factors and pivots of A (b = A times ones) and returns the
// scaled residual.
template <class T>
std::string luCheck(const std::vector<T>& a0, int n, const std::vector<T>& lu, const std::vector<int>& pivots) {
    // Choosing b = A times ones gives a system with a known solution near ones, but the verdict
    // rests on the residual against a0, so an ill-conditioned A does not fail good factors.
    std::vector<T> ones(std::size_t(n), T(1)), b(static_cast<std::size_t>(n));
    hostGemm<T>("N", "N", n, 1, n, T(1), a0.data(), n, ones.data(), n, T(0), b.data(), n);
    std::vector<T> x(b);
    // The pivots are 1-based and describe successive row swaps, not a finished permutation, so
    // they must be applied in ascending order. With n = 3 and pivots 3, 3, 3, (b0, b1, b2) becomes
    // (b2, b1, b0), then (b2, b0, b1), and the last swap changes nothing.
    for (int i = 0; i < n; ++i) {
        const int p = pivots[std::size_t(i)] - 1;
        // Tested before the swap, as a bad pivot would index outside x.
        if (p < 0 || p >= n) return "pivot out of range";
        std::swap(x[std::size_t(i)], x[std::size_t(p)]);
    }
    const T one(1);
    int k = 1;
    // L y = P b first, then U x = y. Both factors share one array: L has an implied unit diagonal,
    // hence "U" for unit here, and the stored diagonal belongs to U, hence "N" in the second call.
    vexa::fortran::trsm(Tag<T>{}, "L", "L", "N", "U", &n, &k, &one, lu.data(), &n, x.data(), &n, FortranLength(1),
                        FortranLength(1), FortranLength(1), FortranLength(1));
    vexa::fortran::trsm(Tag<T>{}, "L", "U", "N", "N", &n, &k, &one, lu.data(), &n, x.data(), &n, FortranLength(1),
                        FortranLength(1), FortranLength(1), FortranLength(1));
    return solveResidual(a0, n, 1, x, b);
}

// Works for float, double and single complex: the last branch below calls the single complex
// routines, so a double complex T would not compile.
template <class T>
void getrfRow(const char* name, int n) {
    const auto a0 = randomMatrix<T>(std::size_t(n) * n, 3);
    std::function<int(T*, int*)> direct = [=](T* a, int* p) {
        int info, nn = n;
        vexa::fortran::getrf(Tag<T>{}, &nn, &nn, a, &nn, p, &info);
        return info;
    };
    auto form = [=](bool device) {
        return std::function<vexaStatus(T*, int*)>([=](T* a, int* p) {
            if constexpr (std::is_same_v<T, float>) return (device ? vexaDeviceSgetrf : vexaSgetrf)(n, n, a, n, p);
            else if constexpr (std::is_same_v<T, double>) return (device ? vexaDeviceDgetrf : vexaDgetrf)(n, n, a, n, p);
            else return (device ? vexaDeviceCgetrf : vexaCgetrf)(n, n, cast(a), n, p);
        });
    };
    factorRow<T, int>(name, n, luFlops(n, complexType<T>), a0, std::size_t(n), direct, form(false), form(true),
                      [&a0, n](const std::vector<T>& lu, const std::vector<int>& p) { return luCheck(a0, n, lu, p); });
}

// sgesv with one right-hand side stored after A.
inline void gesvRow(int n) {
    // The operand holds e + n values: the matrix in the first e, the right-hand side after it. For
    // n = 3 the matrix takes elements 0 to 8 and b takes 9 to 11, so one upload or reset restores
    // both.
    const std::size_t e = std::size_t(n) * n;
    const auto a0 = randomMatrix<float>(e + n, 4);
    // Untouched copies for the check, since gesv replaces A by its factors and b by the solution.
    const std::vector<float> a(a0.begin(), a0.begin() + e), b(a0.begin() + e, a0.end());
    std::function<int(float*, int*)> direct = [=](float* ab, int* p) {
        int info, nn = n, one = 1;
        sgesv_(&nn, &one, ab, &nn, p, ab + e, &nn, &info);
        return info;
    };
    auto form = [=](bool device) {
        return std::function<vexaStatus(float*, int*)>(
            [=](float* ab, int* p) { return (device ? vexaDeviceSgesv : vexaSgesv)(n, 1, ab, n, p, ab + e, n); });
    };
    // The added 2 n^2 counts the two triangular solves, n^2 operations each.
    factorRow<float, int>("sgesv", n, luFlops(n, false) + 2.0 * n * n, a0, std::size_t(n), direct, form(false),
                          form(true), [&](const std::vector<float>& ab, const std::vector<int>&) {
                              // The solution is read from where b was stored; the pivots are not
                              // needed because gesv has already applied them.
                              return solveResidual(a, n, 1, std::vector<float>(ab.begin() + e, ab.end()), b);
                          });
}

// Cholesky needs a positive definite matrix, so the operand is built with a diagonal shift of 2 n.
// There are no pivots or tau: the work array has one element that the calls and the check ignore.
template <class T>
void potrfRow(const char* name, int n) {
    const auto a0 = randomMatrix<T>(std::size_t(n) * n, 5, true, n);
    std::function<int(T*, T*)> direct = [=](T* a, T*) {
        int info, nn = n;
        vexa::fortran::potrf(Tag<T>{}, "L", &nn, a, &nn, &info, FortranLength(1));
        return info;
    };
    auto form = [=](bool device) {
        return std::function<vexaStatus(T*, T*)>([=](T* a, T*) {
            if constexpr (std::is_same_v<T, float>) return (device ? vexaDeviceSpotrf : vexaSpotrf)('L', n, a, n);
            else return (device ? vexaDeviceDpotrf : vexaDpotrf)('L', n, a, n);
        });
    };
    // solve L L^T x = b, b = A times ones
    auto check = [&a0, n](const std::vector<T>& l, const std::vector<T>&) {
        std::vector<T> ones(std::size_t(n), T(1)), b(static_cast<std::size_t>(n));
        hostGemm<T>("N", "N", n, 1, n, T(1), a0.data(), n, ones.data(), n, T(0), b.data(), n);
        std::vector<T> x(b);
        const T one(1);
        int nn = n, k = 1;
        // The order matters: "N" solves L y = b, then "T" solves L^T x = y in the same vector.
        // Only the lower triangle of l is read, so whatever the upper one holds has no effect.
        for (const char* trans : {"N", "T"})
            vexa::fortran::trsm(Tag<T>{}, "L", "L", trans, "N", &nn, &k, &one, l.data(), &nn, x.data(), &nn,
                                FortranLength(1), FortranLength(1), FortranLength(1), FortranLength(1));
        return solveResidual(a0, n, 1, x, b);
    };
    factorRow<T, T>(name, n, double(n) * n * n / 3, a0, 1, direct, form(false), form(true), check);
}

template <class T>
void geqrfRow(const char* name, int n) {
    const auto a0 = randomMatrix<T>(std::size_t(n) * n, 6);
    // Workspace for the direct call only, 64 columns of n elements, allowing LAPACK to use blocks
    // of columns; geqrf itself requires at least n elements. It is captured by reference and
    // allocated once, outside the call.
    std::vector<T> work(std::size_t(n) * 64);
    std::function<int(T*, T*)> direct = [=, &work](T* a, T* tau) {
        int info, nn = n, lw = static_cast<int>(work.size());
        vexa::fortran::geqrf(Tag<T>{}, &nn, &nn, a, &nn, tau, work.data(), &lw, &info);
        return info;
    };
    auto form = [=](bool device) {
        return std::function<vexaStatus(T*, T*)>([=](T* a, T* tau) {
            if constexpr (std::is_same_v<T, float>) return (device ? vexaDeviceSgeqrf : vexaSgeqrf)(n, n, a, n, tau);
            else return (device ? vexaDeviceDgeqrf : vexaDgeqrf)(n, n, a, n, tau);
        });
    };
    // Q is orthogonal: column j of R has the norm of column j of A
    auto check = [&a0, n](const std::vector<T>& r, const std::vector<T>&) {
        double worst = 0;
        for (int j = 0; j < n; ++j) {
            const std::size_t at = std::size_t(j) * n;
            const double norm = frobenius(a0.data() + at, std::size_t(n));
            // Only the first j + 1 entries of column j belong to R; below the diagonal geqrf keeps
            // the vectors that define Q, which would spoil the norm. Column 0 is thus judged by
            // the single entry R(0,0), up to sign the norm of A's first column.
            worst = std::max(worst, std::fabs(frobenius(r.data() + at, std::size_t(j) + 1) - norm) / norm);
        }
        const double error = worst / (n * epsilon<T>());
        return error <= kTolerance ? std::string() : failure("column norms of R", error);
    };
    factorRow<T, T>(name, n, 4.0 / 3.0 * n * double(n) * n, a0, std::size_t(n), direct, form(false), form(true),
                    check);
}

// ---- the library's own gemv ('T') and symv kernels against the host BLAS ------------

template <class T>
void kernelRow(const char* name, bool symmetric, int n) {
    const std::size_t e = std::size_t(n) * n;
    // symv is told to read only the lower triangle, but the operand is mirrored in full, so it is
    // the same matrix whichever triangle is looked at.
    const auto a = symmetric ? symmetricMatrix<T>(n, 7) : randomMatrix<T>(e, 7);
    const auto x = randomMatrix<T>(std::size_t(n), 8);
    std::vector<T> y(static_cast<std::size_t>(n)), reference;
    DeviceArray<T> da(a), dx(x), dy(static_cast<std::size_t>(n));
    const T one(1), zero(0);
    const double scale = frobenius(a) * frobenius(x);
    auto compare = [&](const std::vector<T>& got) {
        // As in the gemm rows, the direct side's check has to run first to fill the reference.
        if (reference.empty()) return std::string("no reference (the direct call failed)");
        std::vector<T> d(got.size());
        for (std::size_t i = 0; i < got.size(); ++i) d[i] = got[i] - reference[i];
        const double error = frobenius(d) / (scale * n * epsilon<T>());
        return error <= kTolerance ? std::string() : failure("y against the host BLAS", error);
    };
    Side direct{[] {},
                [&] {
                    int nn = n, inc = 1;
                    if (symmetric)
                        vexa::fortran::symv(Tag<T>{}, "L", &nn, &one, a.data(), &nn, x.data(), &inc, &zero, y.data(),
                                            &inc, FortranLength(1));
                    else
                        vexa::fortran::gemv(Tag<T>{}, "T", &nn, &nn, &one, a.data(), &nn, x.data(), &inc, &zero,
                                            y.data(), &inc, FortranLength(1));
                    return std::string();
                },
                [&] {
                    reference = y;
                    return std::string();
                }};
    // The product uses beta = 0 and does not need this; clearing y keeps a result of an earlier
    // run from passing the check.
    Side device{[&] { cudaMemset(dy.data, 0, n * sizeof(T)); },
                [&] {
                    if (symmetric) vexa::symv<T>('L', n, one, da.data, n, dx.data, 1, zero, dy.data, 1);
                    else vexa::gemv<T>('T', n, n, one, da.data, n, dx.data, 1, zero, dy.data, 1);
                    // The kernel calls' own results are not examined here, so an execution error
                    // is picked up from the synchronisation, which also waits for y to be
                    // complete.
                    return statusText("CUDA error", int(cudaThreadSynchronize()));
                },
                [&] { return compare(dy.download()); }};
    // memory-bound: the matrix (the stored triangle for symv) is read once
    const double bytes = (symmetric ? 0.5 : 1.0) * double(e) * sizeof(T);
    // Both kernels count 2 n^2 operations, since symv uses each stored off-diagonal element twice.
    // For n = 1000 in double precision that is 2e6 operations on 8e6 bytes for gemv and 4e6 bytes
    // for symv. There is no host form to time, hence the empty optional.
    row(name, std::to_string(n), {2.0 * double(e), bytes}, direct, std::nullopt, device);
}

}  // namespace ratiotable

#endif
