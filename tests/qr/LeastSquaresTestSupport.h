// The host LAPACK least-squares routines and the library's gels, gglse, geqrs and ggrqf
// as overload sets over the element type, with the residual measures of the
// least-squares tests.
#ifndef VEXA_TESTS_QR_LEASTSQUARESTESTSUPPORT_H
#define VEXA_TESTS_QR_LEASTSQUARESTESTSUPPORT_H

#include "qr/FamilyTestSupport.h"
#include "qr/LeastSquaresEntryPoints.h"

#include <algorithm>
#include <vector>

extern "C" {
// Runs one least-squares problem through host LAPACK and through the library, so that a typed test
// can compare the two. The lapack functions check info themselves and return nothing, while the
// call functions hand the library's status back for the test to judge. With device true, the call
// functions need device pointers, which OnDevice supplies from host vectors and copies back when
// it is destroyed. After that, residual forms the unscaled misfit from host matrices. Apart from
// the host vector that OnDevice refers to, nothing is shared between calls.
#define VEXA_TEST_LEAST_SQUARES_LAPACK(x)                                                                         \
    void x##gels_(const char*, const int*, const int*, const int*, void*, const int*, void*, const int*, void*,   \
                  const int*, int*, std::size_t);                                                                 \
    void x##gglse_(const int*, const int*, const int*, void*, const int*, void*, const int*, void*, void*, void*, \
                   void*, const int*, int*);                                                                      \
    void x##ggrqf_(const int*, const int*, const int*, void*, const int*, void*, void*, const int*, void*, void*, \
                   const int*, int*);
// The letter is pasted in front of each name, so s declares sgels_, sgglse_ and sggrqf_. Element
// arrays are void pointers, which lets one parameter list serve all four types. Only gels takes a
// character argument, so only gels has the trailing std::size_t for its hidden Fortran length.
VEXA_TEST_LEAST_SQUARES_LAPACK(s)
VEXA_TEST_LEAST_SQUARES_LAPACK(d)
VEXA_TEST_LEAST_SQUARES_LAPACK(c)
VEXA_TEST_LEAST_SQUARES_LAPACK(z)
#undef VEXA_TEST_LEAST_SQUARES_LAPACK
}

