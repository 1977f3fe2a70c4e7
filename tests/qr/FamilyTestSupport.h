// The shared harness of the QR-family drivers: every factorisation (QR, LQ, QL, RQ), the
// generation and the application of its Q run through one form of the library and
// through the host LAPACK on the same data, and the results are compared.
#ifndef VEXA_TESTS_QR_FAMILYTESTSUPPORT_H
#define VEXA_TESTS_QR_FAMILYTESTSUPPORT_H

#include "common/WithRoom.h"
#include "qr/FamilyEntryPoints.h"
#include "qr/QrTestSupport.h"
#include "runtime/Tuning.h"

#include <algorithm>
#include <cctype>
#include <vector>

extern "C" {
#define VEXA_TEST_FAMILY_LAPACK(x, g, m)                                                                               \
    void x##gelqf_(const int*, const int*, void*, const int*, void*, void*, const int*, int*);                         \
    void x##geqlf_(const int*, const int*, void*, const int*, void*, void*, const int*, int*);                         \
    void x##gerqf_(const int*, const int*, void*, const int*, void*, void*, const int*, int*);                         \
    void x##g##lq_(const int*, const int*, const int*, void*, const int*, const void*, void*, const int*, int*);       \
    void x##g##ql_(const int*, const int*, const int*, void*, const int*, const void*, void*, const int*, int*);       \
    void x##g##rq_(const int*, const int*, const int*, void*, const int*, const void*, void*, const int*, int*);       \
    void x##m##lq_(const char*, const char*, const int*, const int*, const int*, const void*, const int*, const void*, \
                   void*, const int*, void*, const int*, int*, std::size_t, std::size_t);                              \
    void x##m##ql_(const char*, const char*, const int*, const int*, const int*, const void*, const int*, const void*, \
                   void*, const int*, void*, const int*, int*, std::size_t, std::size_t);                              \
    void x##m##rq_(const char*, const char*, const int*, const int*, const int*, const void*, const int*, const void*, \
                   void*, const int*, void*, const int*, int*, std::size_t, std::size_t);
VEXA_TEST_FAMILY_LAPACK(s, org, orm)
VEXA_TEST_FAMILY_LAPACK(d, org, orm)
VEXA_TEST_FAMILY_LAPACK(c, ung, unm)
VEXA_TEST_FAMILY_LAPACK(z, ung, unm)
#undef VEXA_TEST_FAMILY_LAPACK
}

