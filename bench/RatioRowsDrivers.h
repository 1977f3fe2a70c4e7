// Rows of ratio_table for the drivers: gesvd ('N','N' and 'S','S'), syev ('N' and 'V'),
// syevx (the lowest tenth of the eigenvalues with vectors), geev ('N','N' and 'V','V'),
// the reductions sytrd, gebrd and gehrd, gels and gglse. Every result is checked: values
// against the host LAPACK's, vectors and factors by scaled residuals, the reductions by
// what they preserve (eigenvalues or singular values of the reduced matrix, norm and
// trace of the Hessenberg matrix), least-squares solutions by their optimality.
#ifndef VEXA_BENCH_RATIOROWSDRIVERS_H
#define VEXA_BENCH_RATIOROWSDRIVERS_H

#include "RatioChecks.h"
#include "RatioRowsBasic.h"
#include "RatioTable.h"
#include "ev/EvEntryPoints.h"
#include "qr/LeastSquaresEntryPoints.h"
#include "svd/SvdEntryPoints.h"
#include "syev/SymmetricEigenEntryPoints.h"
#include "vexa.h"

#include <cuda_runtime.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

extern "C" {
// Fortran takes its arguments by address, and the trailing std::size_t values are the lengths of
// the character arguments, passed by value in the same order. dsyev_ has two character arguments
// and so two lengths, dsyevx_ three, sgels_ one.
void dsyev_(const char*, const char*, const int*, double*, const int*, double*, double*, const int*, int*,
            std::size_t, std::size_t);
void dsyevx_(const char*, const char*, const char*, const int*, double*, const int*, const double*, const double*,
             const int*, const int*, const double*, int*, double*, double*, const int*, double*, const int*, int*,
             int*, int*, std::size_t, std::size_t, std::size_t);
void dgeev_(const char*, const char*, const int*, double*, const int*, double*, double*, double*, const int*,
            double*, const int*, double*, const int*, int*, std::size_t, std::size_t);
// No character arguments here, so no trailing lengths; the same holds for dgehrd_, dsterf_ and
// sgglse_.
void dgebrd_(const int*, const int*, double*, const int*, double*, double*, double*, double*, double*, const int*,
             int*);
void dgehrd_(const int*, const int*, const int*, double*, const int*, double*, double*, const int*, int*);
void dsterf_(const int*, double*, double*, int*);
void sgels_(const char*, const int*, const int*, const int*, float*, const int*, float*, const int*, float*,
            const int*, int*, std::size_t);
void sgglse_(const int*, const int*, const int*, float*, const int*, float*, const int*, float*, float*, float*,
             float*, const int*, int*);
}