namespace qrtest {

// P is the library's letter, lt the LAPACK letter and T the element type. An info of 0 is
// expected, and gels reports a rank-deficient matrix with a positive info, so test matrices need
// full rank. In gels, b has nrhs columns; in gglse and ggrqf, B has n columns like A. The
// dimension order differs too: gglse takes m, n, p but ggrqf takes m, p, n. The vectors c, d, x,
// ta and tb go to LAPACK directly, without a RoomyCopy.
#define VEXA_TEST_LEAST_SQUARES(P, lt, T)                                                                             \
    inline void lapackGels(char trans, int m, int n, int nrhs, T* a, int lda, T* b, int ldb) {                        \
        int info = 0, lwork = lapackWork(m + nrhs, n + nrhs);                                                         \
        std::vector<T> work(lwork);                                                                                   \
        vexatest::RoomyCopy<T> ra(a, wholeColumns(lda, n), lda), rb(b, wholeColumns(ldb, nrhs), ldb);                 \
        lt##gels_(&trans, &m, &n, &nrhs, ra.data(), &lda, rb.data(), &ldb, work.data(), &lwork, &info, 1);            \
        EXPECT_EQ(info, 0);                                                                                           \
    }                                                                                                                 \
    inline void lapackGglse(int m, int n, int p, T* a, int lda, T* b, int ldb, T* c, T* d, T* x) {                    \
        int info = 0, lwork = lapackWork(m + p, n);                                                                   \
        std::vector<T> work(lwork);                                                                                   \
        vexatest::RoomyCopy<T> ra(a, wholeColumns(lda, n), lda), rb(b, wholeColumns(ldb, n), ldb);                    \
        lt##gglse_(&m, &n, &p, ra.data(), &lda, rb.data(), &ldb, c, d, x, work.data(), &lwork, &info);                \
        EXPECT_EQ(info, 0);                                                                                           \
    }                                                                                                                 \
    inline void lapackGgrqf(int m, int p, int n, T* a, int lda, T* ta, T* b, int ldb, T* tb) {                        \
        int info = 0, lwork = lapackWork(std::max(m, p), n);                                                          \
        std::vector<T> work(lwork);                                                                                   \
        vexatest::RoomyCopy<T> ra(a, wholeColumns(lda, n), lda), rb(b, wholeColumns(ldb, n), ldb);                    \
        lt##ggrqf_(&m, &p, &n, ra.data(), &lda, ta, rb.data(), &ldb, tb, work.data(), &lwork, &info);                 \
        EXPECT_EQ(info, 0);                                                                                           \
    }                                                                                                                 \
    inline vexaStatus callGels(bool device, char trans, int m, int n, int nrhs, T* a, int lda, T* b, int ldb) {       \
        return (device ? vexaDevice##P##gels : vexa##P##gels)(trans, m, n, nrhs, toPublic(a), lda, toPublic(b), ldb); \
    }                                                                                                                 \
    inline vexaStatus callGglse(bool device, int m, int n, int p, T* a, int lda, T* b, int ldb, T* c, T* d, T* x) {   \
        return (device ? vexaDevice##P##gglse : vexa##P##gglse)(m, n, p, toPublic(a), lda, toPublic(b), ldb,          \
                                                                toPublic(c), toPublic(d), toPublic(x));               \
    }                                                                                                                 \
    inline vexaStatus callGeqrs(bool device, int m, int n, int nrhs, T* a, int lda, T* tau, T* b, int ldb) {          \
        return (device ? vexaDevice##P##geqrs : vexa##P##geqrs)(m, n, nrhs, toPublic(a), lda, toPublic(tau),          \
                                                                toPublic(b), ldb);                                    \
    }                                                                                                                 \
    inline vexaStatus callGgrqf(bool device, int m, int p, int n, T* a, int lda, T* ta, T* b, int ldb, T* tb) {       \
        return (device ? vexaDevice##P##ggrqf : vexa##P##ggrqf)(m, p, n, toPublic(a), lda, toPublic(ta), toPublic(b), \
                                                                ldb, toPublic(tb));                                   \
    }
// S, s, float ties vexaSgels and vexaDeviceSgels to sgels_. The overloads differ in T only, so a
// null argument has to be a typed pointer for the compiler to choose one.
VEXA_TEST_LEAST_SQUARES(S, s, float)
VEXA_TEST_LEAST_SQUARES(D, d, double)
VEXA_TEST_LEAST_SQUARES(C, c, Complex<float>)
VEXA_TEST_LEAST_SQUARES(Z, z, Complex<double>)
#undef VEXA_TEST_LEAST_SQUARES

// Device copies of host arrays for one call, downloaded again after it.
template <class T>
struct OnDevice {
    // An empty host vector still gets a device array of one element. The contents are taken here,
    // so later changes to the host vector do not reach the device.
    explicit OnDevice(std::vector<T>& host) : host_(host), array_(host.empty() ? std::vector<T>(1) : host) {}
    // As a temporary in a call's argument list, the object lives to the end of the full
    // expression, so this runs after the call has returned. A named object updates the host only
    // when its scope ends.
    ~OnDevice() {
        // For an empty vector the single device element has no place to go back to.
        if (!host_.empty()) {
            // The host vector must keep its size while this object lives, because its current size
            // decides how many values are copied.
            const std::vector<T> values = array_.download();
            std::copy(values.begin(), values.begin() + host_.size(), host_.begin());
        }
    }
    T* get() const { return array_.get(); }

private:
    // A reference, so results land in the caller's own vector, which must outlive this object.
    std::vector<T>& host_;
    basictest::DeviceArray<T> array_;
};

// The rows x cols matrix op(A) X - B as a host matrix, op by trans ('N' or 'C').
template <class T>
Matrix<T> residual(char trans, int rows, int cols, int inner, const Matrix<T>& a, const Matrix<T>& x,
                   const Matrix<T>& b) {
    // Copied element by element because b may have another leading dimension and more rows than
    // the block, as the B of gels does when it also has to hold a longer X.
    Matrix<T> r(rows, cols);
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) r(i, j) = b(i, j);
    // inner is the number of columns of op(A) and of rows of X. For a 5 x 3 A and two right-hand
    // sides, 'N' needs rows 5, inner 3, cols 2, and 'C' needs rows 3, inner 5. The factor -1 on r
    // turns the copied B into op(A) X - B in place.
    hostGemm(trans, 'N', rows, cols, inner, T(1), a.data(), a.ld, x.data(), x.ld, T(-1), r.data(), r.ld);
    return r;
}

}  // namespace qrtest

#endif