namespace qrtest {

enum class Family { QR, LQ, QL, RQ };
inline const char* familyName(Family f) {
    static const char* names[] = {"QR", "LQ", "QL", "RQ"};
    return names[static_cast<int>(f)];
}
inline constexpr Family kFamilies[] = {Family::QR, Family::LQ, Family::QL, Family::RQ};
// Reflectors in the rows of A (LQ, RQ) rather than its columns.
inline bool rowwise(Family f) { return f == Family::LQ || f == Family::RQ; }

// ---- The host LAPACK, by family ---------------------------------------------------------

using FactorRoutine = void (*)(const int*, const int*, void*, const int*, void*, void*, const int*, int*);
using GenerationRoutine = void (*)(const int*, const int*, const int*, void*, const int*, const void*, void*,
                                   const int*, int*);
using ApplicationRoutine = void (*)(const char*, const char*, const int*, const int*, const int*, const void*,
                                    const int*, const void*, void*, const int*, void*, const int*, int*, std::size_t,
                                    std::size_t);
struct LapackFamily {
    FactorRoutine factor[4];
    GenerationRoutine generate[4];
    ApplicationRoutine apply[4];
};

#define VEXA_TEST_FAMILY_TABLE(x, g, m)                                                         \
    LapackFamily {                                                                              \
        {reinterpret_cast<FactorRoutine>(x##geqrf_), x##gelqf_, x##geqlf_, x##gerqf_},          \
            {reinterpret_cast<GenerationRoutine>(x##g##qr_), x##g##lq_, x##g##ql_, x##g##rq_},  \
            {reinterpret_cast<ApplicationRoutine>(x##m##qr_), x##m##lq_, x##m##ql_, x##m##rq_}, \
    }
template <class T>
const LapackFamily& lapackFamily() {
    static const LapackFamily table = [] {
        if constexpr (std::is_same_v<T, float>)
            return VEXA_TEST_FAMILY_TABLE(s, org, orm);
        else if constexpr (std::is_same_v<T, double>)
            return VEXA_TEST_FAMILY_TABLE(d, org, orm);
        else if constexpr (std::is_same_v<T, Complex<float>>)
            return VEXA_TEST_FAMILY_TABLE(c, ung, unm);
        else
            return VEXA_TEST_FAMILY_TABLE(z, ung, unm);
    }();
    return table;
}
#undef VEXA_TEST_FAMILY_TABLE

inline int lapackWork(int m, int n) { return std::max(1, 128 * std::max(m, n)); }

// The references run on roomy copies of the ld x cols arrays (one column at least).
inline std::size_t wholeColumns(int ld, int cols) { return std::size_t(ld) * std::max(cols, 1); }

template <class T>
void lapackFactor(Family f, int m, int n, T* a, int lda, T* tau) {
    int info = 0, lwork = lapackWork(m, n);
    std::vector<T> work(lwork);
    vexatest::RoomyCopy<T> room(a, wholeColumns(lda, n), lda);
    lapackFamily<T>().factor[int(f)](&m, &n, room.data(), &lda, tau, work.data(), &lwork, &info);
    EXPECT_EQ(info, 0);
}
template <class T>
void lapackGenerate(Family f, int m, int n, int k, T* a, int lda, const T* tau) {
    int info = 0, lwork = lapackWork(m, n);
    std::vector<T> work(lwork);
    vexatest::RoomyCopy<T> room(a, wholeColumns(lda, n), lda);
    lapackFamily<T>().generate[int(f)](&m, &n, &k, room.data(), &lda, tau, work.data(), &lwork, &info);
    EXPECT_EQ(info, 0);
}
template <class T>
void lapackApply(Family f, char side, char trans, int m, int n, int k, const T* a, int lda, const T* tau, T* c,
                 int ldc) {
    int info = 0, lwork = lapackWork(m, n);
    std::vector<T> work(lwork);
    const int aCols = rowwise(f) ? (std::toupper(side) == 'L' ? m : n) : k;
    vexatest::RoomyCopy<T> room(a, wholeColumns(lda, aCols), lda), cRoom(c, wholeColumns(ldc, n), ldc);
    lapackFamily<T>().apply[int(f)](&side, &trans, &m, &n, &k, room.data(), &lda, tau, cRoom.data(), &ldc, work.data(),
                                    &lwork, &info, 1, 1);
    EXPECT_EQ(info, 0);
}

// ---- The library, by family and form ----------------------------------------------------

// The pointer type of the C interface for elements of type T.
template <class T>
using PublicPtr = decltype(toPublic(static_cast<T*>(nullptr)));

#define VEXA_TEST_FAMILY_FORMS(P, T, gqr, glq, gql, grq, mqr, mlq, mql, mrq)                                         \
    inline vexaStatus callFactor(Family f, bool device, int m, int n, T* a, int lda, T* tau) {                       \
        using Form = vexaStatus (*)(int, int, PublicPtr<T>, int, PublicPtr<T>);                                      \
        const Form forms[2][4] = {                                                                                   \
            {vexa##P##geqrf, vexa##P##gelqf, vexa##P##geqlf, vexa##P##gerqf},                                        \
            {vexaDevice##P##geqrf, vexaDevice##P##gelqf, vexaDevice##P##geqlf, vexaDevice##P##gerqf}};               \
        return forms[device][int(f)](m, n, toPublic(a), lda, toPublic(tau));                                         \
    }                                                                                                                \
    inline vexaStatus callGenerate(Family f, bool device, int m, int n, int k, T* a, int lda, T* tau) {              \
        using Form = vexaStatus (*)(int, int, int, PublicPtr<T>, int, PublicPtr<T>);                                 \
        const Form forms[2][4] = {{vexa##P##gqr, vexa##P##glq, vexa##P##gql, vexa##P##grq},                          \
                                  {vexaDevice##P##gqr, vexaDevice##P##glq, vexaDevice##P##gql, vexaDevice##P##grq}}; \
        return forms[device][int(f)](m, n, k, toPublic(a), lda, toPublic(tau));                                      \
    }                                                                                                                \
    inline vexaStatus callApply(Family f, bool device, char side, char trans, int m, int n, int k, T* a, int lda,    \
                                T* tau, T* c, int ldc) {                                                             \
        using Form = vexaStatus (*)(char, char, int, int, int, PublicPtr<T>, int, PublicPtr<T>, PublicPtr<T>, int);  \
        const Form forms[2][4] = {{vexa##P##mqr, vexa##P##mlq, vexa##P##mql, vexa##P##mrq},                          \
                                  {vexaDevice##P##mqr, vexaDevice##P##mlq, vexaDevice##P##mql, vexaDevice##P##mrq}}; \
        return forms[device][int(f)](side, trans, m, n, k, toPublic(a), lda, toPublic(tau), toPublic(c), ldc);       \
    }
VEXA_TEST_FAMILY_FORMS(S, float, orgqr, orglq, orgql, orgrq, ormqr, ormlq, ormql, ormrq)
VEXA_TEST_FAMILY_FORMS(D, double, orgqr, orglq, orgql, orgrq, ormqr, ormlq, ormql, ormrq)
VEXA_TEST_FAMILY_FORMS(C, Complex<float>, ungqr, unglq, ungql, ungrq, unmqr, unmlq, unmql, unmrq)
VEXA_TEST_FAMILY_FORMS(Z, Complex<double>, ungqr, unglq, ungql, ungrq, unmqr, unmlq, unmql, unmrq)
#undef VEXA_TEST_FAMILY_FORMS

// ---- Comparisons ------------------------------------------------------------------------

// Runs one call through a form: on device copies of a and tau (device) or on host copies.
// Returns the status; a and tau hold the results.
template <class T, class Call>
vexaStatus throughForm(bool device, Matrix<T>& a, std::vector<T>& tau, Call&& call) {
    if (!device) return call(a.data(), a.ld, tau.data());
    DeviceMatrix<T> dA(a);
    basictest::DeviceArray<T> dTau(tau);
    const vexaStatus status = call(dA.data(), dA.ld(), dTau.get());
    a = dA.download(a.rows, a.cols);
    tau = dTau.download();
    return status;
}

// The factorisation of a random m x n matrix (leading dimension m + 3) agrees with the
// host LAPACK's, factors and tau.
template <class T>
void expectFactorLikeLapack(Family f, bool device, int m, int n) {
    SCOPED_TRACE(testing::Message() << familyName(f) << (device ? " device" : " host") << " m=" << m << " n=" << n);
    const int k = std::min(m, n);
    const Matrix<T> a(m, n, m + 3, 31);
    Matrix<T> want = a;
    std::vector<T> wantTau(std::max(k, 1));
    lapackFactor(f, m, n, want.data(), want.ld, wantTau.data());

    Matrix<T> got = a;
    std::vector<T> tau(std::max(k, 1), T(7));
    ASSERT_EQ(
        throughForm(device, got, tau, [&](T* pa, int lda, T* pt) { return callFactor(f, device, m, n, pa, lda, pt); }),
        vexaNoError);
    EXPECT_LT(agreement(got, want, m, n, std::max(m, n)), 30.0);
    Matrix<T> tauGot(k, 1), tauWant(k, 1);
    for (int i = 0; i < k; ++i) tauGot(i, 0) = tau[i], tauWant(i, 0) = wantTau[i];
    EXPECT_LT(agreement(tauGot, tauWant, k, 1, std::max(m, n)), 30.0);
    EXPECT_TRUE(outsideUnchanged(a, got, m, n));
}

// The k reflectors of a factorisation of a random matrix, in the layout of the
// generation routine (m x n with the reflectors where that family leaves them), and
// their scalars.
template <class T>
void reflectorsOf(Family f, int m, int n, int k, Matrix<T>& a, std::vector<T>& tau) {
    // Factor the k x n (rows) or m x k (columns) matrix that holds exactly k reflectors,
    // then place it in the m x n array as the factorisation of the full matrix would.
    const bool rows = rowwise(f);
    Matrix<T> r(rows ? k : m, rows ? n : k, 0, 33);
    tau.assign(std::max(k, 1), T(0));
    if (k > 0) lapackFactor(f, r.rows, r.cols, r.data(), r.ld, tau.data());
    a = Matrix<T>(m, n, m + 2, 34);
    const int r0 = f == Family::RQ ? m - k : 0, c0 = f == Family::QL ? n - k : 0;
    for (int j = 0; j < r.cols; ++j)
        for (int i = 0; i < r.rows; ++i) a(r0 + i, c0 + j) = r(i, j);
}

// The generation of Q from k reflectors agrees with the host LAPACK's, and Q is orthonormal.
template <class T>
void expectGenerationLikeLapack(Family f, bool device, int m, int n, int k) {
    SCOPED_TRACE(testing::Message() << familyName(f) << (device ? " device" : " host") << " m=" << m << " n=" << n
                                    << " k=" << k);
    Matrix<T> a(1, 1);
    std::vector<T> tau;
    reflectorsOf(f, m, n, k, a, tau);
    Matrix<T> want = a;
    lapackGenerate(f, m, n, k, want.data(), want.ld, tau.data());

    Matrix<T> got = a;
    std::vector<T> tauCopy = tau;
    ASSERT_EQ(throughForm(device, got, tauCopy,
                          [&](T* pa, int lda, T* pt) { return callGenerate(f, device, m, n, k, pa, lda, pt); }),
              vexaNoError);
    EXPECT_LT(agreement(got, want, m, n, std::max(m, n)), 30.0);
    EXPECT_EQ(tauCopy, tau);
    EXPECT_TRUE(outsideUnchanged(a, got, m, n));
    if (rowwise(f)) {
        Matrix<T> qt(n, m);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < m; ++i) qt(j, i) = vexa::conj(got(i, j));
        EXPECT_LT(orthogonality(qt, n, m), 30.0);
    } else {
        EXPECT_LT(orthogonality(got, m, n), 30.0);
    }
}

// Q from k reflectors of a random nq x nq matrix applied to a random C of which the other
// dimension is `other`, against the host LAPACK.
template <class T>
void expectApplicationLikeLapack(Family f, bool device, char side, char trans, int k, int nq, int other) {
    const bool left = std::toupper(side) == 'L';
    const int m = left ? nq : other, n = left ? other : nq;
    SCOPED_TRACE(testing::Message() << familyName(f) << (device ? " device " : " host ") << side << trans << " k=" << k
                                    << " nq=" << nq);
    Matrix<T> a(1, 1);
    std::vector<T> tau;
    // The reflectors as an nq x k (columns) or k x nq (rows) array.
    reflectorsOf(f, rowwise(f) ? k : nq, rowwise(f) ? nq : k, k, a, tau);
    const Matrix<T> c(m, n, m + 2, 42);
    Matrix<T> want = c;
    lapackApply(f, std::toupper(side), vexa::blasTrans<T>(std::toupper(trans)), m, n, k, a.data(), a.ld, tau.data(),
                want.data(), want.ld);

    Matrix<T> got = c;
    if (device) {
        DeviceMatrix<T> dA(a), dC(c);
        basictest::DeviceArray<T> dTau(tau);
        ASSERT_EQ(callApply(f, true, side, trans, m, n, k, dA.data(), dA.ld(), dTau.get(), dC.data(), dC.ld()),
                  vexaNoError);
        got = dC.download(m, n);
    } else {
        Matrix<T> aCopy = a;
        std::vector<T> tauCopy = tau;
        ASSERT_EQ(callApply(f, false, side, trans, m, n, k, aCopy.data(), aCopy.ld, tauCopy.data(), got.data(), got.ld),
                  vexaNoError);
        EXPECT_EQ(aCopy.values, a.values);
    }
    EXPECT_LT(agreement(got, want, m, n, nq), 30.0);
    EXPECT_TRUE(outsideUnchanged(c, got, m, n));
}

// Block sizes of the factorisation and the Q routines of a family.
template <class T>
int familyBlockSize(Family f) {
    switch (f) {
        case Family::QR:
            return vexa::geqrfBlockSize<T>();
        case Family::LQ:
            return vexa::gelqfBlockSize<T>();
        case Family::QL:
            return vexa::geqlfBlockSize<T>();
        default:
            return vexa::gerqfBlockSize<T>();
    }
}

// The numbers of reflectors at the block-size boundaries: one host call, one block and a
// single reflector left, whole blocks, whole blocks and one more.
inline std::vector<int> boundaryCounts(int nb) { return {nb, nb + 1, 2 * nb, 2 * nb + 1}; }

}  // namespace qrtest

#endif