namespace ratiotable {

// A square size prints as one number and others as rows x columns: (512, 512) gives "512", (1000,
// 200) gives "1000x200".
inline std::string sizeText(int m, int n) { return m == n ? std::to_string(n) : std::to_string(m) + "x" + std::to_string(n); }

// The library's device side: inputs uploaded before each run, outputs downloaded into the
// host arrays after it, then the host side's check.
template <class Call>
Side deviceSide(const std::function<void()>& upload, Call call, const std::function<void()>& download,
                const std::function<std::string()>& check) {
    // The lambdas copy the four callables, but what those captured by reference stays in the
    // calling row function, so the Side must not outlive that function's locals.
    return Side{upload,
                [=] {
                    const vexaStatus s = call();
                    // Device work may still be running when the call returns. Waiting here, inside
                    // the timed part, makes the measured time cover the work itself and not just
                    // its launch.
                    cudaThreadSynchronize();
                    return statusText("status", s);
                },
                [=] {
                    // The download belongs to the check, which time() calls after stopping the
                    // clock and only when the run succeeded. Transfers therefore never count
                    // towards the device time.
                    download();
                    return check();
                }};
}

// ---- gesvd -------------------------------------------------------------------------

template <class T>
vexaStatus gesvdCall(bool device, char job, int m, int n, T* a, T* s, T* u, int ldu, T* vt, int ldvt) {
    // The conditional picks between functions of one type, so the device and host forms must keep
    // the same signature. The leading dimension of a is m, meaning the matrix is stored without
    // gaps between columns. Any T other than float takes the double precision calls.
    if constexpr (std::is_same_v<T, float>)
        return (device ? vexaDeviceSgesvd : vexaSgesvd)(job, job, m, n, a, m, s, u, ldu, vt, ldvt);
    else
        return (device ? vexaDeviceDgesvd : vexaDgesvd)(job, job, m, n, a, m, s, u, ldu, vt, ldvt);
}

// Calls the host gesvd twice: first with a work length of -1, which only asks for the best
// workspace size, then with a workspace of that size. The same job letter serves U and VT. Returns
// LAPACK's info, 0 on success; a is overwritten.
template <class T>
int hostGesvd(char job, int m, int n, T* a, T* s, T* u, int ldu, T* vt, int ldvt) {
    const char jobs[2] = {job, 0};
    int info = 0, query = -1;
    T size(0);
    vexa::fortran::gesvd(Tag<T>{}, jobs, jobs, &m, &n, a, &m, s, u, &ldu, vt, &ldvt, &size, &query, &info,
                         FortranLength(1), FortranLength(1));
    // LAPACK returns the size as a floating-point number and int() truncates it, so one extra
    // element covers a value that was rounded down.
    int lwork = int(size) + 1;
    std::vector<T> work(static_cast<std::size_t>(lwork));
    vexa::fortran::gesvd(Tag<T>{}, jobs, jobs, &m, &n, a, &m, s, u, &ldu, vt, &ldvt, work.data(), &lwork, &info,
                         FortranLength(1), FortranLength(1));
    return info;
}

// The singular values of the random m x n matrix of seed 11, by the host (cached).
template <class T>
const std::vector<T>& referenceSingularValues(int m, int n) {
    // Each T has its own cache, keyed by shape. References into a std::map stay valid when other
    // shapes are added, so callers may keep the returned reference.
    static std::map<std::pair<int, int>, std::vector<T>> cache;
    // try_emplace leaves an existing entry alone. An entry that stayed empty because the host call
    // failed is also kept, so the computation is not tried again.
    auto [it, fresh] = cache.try_emplace({m, n});
    if (fresh) {
        benchsupport::WholeMachineHostBlas cores;
        // The matrix is a private copy because gesvd destroys it. Shape and seed must match those
        // in gesvdRow and gebrdRow, or the checks would compare values of different matrices.
        std::vector<T> a = randomMatrix<T>(std::size_t(m) * n, 11), s(std::size_t(std::min(m, n)));
        T none(0);
        // With job 'N' LAPACK does not reference U and VT, so one dummy element with leading
        // dimension 1 stands for both. A failure leaves the vector empty, which the checks report
        // as "no reference values".
        if (hostGesvd<T>('N', m, n, a.data(), s.data(), &none, 1, &none, 1) != 0) s.clear();
        it->second = s;
    }
    return it->second;
}

// Times one gesvd shape on the three sides. They share the host arrays a, s, u and vt, which works
// because row() runs them one after another and each run is checked before the next one overwrites
// its results.
template <class T>
void gesvdRow(const char* name, char job, int m, int n) {
    // For 'S' U is m x k and VT is k x n: a 1000 x 200 matrix gives k = 200, ldu = 1000 and ldvt =
    // 200. For 'N' both arrays shrink to a single element, as LAPACK still demands leading
    // dimensions of at least 1.
    const int k = std::min(m, n), ldu = job == 'S' ? m : 1, ldvt = job == 'S' ? k : 1;
    const auto a0 = randomMatrix<T>(std::size_t(m) * n, 11);
    // Computed, or taken from the cache, before row() starts, so the reference is never part of a
    // timing.
    const std::vector<T>& reference = referenceSingularValues<T>(m, n);
    std::vector<T> a(a0), s(static_cast<std::size_t>(k)), u(std::size_t(ldu) * (job == 'S' ? k : 1)),
        vt(std::size_t(ldvt) * (job == 'S' ? n : 1));
    // Without vectors, matching singular values are the whole test. With 'S' the product of the
    // factors must also give back a0, which catches vectors that do not belong to their values.
    auto check = [&] {
        if (reference.empty()) return std::string("no reference values");
        std::string f = compareValues("singular values against the host's", s, reference, std::max(m, n));
        if (!f.empty() || job != 'S') return f;
        // A = U diag(s) VT
        std::vector<T> us(u), product(a0.size());
        // Scaling column j of U by s[j] applies diag(s) without forming it, so a single matrix
        // product then rebuilds A.
        for (int j = 0; j < k; ++j)
            for (int i = 0; i < m; ++i) us[i + std::size_t(j) * m] *= s[std::size_t(j)];
        hostGemm<T>("N", "N", m, n, k, T(1), us.data(), m, vt.data(), k, T(0), product.data(), m);
        return compareMatrices("A - U S VT", product, a0, std::max(m, n));
    };
    // gesvd overwrites its input, so every run, the warm-up included, must start from a fresh
    // copy. Otherwise the next run would decompose the leftovers of the last one.
    const auto fresh = [&] { a = a0; };
    // The timed direct call includes hostGesvd's workspace query and allocation. The other rows
    // allocate their LAPACK workspace once, outside the timing.
    Side direct{fresh, [&] { return statusText("info", hostGesvd<T>(job, m, n, a.data(), s.data(), u.data(), ldu, vt.data(), ldvt)); }, check};
    Side host{fresh, [&] { return statusText("status", gesvdCall<T>(false, job, m, n, a.data(), s.data(), u.data(), ldu, vt.data(), ldvt)); }, check};
    // Device memory is allocated once here, ahead of row(), and reused by each device run; its
    // allocation is not timed.
    DeviceArray<T> da(a0), ds(s.size()), du(u.size()), dvt(vt.size());
    Side device = deviceSide([&] { da.upload(a0); },
                             [&] { return gesvdCall<T>(true, job, m, n, da.data, ds.data, du.data, ldu, dvt.data, ldvt); },
                             [&] {
                                 // The downloads land in the same host arrays that the shared
                                 // check reads. For 'N' u and vt hold one unused element each and
                                 // are not fetched.
                                 s = ds.download();
                                 if (job == 'S') u = du.download(), vt = dvt.download();
                             },
                             check);
    // the bidiagonal reduction dominates without vectors
    const double flops = job == 'N' ? 4.0 * m * double(n) * n - 4.0 / 3.0 * double(n) * n * n : 0;
    // A zero flop count leaves the bound column empty, as with vectors. For a 1000 x 1000 matrix
    // without them the count is 4e9 - 1.33e9, about 2.67e9; the formula is the one for m >= n.
    row(name + std::string(job == 'N' ? " NN" : " SS"), sizeText(m, n), {flops, 0}, direct, host, device);
}

// ---- symmetric eigenvalues -----------------------------------------------------------

// The eigenvalues of the symmetric matrix of order n and seed 12, by the host (cached).
inline const std::vector<double>& referenceEigenvalues(int n) {
    // One cache serves syevRow, syevxRow and sytrdRow, which all build their matrix from seed 12.
    // Changing the seed in one place only would make the checks compare different matrices.
    static std::map<int, std::vector<double>> cache;
    auto [it, fresh] = cache.try_emplace(n);
    if (fresh) {
        benchsupport::WholeMachineHostBlas cores;
        std::vector<double> a = symmetricMatrix<double>(n, 12), w(static_cast<std::size_t>(n)), work(std::size_t(n) * 66);
        int info = 0, lwork = int(work.size());
        // "L" makes dsyev read the lower triangle only, and the last two arguments are the lengths
        // of the two job strings. The values come back in ascending order, which syevxRow relies
        // on when it takes the first ones as the lowest.
        dsyev_("N", "L", &n, a.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
        if (info != 0) w.clear();
        it->second = w;
    }
    return it->second;
}

// ||A Z - Z diag(w)||_F / (||A||_F n eps) for the first m columns of Z.
inline std::string eigenvectorResidual(const std::vector<double>& a, int n, const std::vector<double>& z, int m,
                                       const std::vector<double>& w) {
    // r first receives Z diag(w), column j of Z times w[j]. The matrix product below then turns it
    // into the residual in place.
    std::vector<double> r(std::size_t(n) * m);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) r[i + std::size_t(j) * n] = z[i + std::size_t(j) * n] * w[std::size_t(j)];
    // With factors 1 and -1 this computes r = A Z - r. The product reads both triangles of a, so
    // callers must pass the full original matrix and not one that a solver has overwritten.
    hostGemm<double>("N", "N", n, m, n, 1.0, a.data(), n, z.data(), n, -1.0, r.data(), n);
    const double error = frobenius(r) / (frobenius(a) * n * epsilon<double>());
    // A NaN error compares false with the tolerance and so counts as a failure. The same form is
    // used in the other residual checks.
    return error <= kTolerance ? "" : failure("A Z - Z W", error);
}

// Times dsyev with or without vectors. Since syev returns the eigenvectors in the place of the
// matrix, a is both input and output, and a0 must stay untouched for the residual.
inline void syevRow(char jobz, int n) {
    const auto a0 = symmetricMatrix<double>(n, 12);
    const std::vector<double>& reference = referenceEigenvalues(n);
    std::vector<double> a(a0), w(static_cast<std::size_t>(n)), work(std::size_t(n) * 66);
    auto check = [&] {
        if (reference.empty()) return std::string("no reference values");
        std::string f = compareValues("eigenvalues against the host's", w, reference, n);
        // The vectors are examined only after the values have passed. Here a holds the
        // eigenvectors, all n columns of them, and a0 the matrix.
        return f.empty() && jobz == 'V' ? eigenvectorResidual(a0, n, a, n, w) : f;
    };
    const char job[2] = {jobz, 0};
    const auto fresh = [&] { a = a0; };
    Side direct{fresh,
                [&] {
                    int info = 0, lwork = int(work.size());
                    dsyev_(job, "L", &n, a.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
                    return statusText("info", info);
                },
                check};
    Side host{fresh, [&] { return statusText("status", vexaDsyev(jobz, 'L', n, a.data(), n, w.data())); }, check};
    DeviceArray<double> da(a0), dw(w.size());
    Side device = deviceSide([&] { da.upload(a0); }, [&] { return vexaDeviceDsyev(jobz, 'L', n, da.data, n, dw.data); },
                             [&] {
                                 w = dw.download();
                                 // The eigenvectors overwrite the device matrix, so for 'V' that
                                 // is the array to fetch. For 'N' its contents are of no use to
                                 // the check.
                                 if (jobz == 'V') a = da.download();
                             },
                             check);
    // the tridiagonal reduction dominates without vectors
    row(std::string("dsyev ") + jobz, std::to_string(n), {jobz == 'N' ? 4.0 / 3.0 * double(n) * n * n : 0, 0}, direct,
        host, device);
}

// The lowest tenth of the eigenvalues and their vectors.
inline void syevxRow(int n) {
    const auto a0 = symmetricMatrix<double>(n, 12);
    const std::vector<double>& all = referenceEigenvalues(n);
    // Integer division with a floor of one: n = 1000 asks for 100 values, n = 1005 also for 100,
    // and n = 5 for 1.
    const int wanted = std::max(1, n / 10);
    // The minimum keeps the range valid when the reference is empty after a host failure. The
    // result is then shorter than wanted, and the check reports it.
    const std::vector<double> reference(all.begin(), all.begin() + std::min<std::size_t>(all.size(), wanted));
    // w needs n entries although only the first ones are compared, because dsyevx may use the
    // whole array. z has just the wanted columns.
    std::vector<double> a(a0), w(static_cast<std::size_t>(n)), z(std::size_t(n) * wanted), work(std::size_t(n) * 72);
    std::vector<int> iwork(std::size_t(5) * n), ifail(static_cast<std::size_t>(n));
    int found = 0;
    // Range 'I' selects by index, so the interval bounds are not referenced and one dummy serves
    // for both. An abstol of zero makes LAPACK choose its own tolerance.
    const double none = 0, abstol = 0;
    auto check = [&] {
        if (int(reference.size()) != wanted) return std::string("no reference values");
        // The count is tested first, since with fewer values found the remaining entries of w and
        // columns of z would not be results of this run.
        if (found != wanted) return "found " + std::to_string(found) + " of " + std::to_string(wanted) + " values";
        std::string f = compareValues("eigenvalues against the host's", std::vector<double>(w.begin(), w.begin() + wanted), reference, n);
        return f.empty() ? eigenvectorResidual(a0, n, z, wanted, w) : f;
    };
    // Clearing found keeps a count left by an earlier run or side from satisfying the check.
    const auto fresh = [&] { a = a0; found = 0; };
    Side direct{fresh,
                [&] {
                    int info = 0, lwork = int(work.size()), il = 1;
                    // Selects eigenvalues il = 1 to wanted, counted from 1 in ascending order,
                    // hence the lowest ones.
                    dsyevx_("V", "I", "L", &n, a.data(), &n, &none, &none, &il, &wanted, &abstol, &found, w.data(),
                            z.data(), &n, work.data(), &lwork, iwork.data(), ifail.data(), &info, 1, 1, 1);
                    return statusText("info", info);
                },
                check};
    Side host{fresh,
              [&] {
                  return statusText("status", vexaDsyevx('V', 'I', 'L', n, a.data(), n, 0, 0, 1, wanted, abstol, &found,
                                                         w.data(), z.data(), n, ifail.data()));
              },
              check};
    DeviceArray<double> da(a0), dw(w.size()), dz(z.size());
    DeviceArray<int> difail(ifail.size());
    Side device = deviceSide([&] { da.upload(a0); found = 0; },
                             [&] {
                                 // The matrix, values, vectors and ifail are device arrays, but
                                 // found is passed as a host address and can be read in the check
                                 // without a download.
                                 return vexaDeviceDsyevx('V', 'I', 'L', n, da.data, n, 0, 0, 1, wanted, abstol, &found,
                                                         dw.data, dz.data, n, difail.data);
                             },
                             [&] { w = dw.download(), z = dz.download(); }, check);
    row("dsyevx", std::to_string(n) + " 10%", {}, direct, host, device);
}

// The tridiagonal reduction: the eigenvalues of (d, e) are those of A.
inline void sytrdRow(int n) {
    // The reduction is an orthogonal similarity, so its tridiagonal result must have A's
    // eigenvalues. That allows a check without forming Q, and the reference of the syev rows can
    // be reused.
    const auto a0 = symmetricMatrix<double>(n, 12);
    const std::vector<double>& reference = referenceEigenvalues(n);
    std::vector<double> a(a0), d(static_cast<std::size_t>(n)), e(static_cast<std::size_t>(n)), tau(static_cast<std::size_t>(n)), work(std::size_t(n) * 64);
    auto check = [&] {
        if (reference.empty()) return std::string("no reference values");
        // dsterf overwrites both arrays, so it works on copies. It returns the values in ascending
        // order, as dsyev does, which lets them be compared entry by entry.
        std::vector<double> values(d), off(e);
        int info = 0;
        dsterf_(&n, values.data(), off.data(), &info);
        if (info != 0) return std::string("sterf of the result failed");
        return compareValues("eigenvalues of (d, e) against A's", values, reference, n);
    };
    const auto fresh = [&] { a = a0; };
    Side direct{fresh,
                [&] {
                    int info = 0, lwork = int(work.size());
                    vexa::fortran::sytrd(Tag<double>{}, "L", &n, a.data(), &n, d.data(), e.data(), tau.data(),
                                         work.data(), &lwork, &info, FortranLength(1));
                    return statusText("info", info);
                },
                check};
    Side host{fresh, [&] { return statusText("status", vexaDsytrd('L', n, a.data(), n, d.data(), e.data(), tau.data())); }, check};
    DeviceArray<double> da(a0), dd(d.size()), de(e.size()), dtau(tau.size());
    // tau is an output that the device call must have room for, but the check uses only d and e,
    // so it is not downloaded.
    Side device = deviceSide([&] { da.upload(a0); },
                             [&] { return vexaDeviceDsytrd('L', n, da.data, n, dd.data, de.data, dtau.data); },
                             [&] { d = dd.download(), e = de.download(); }, check);
    row("dsytrd", std::to_string(n), {4.0 / 3.0 * double(n) * n * n, 0}, direct, host, device);
}

// The bidiagonal reduction: the singular values of (d, e) are those of A.
inline void gebrdRow(int n) {
    // Same seed as in gesvdRow, so a square double size shares its cached singular values.
    // Multiplying by orthogonal matrices from both sides does not change them.
    const auto a0 = randomMatrix<double>(std::size_t(n) * n, 11);
    const std::vector<double>& reference = referenceSingularValues<double>(n, n);
    std::vector<double> a(a0), d(static_cast<std::size_t>(n)), e(static_cast<std::size_t>(n)), tauq(static_cast<std::size_t>(n)), taup(static_cast<std::size_t>(n)),
        work(std::size_t(n) * 128);
    auto check = [&] {
        if (reference.empty()) return std::string("no reference values");
        // lasq1 replaces the diagonal with the singular values and destroys the off-diagonal,
        // hence the copies. Its workspace must hold 4 n elements.
        std::vector<double> values(d), off(e), scratch(std::size_t(4) * n);
        int info = 0;
        // The values come back in descending order, the same order as gesvd's, so no sorting is
        // needed before the comparison.
        vexa::fortran::lasq1(Tag<double>{}, &n, values.data(), off.data(), scratch.data(), &info);
        if (info != 0) return std::string("lasq1 of the result failed");
        return compareValues("singular values of (d, e) against A's", values, reference, n);
    };
    const auto fresh = [&] { a = a0; };
    Side direct{fresh,
                [&] {
                    int info = 0, lwork = int(work.size());
                    dgebrd_(&n, &n, a.data(), &n, d.data(), e.data(), tauq.data(), taup.data(), work.data(), &lwork,
                            &info);
                    return statusText("info", info);
                },
                check};
    Side host{fresh,
              [&] { return statusText("status", vexaDgebrd(n, n, a.data(), n, d.data(), e.data(), tauq.data(), taup.data())); },
              check};
    DeviceArray<double> da(a0), dd(d.size()), de(e.size()), dq(tauq.size()), dp(taup.size());
    Side device = deviceSide([&] { da.upload(a0); },
                             [&] { return vexaDeviceDgebrd(n, n, da.data, n, dd.data, de.data, dq.data, dp.data); },
                             [&] { d = dd.download(), e = de.download(); }, check);
    // The count is gesvdRow's with m = n: 4 - 4/3 = 8/3 of n cubed.
    row("dgebrd", std::to_string(n), {8.0 / 3.0 * double(n) * n * n, 0}, direct, host, device);
}

// The Hessenberg reduction: H = Q^T A Q keeps the Frobenius norm and the trace of A.
inline void gehrdRow(int n) {
    // This row needs no host reference: the norm and trace to be preserved are taken from a0
    // itself before anything runs.
    const auto a0 = randomMatrix<double>(std::size_t(n) * n, 13);
    double trace0 = 0;
    for (int i = 0; i < n; ++i) trace0 += a0[i + std::size_t(i) * n];
    const double norm0 = frobenius(a0);
    std::vector<double> a(a0), tau(static_cast<std::size_t>(n)), work(std::size_t(n) * 64);
    auto check = [&] {
        double sum = 0, trace = 0;
        // H occupies the rows up to j + 1 of column j; below them gehrd stores its reflectors,
        // which must stay out of the norm. For n = 4 column 0 counts rows 0 and 1, and column 3 is
        // capped at row 3.
        for (int j = 0; j < n; ++j)
            for (int i = 0; i <= std::min(n - 1, j + 1); ++i) sum += a[i + std::size_t(j) * n] * a[i + std::size_t(j) * n];
        for (int i = 0; i < n; ++i) trace += a[i + std::size_t(i) * n];
        // The larger of the two deviations decides. Both are scaled by the norm and not by the
        // trace, which can be close to zero for a random matrix.
        const double error = std::max(std::fabs(std::sqrt(sum) - norm0), std::fabs(trace - trace0)) / (norm0 * n * epsilon<double>());
        return error <= kTolerance ? std::string() : failure("norm and trace of H against A's", error);
    };
    const auto fresh = [&] { a = a0; };
    Side direct{fresh,
                [&] {
                    // The range from 1 to n, counted from 1, reduces the whole matrix, with no
                    // part assumed to be triangular already.
                    int info = 0, one = 1, lwork = int(work.size());
                    dgehrd_(&n, &one, &n, a.data(), &n, tau.data(), work.data(), &lwork, &info);
                    return statusText("info", info);
                },
                check};
    Side host{fresh, [&] { return statusText("status", vexaDgehrd(n, 1, n, a.data(), n, tau.data())); }, check};
    DeviceArray<double> da(a0), dtau(tau.size());
    Side device = deviceSide([&] { da.upload(a0); }, [&] { return vexaDeviceDgehrd(n, 1, n, da.data, n, dtau.data); },
                             [&] { a = da.download(); }, check);
    row("dgehrd", std::to_string(n), {10.0 / 3.0 * double(n) * n * n, 0}, direct, host, device);
}

// ---- geev ----------------------------------------------------------------------------

// The eigenvalues of the random matrix of order n and seed 14, by the host (cached).
inline const std::vector<std::complex<double>>& referenceGeneralEigenvalues(int n) {
    static std::map<int, std::vector<std::complex<double>>> cache;
    auto [it, fresh] = cache.try_emplace(n);
    if (fresh) {
        benchsupport::WholeMachineHostBlas cores;
        std::vector<double> a = randomMatrix<double>(std::size_t(n) * n, 14), wr(static_cast<std::size_t>(n)), wi(static_cast<std::size_t>(n)),
            work(std::size_t(n) * 66);
        int info = 0, one = 1, lwork = int(work.size());
        double none = 0;
        dgeev_("N", "N", &n, a.data(), &n, wr.data(), wi.data(), &none, &one, &none, &one, work.data(), &lwork, &info, 1, 1);
        // The entry is filled only on success. After a failure it stays empty, and geevRow's check
        // sees a size other than n.
        if (info == 0)
            for (int i = 0; i < n; ++i) it->second.emplace_back(wr[std::size_t(i)], wi[std::size_t(i)]);
    }
    return it->second;
}

// Every eigenvalue within 1000 n eps ||A||_F of its own host eigenvalue (nearest unused):
// the order of the values may differ, and eigenvalues of a nonsymmetric matrix are less
// well conditioned than singular values.
inline std::string matchEigenvalues(const std::vector<double>& wr, const std::vector<double>& wi,
                                    const std::vector<std::complex<double>>& reference, double norm) {
    const int n = int(reference.size());
    // Marking values as used pairs each computed value with a different reference value, so one
    // reference cannot vouch for two results. With computed 2, 1 against reference 1, 2 the first
    // takes index 1, the second index 0, and worst stays 0.
    std::vector<bool> used(reference.size());
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        const std::complex<double> v(wr[std::size_t(i)], wi[std::size_t(i)]);
        // The -1 makes the first unused value the starting candidate. One is always left, as only
        // i of the n values are taken when step i begins, so best is a valid index after the
        // search.
        int best = -1;
        for (int j = 0; j < n; ++j)
            if (!used[std::size_t(j)] && (best < 0 || std::abs(reference[std::size_t(j)] - v) < std::abs(reference[std::size_t(best)] - v)))
                best = j;
        used[std::size_t(best)] = true;
        worst = std::max(worst, std::abs(reference[std::size_t(best)] - v));
    }
    const double error = worst / (norm * n * epsilon<double>());
    return error <= 1000 * kTolerance ? "" : failure("eigenvalues against the host's", error);
}

// Residuals of the right (A v = lambda v) and left (u^H A = lambda u^H) eigenvectors, a
// complex pair j, j + 1 stored as real and imaginary parts, over ||A||_F n eps.
inline std::string geevResidual(const std::vector<double>& a, int n, const std::vector<double>& wr,
                                const std::vector<double>& wi, const std::vector<double>& v, bool left) {
    std::vector<double> av(std::size_t(n) * n);
    // For a real A, u^H A = lambda u^H is the same as A^T u = conj(lambda) u. The left case can
    // therefore share the code by using the transpose here and flipping the sign of the imaginary
    // part below.
    hostGemm<double>(left ? "T" : "N", "N", n, n, n, 1.0, a.data(), n, v.data(), n, 0.0, av.data(), n);
    for (int j = 0; j < n; ++j) {
        const double re = wr[std::size_t(j)], im = wi[std::size_t(j)];
        double* r = av.data() + std::size_t(j) * n;
        const double* x = v.data() + std::size_t(j) * n;
        // A zero imaginary part marks a real eigenvalue, whose vector fills one column. Anything
        // else starts a complex pair that uses this column and the next.
        if (im == 0) {
            for (int i = 0; i < n; ++i) r[i] -= re * x[i];
            continue;
        }
        // x + i y with y the next column: A (x + i y) = (re + i im)(x + i y) (right), and
        // A^T (x + i y) = (re - i im)(x + i y) (left)
        double* s = r + n;
        const double* y = x + n;
        // Splitting the right-hand equation into parts gives A x = re x - im y and A y = im x + re
        // y. The factor sign conjugates the eigenvalue for the left vectors.
        const double sign = left ? -1 : 1;
        for (int i = 0; i < n; ++i) {
            r[i] -= re * x[i] - sign * im * y[i];
            s[i] -= sign * im * x[i] + re * y[i];
        }
        // The pair's second column has been dealt with above. Together with the loop's own step
        // this moves on by two; without it, column j + 1 would be taken for the start of another
        // pair.
        ++j;
    }
    const double error = frobenius(av) / (frobenius(a) * n * epsilon<double>());
    return error <= kTolerance ? "" : failure(left ? "left eigenvectors" : "right eigenvectors", error);
}

inline void geevRow(char job, int n) {
    const auto a0 = randomMatrix<double>(std::size_t(n) * n, 14);
    const auto& reference = referenceGeneralEigenvalues(n);
    const bool vectors = job == 'V';
    // Without vectors the arrays have one element, and LAPACK still requires a leading dimension
    // of at least 1.
    const int ldv = vectors ? n : 1;
    std::vector<double> a(a0), wr(static_cast<std::size_t>(n)), wi(static_cast<std::size_t>(n)), vl(std::size_t(ldv) * (vectors ? n : 1)),
        vr(vl.size()), work(std::size_t(n) * 66);
    const double norm = frobenius(a0);
    auto check = [&] {
        if (int(reference.size()) != n) return std::string("no reference values");
        // The order matters: values first, then right and left vectors, each step only if the one
        // before passed, so the message names the first thing that went wrong.
        std::string f = matchEigenvalues(wr, wi, reference, norm);
        if (f.empty() && vectors) f = geevResidual(a0, n, wr, wi, vr, false);
        if (f.empty() && vectors) f = geevResidual(a0, n, wr, wi, vl, true);
        return f;
    };
    const char jobs[2] = {job, 0};
    const auto fresh = [&] { a = a0; };
    Side direct{fresh,
                [&] {
                    int info = 0, lwork = int(work.size());
                    dgeev_(jobs, jobs, &n, a.data(), &n, wr.data(), wi.data(), vl.data(), &ldv, vr.data(), &ldv,
                           work.data(), &lwork, &info, 1, 1);
                    return statusText("info", info);
                },
                check};
    Side host{fresh,
              [&] {
                  return statusText("status", vexaDgeev(job, job, n, a.data(), n, wr.data(), wi.data(), vl.data(), ldv,
                                                        vr.data(), ldv));
              },
              check};
    DeviceArray<double> da(a0), dwr(wr.size()), dwi(wi.size()), dvl(vl.size()), dvr(vr.size());
    Side device = deviceSide([&] { da.upload(a0); },
                             [&] {
                                 // Without vectors the device call gets null pointers, while the
                                 // direct and host calls get the one-element arrays.
                                 return vexaDeviceDgeev(job, job, n, da.data, n, dwr.data, dwi.data,
                                                        vectors ? dvl.data : nullptr, ldv, vectors ? dvr.data : nullptr,
                                                        ldv);
                             },
                             [&] {
                                 wr = dwr.download(), wi = dwi.download();
                                 if (vectors) vl = dvl.download(), vr = dvr.download();
                             },
                             check);
    row(std::string("dgeev ") + job + job, std::to_string(n), {}, direct, host, device);
}

// ---- least squares ---------------------------------------------------------------------

// The least-squares solution x of min ||b - A x|| (m >= n) is optimal when A^T (b - A x)
// vanishes: ||A^T r|| / (||A||_F (||A||_F ||x|| + ||b||) m eps).
inline void gelsRow(int m, int n) {
    // A has m rows and n columns, and b has m entries. With m >= n the solution fits into the
    // space of b, which the check depends on.
    const auto a0 = randomMatrix<float>(std::size_t(m) * n, 15), b0 = randomMatrix<float>(std::size_t(m), 16);
    std::vector<float> a(a0), b(b0), work(std::size_t(128) * m + 64 * 64);
    auto check = [&] {
        // gels overwrites b with the solution in its first n entries. The original b0 is used for
        // the residual.
        std::vector<float> x(b.begin(), b.begin() + n), r(b0), g(static_cast<std::size_t>(n));
        // Computes r = b0 - A x, starting from r = b0; the next product gives g = A^T r. Single
        // precision is used throughout, matching the epsilon in the error.
        hostGemm<float>("N", "N", m, 1, n, -1.0f, a0.data(), m, x.data(), n, 1.0f, r.data(), m);
        hostGemm<float>("T", "N", n, 1, m, 1.0f, a0.data(), m, r.data(), m, 0.0f, g.data(), n);
        const double na = frobenius(a0);
        const double error = frobenius(g) / (na * (na * frobenius(x) + frobenius(b0)) * m * epsilon<float>());
        return error <= kTolerance ? std::string() : failure("A^T (b - A x)", error);
    };
    const auto fresh = [&] { a = a0, b = b0; };
    Side direct{fresh,
                [&] {
                    int info = 0, one = 1, lwork = int(work.size());
                    sgels_("N", &m, &n, &one, a.data(), &m, b.data(), &m, work.data(), &lwork, &info, 1);
                    return statusText("info", info);
                },
                check};
    Side host{fresh, [&] { return statusText("status", vexaSgels('N', m, n, 1, a.data(), m, b.data(), m)); }, check};
    DeviceArray<float> da(a0), db(b0);
    Side device = deviceSide([&] { da.upload(a0), db.upload(b0); },
                             [&] { return vexaDeviceSgels('N', m, n, 1, da.data, m, db.data, m); },
                             [&] { b = db.download(); }, check);
    // For 2000 x 1000 this is 4e9 - 0.67e9, about 3.33e9 flops.
    row("sgels", sizeText(m, n), {2.0 * m * double(n) * n - 2.0 / 3.0 * double(n) * n * n, 0}, direct, host, device);
}

// The constrained solution: B x = d holds, and x agrees with the host's.
inline void gglseRow(int m, int n, int p) {
    // The problem is to minimise ||c - A x|| subject to B x = d, with A of m x n and B of p x n.
    // LAPACK requires p <= n <= m + p.
    const auto a0 = randomMatrix<float>(std::size_t(m) * n, 17), b0 = randomMatrix<float>(std::size_t(p) * n, 18),
               c0 = randomMatrix<float>(std::size_t(m), 19), d0 = randomMatrix<float>(std::size_t(p), 20);
    std::vector<float> a(a0), b(b0), c(c0), d(d0), x(static_cast<std::size_t>(n)), reference, work(std::size_t(128) * (m + p) + 64 * 64);
    auto check = [&] {
        std::vector<float> r(d0);
        // The constraint is tested on the original B and d, since the call destroys its own
        // copies. This test needs no reference, so it also guards the solution that later becomes
        // one.
        hostGemm<float>("N", "N", p, 1, n, -1.0f, b0.data(), p, x.data(), n, 1.0f, r.data(), p);
        const double error = frobenius(r) / ((frobenius(b0) * frobenius(x) + frobenius(d0)) * n * epsilon<float>());
        if (error > kTolerance) return failure("B x - d", error);
        // row() runs the direct side first, so its warm-up normally fills this and is then
        // compared with itself, giving a difference of 0. Later runs and the library sides are
        // measured against that solution.
        if (reference.empty()) reference = x;  // the direct call's solution, checked first
        std::vector<float> diff(x);
        for (int i = 0; i < n; ++i) diff[std::size_t(i)] -= reference[std::size_t(i)];
        const double apart = frobenius(diff) / (frobenius(reference) * n * epsilon<float>());
        return apart <= 100 * kTolerance ? std::string() : failure("x against the host's", apart);
    };
    // sgglse overwrites all four inputs, so all four have to be restored before each run; the
    // device side uploads all four for the same reason.
    const auto fresh = [&] { a = a0, b = b0, c = c0, d = d0; };
    Side direct{fresh,
                [&] {
                    int info = 0, lwork = int(work.size());
                    sgglse_(&m, &n, &p, a.data(), &m, b.data(), &p, c.data(), d.data(), x.data(), work.data(), &lwork,
                            &info);
                    return statusText("info", info);
                },
                check};
    Side host{fresh,
              [&] { return statusText("status", vexaSgglse(m, n, p, a.data(), m, b.data(), p, c.data(), d.data(), x.data())); },
              check};
    DeviceArray<float> da(a0), db(b0), dc(c0), dd(d0), dx(x.size());
    Side device = deviceSide([&] { da.upload(a0), db.upload(b0), dc.upload(c0), dd.upload(d0); },
                             [&] { return vexaDeviceSgglse(m, n, p, da.data, m, db.data, p, dc.data, dd.data, dx.data); },
                             [&] { x = dx.download(); }, check);
    // The size text adds the number of constraints, as in "1000x200 p50". With an empty bound no
    // rate is printed.
    row("sgglse", sizeText(m, n) + " p" + std::to_string(p), {}, direct, host, device);
}

}  // namespace ratiotable

#endif
