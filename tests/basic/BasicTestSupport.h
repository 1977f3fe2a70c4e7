// Shared pieces of the kernel-unit tests: device arrays, the element types, small
// random fixtures, the closing check of an entry point, and the host LAPACK routines
// the tests compare with.
#ifndef VEXA_TESTS_BASIC_TESTSUPPORT_H
#define VEXA_TESTS_BASIC_TESTSUPPORT_H

#include "runtime/Exceptions.h"
#include "runtime/Status.h"
#include "runtime/Types.h"

#include <cuda_runtime.h>
#include <gpusim_control.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace basictest {

using vexa::Complex;
using ElementTypes = ::testing::Types<float, double, Complex<float>, Complex<double>>;

// Norms, tolerances and rotation cosines use this type, since they stay real when the elements are
// complex.
template <class T>
using Real = vexa::RealOf<T>;

// Device memory of n elements of T, filled from and read back to host vectors.
template <class T>
class DeviceArray {
public:
    // The memory is left uninitialised. Failure is thrown because a constructor has no result to
    // return and a fatal gtest assertion cannot be used in one.
    explicit DeviceArray(std::size_t n) : n_(n) {
        void* p = nullptr;
        if (cudaMalloc(&p, n * sizeof(T)) != cudaSuccess) throw std::runtime_error("cudaMalloc failed");
        ptr_ = static_cast<T*>(p);
    }
    // Delegating means the object already counts as constructed when upload runs, so the
    // destructor would free the memory if upload threw.
    explicit DeviceArray(const std::vector<T>& values) : DeviceArray(values.size()) { upload(values); }
    ~DeviceArray() { cudaFree(ptr_); }
    // The object owns its allocation; a copy would free the same pointer a second time.
    DeviceArray(const DeviceArray&) = delete;
    DeviceArray& operator=(const DeviceArray&) = delete;

    T* get() const { return ptr_; }
    // Copies n_ elements whatever the length of values, so values must hold at least that many. A
    // failed copy is a fatal assertion, but it only leaves this function: the caller goes on and
    // the test is marked as failed.
    void upload(const std::vector<T>& values) {
        ASSERT_EQ(cudaMemcpy(ptr_, values.data(), n_ * sizeof(T), cudaMemcpyHostToDevice), cudaSuccess);
    }
    // Fatal assertions need a void function, so reads use EXPECT. After a failed copy the caller
    // still gets n_ value-initialised elements.
    std::vector<T> download() const {
        std::vector<T> values(n_);
        EXPECT_EQ(cudaMemcpy(values.data(), ptr_, n_ * sizeof(T), cudaMemcpyDeviceToHost), cudaSuccess);
        return values;
    }
    // One element at a time, for arrays too large to copy whole.
    void put(std::size_t k, const T& value) {
        // The index is not checked against n_; k must be smaller than the element count.
        ASSERT_EQ(cudaMemcpy(ptr_ + k, &value, sizeof(T), cudaMemcpyHostToDevice), cudaSuccess);
    }
    T get(std::size_t k) const {
        T value{};
        EXPECT_EQ(cudaMemcpy(&value, ptr_ + k, sizeof(T), cudaMemcpyDeviceToHost), cudaSuccess);
        return value;
    }

private:
    std::size_t n_;
    // Null only until the constructor has allocated; after that it stays fixed until the
    // destructor frees it.
    T* ptr_ = nullptr;
};

// (re, im) for complex T; re alone for real T.
template <class T>
T makeElement(double re, double im = 0.0) {
    // The type is chosen at compile time, so the two-argument construction is never instantiated
    // for a real T. In the real branch a finite im adds nothing, but an infinite or NaN im would
    // make the result NaN.
    if constexpr (vexa::isComplex<T>)
        return T(Real<T>(re), Real<T>(im));
    else
        return T(re + 0.0 * im);
}

// Element of a small random fixture: components in [-1, 1].
template <class T>
T randomElement(std::mt19937& gen) {
    // Components are drawn as double and then narrowed, so float and double fixtures with the same
    // seed agree up to rounding. A complex element uses two draws.
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    if constexpr (vexa::isComplex<T>)
        return T(Real<T>(dist(gen)), Real<T>(dist(gen)));
    else
        return T(dist(gen));
}

template <class T>
std::vector<T> randomVector(std::size_t n, unsigned seed = 7) {
    // A new generator for each call makes the contents depend on the seed and length alone, and a
    // shorter vector is a prefix of a longer one with the same seed. Pass different seeds when two
    // arrays of a test must not share values.
    std::mt19937 gen(seed);
    std::vector<T> v(n);
    for (T& x : v) x = randomElement<T>(gen);
    return v;
}

// The statuses and info the closing check of an entry point would report now.
struct Closing {
    // Both are needed to judge a check: status tells the kind of outcome, info the detail that
    // goes with it.
    vexaStatus status;
    int info;
};
inline Closing closingCheck() {
    // The info outlives a call, so it is cleared first; otherwise a value left by earlier work
    // could be taken for the result of this check. It is read back only after runMapped has
    // returned.
    vexa::setErrorInfo(0);
    const vexaStatus status = vexa::runMapped([] { vexa::syncAndCheck(); });
    return Closing{status, vexa::errorInfo()};
}

// The status and info an argument check (or anything else) raises.
template <class Work>
Closing statusOf(Work&& work) {
    // Same sequence as closingCheck, but around work supplied by the caller, so the result belongs
    // to that work and not to a final synchronisation.
    vexa::setErrorInfo(0);
    const vexaStatus status = vexa::runMapped(std::forward<Work>(work));
    return Closing{status, vexa::errorInfo()};
}

// The outcome of an argument check: passes (info 0) or an argument error with `info`.
inline void expectArgumentCheck(const Closing& got, int info) {
    // Both parts are compared, so a check that passes but leaves a non-zero info fails as well,
    // and so does the right info under another status.
    EXPECT_EQ(got.status, info == 0 ? vexaNoError : vexaArgumentError);
    EXPECT_EQ(got.info, info);
}

// A non-null pointer for argument checks, which test pointers for null only.
const int kSomething = 0;
// It points at one constant int. Hand it only to code that compares the pointer with null, not to
// code that reads or writes through it.
const void* const kValid = &kSomething;

// The counts run from the last reset, which PlatformTest::SetUp performs, so a test sees only its
// own launches, including those of its own preparation.
inline long launchesOf(const std::string& kernel) { return gpusim::control::launches(kernel); }
inline long allLaunches() { return gpusim::control::counters().launches; }

// Every test starts from the platform defaults with the counters cleared.
class PlatformTest : public ::testing::Test {
protected:
    // Runs before each test body. A derived fixture that overrides SetUp has to call this one, or
    // counters and settings carry over from the test before.
    void SetUp() override { gpusim::control::reset(); }
};

// Typed suites need a class template as fixture; this one adds only the parameter and inherits the
// reset.
template <class T>
class TypedPlatformTest : public PlatformTest {};

// For complex T this is the epsilon of the component type: about 1.2e-7 for Complex<float> and
// 2.2e-16 for Complex<double>.
template <class T>
constexpr Real<T> eps() { return std::numeric_limits<Real<T>>::epsilon(); }

// Element-wise agreement to a relative tolerance: |got - want| <= tol max(|got|, |want|),
// or a difference below the smallest normal number. Reports the first element that
// disagrees.
template <class T>
void expectClose(const std::vector<T>& got, const std::vector<T>& want, Real<T> tol) {
    // Guards the indexing below. As a fatal assertion in a helper it ends only this function, and
    // the calling test continues.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Real<T> d = vexa::absValue(got[i] - want[i]);
        // The larger magnitude is the scale, so swapping got and want does not change the verdict.
        // For 4 against 4.00001 with tol 1e-6 the bound is about 4e-6, and the difference of 1e-5
        // fails.
        const Real<T> scale = std::max(vexa::absValue(got[i]), vexa::absValue(want[i]));
        // The absolute test covers values near zero, where a relative bound would shrink below
        // what the format can resolve. For real elements a NaN makes both comparisons false and so
        // reaches the failure; two equal infinities do too, because their difference is NaN.
        if (d <= tol * scale || d <= std::numeric_limits<Real<T>>::min()) continue;
        ADD_FAILURE() << "element " << i << " differs by " << d << " at magnitude " << scale;
        return;
    }
}

}  // namespace basictest

// ---- Host LAPACK (Fortran interface, hidden character lengths last) --------------------

extern "C" {
// Fortran takes every argument by address, except the hidden lengths, which are passed by value:
// one for each character argument.
float slange_(const char*, const int*, const int*, const float*, const int*, float*, std::size_t);
double dlange_(const char*, const int*, const int*, const double*, const int*, double*, std::size_t);
// A norm is real even for a complex matrix, so these functions return plain float or double and no
// complex value has to cross the language boundary.
float clange_(const char*, const int*, const int*, const void*, const int*, float*, std::size_t);
double zlange_(const char*, const int*, const int*, const void*, const int*, double*, std::size_t);
// Two character arguments, norm and uplo, hence two trailing lengths.
float slansy_(const char*, const char*, const int*, const float*, const int*, float*, std::size_t, std::size_t);
double dlansy_(const char*, const char*, const int*, const double*, const int*, double*, std::size_t, std::size_t);
float clanhe_(const char*, const char*, const int*, const void*, const int*, float*, std::size_t, std::size_t);
double zlanhe_(const char*, const char*, const int*, const void*, const int*, double*, std::size_t, std::size_t);
void slascl_(const char*, const int*, const int*, const float*, const float*, const int*, const int*, float*,
             const int*, int*, std::size_t);
void dlascl_(const char*, const int*, const int*, const double*, const double*, const int*, const int*, double*,
             const int*, int*, std::size_t);
// Passing these arrays straight through relies on Complex being stored as two consecutive reals,
// real part first, like a Fortran COMPLEX.
void clascl_(const char*, const int*, const int*, const float*, const float*, const int*, const int*,
             vexa::Complex<float>*, const int*, int*, std::size_t);
void zlascl_(const char*, const int*, const int*, const double*, const double*, const int*, const int*,
             vexa::Complex<double>*, const int*, int*, std::size_t);
// No character arguments, so no hidden length at the end.
void slaswp_(const int*, float*, const int*, const int*, const int*, const int*, const int*);
void dlaswp_(const int*, double*, const int*, const int*, const int*, const int*, const int*);
void claswp_(const int*, void*, const int*, const int*, const int*, const int*, const int*);
void zlaswp_(const int*, void*, const int*, const int*, const int*, const int*, const int*);
void slacpy_(const char*, const int*, const int*, const float*, const int*, float*, const int*, std::size_t);
void dlacpy_(const char*, const int*, const int*, const double*, const int*, double*, const int*, std::size_t);
void clacpy_(const char*, const int*, const int*, const vexa::Complex<float>*, const int*, vexa::Complex<float>*,
             const int*, std::size_t);
void zlacpy_(const char*, const int*, const int*, const vexa::Complex<double>*, const int*, vexa::Complex<double>*,
             const int*, std::size_t);
void slaset_(const char*, const int*, const int*, const float*, const float*, float*, const int*, std::size_t);
void dlaset_(const char*, const int*, const int*, const double*, const double*, double*, const int*, std::size_t);
void claset_(const char*, const int*, const int*, const void*, const void*, void*, const int*, std::size_t);
void zlaset_(const char*, const int*, const int*, const void*, const void*, void*, const int*, std::size_t);
float slamch_(const char*, std::size_t);
double dlamch_(const char*, std::size_t);
}

namespace basictest {

// One overload set per host routine, chosen by the element type.
inline float hostLange(char norm, int m, int n, const float* a, int lda, float* w) { return slange_(&norm, &m, &n, a, &lda, w, 1); }
// The scalars are taken by value, which gives each a local address to pass on. w is workspace:
// LAPACK uses it for the infinity norm, where it needs at least m elements.
inline double hostLange(char norm, int m, int n, const double* a, int lda, double* w) { return dlange_(&norm, &m, &n, a, &lda, w, 1); }
inline float hostLange(char norm, int m, int n, const Complex<float>* a, int lda, float* w) { return clange_(&norm, &m, &n, a, &lda, w, 1); }
inline double hostLange(char norm, int m, int n, const Complex<double>* a, int lda, double* w) { return zlange_(&norm, &m, &n, a, &lda, w, 1); }

// lansy for the real types, lanhe for the complex ones.
inline float hostLanhe(char norm, char uplo, int n, const float* a, int lda, float* w) { return slansy_(&norm, &uplo, &n, a, &lda, w, 1, 1); }
// Only the triangle named by uplo is read. Here w must hold n elements for the one norm as well as
// the infinity norm, since both add up columns of a matrix that is half stored.
inline double hostLanhe(char norm, char uplo, int n, const double* a, int lda, double* w) { return dlansy_(&norm, &uplo, &n, a, &lda, w, 1, 1); }
// The Hermitian routines take the diagonal as real and ignore its imaginary parts.
inline float hostLanhe(char norm, char uplo, int n, const Complex<float>* a, int lda, float* w) { return clanhe_(&norm, &uplo, &n, a, &lda, w, 1, 1); }
inline double hostLanhe(char norm, char uplo, int n, const Complex<double>* a, int lda, double* w) { return zlanhe_(&norm, &uplo, &n, a, &lda, w, 1, 1); }

// Scales by cto / cfrom. The pointer a selects the overload, so double literals for the factors
// still reach the float routine after conversion. The outcome is left in info for the caller to
// inspect.
inline void hostLascl(char type, int kl, int ku, float cfrom, float cto, int m, int n, float* a, int lda, int* info) { slascl_(&type, &kl, &ku, &cfrom, &cto, &m, &n, a, &lda, info, 1); }
inline void hostLascl(char type, int kl, int ku, double cfrom, double cto, int m, int n, double* a, int lda, int* info) { dlascl_(&type, &kl, &ku, &cfrom, &cto, &m, &n, a, &lda, info, 1); }
inline void hostLascl(char type, int kl, int ku, float cfrom, float cto, int m, int n, Complex<float>* a, int lda, int* info) { clascl_(&type, &kl, &ku, &cfrom, &cto, &m, &n, a, &lda, info, 1); }
inline void hostLascl(char type, int kl, int ku, double cfrom, double cto, int m, int n, Complex<double>* a, int lda, int* info) { zlascl_(&type, &kl, &ku, &cfrom, &cto, &m, &n, a, &lda, info, 1); }

// k1, k2 and the entries of ipiv count rows from 1. With k1 = 1, k2 = 2 and ipiv = {3, 3}, rows 1
// and 3 are exchanged first and then rows 2 and 3. A negative incx applies the exchanges in
// reverse order.
inline void hostLaswp(int n, float* a, int lda, int k1, int k2, const int* ipiv, int incx = 1) { slaswp_(&n, a, &lda, &k1, &k2, ipiv, &incx); }
inline void hostLaswp(int n, double* a, int lda, int k1, int k2, const int* ipiv, int incx = 1) { dlaswp_(&n, a, &lda, &k1, &k2, ipiv, &incx); }
inline void hostLaswp(int n, Complex<float>* a, int lda, int k1, int k2, const int* ipiv, int incx = 1) { claswp_(&n, a, &lda, &k1, &k2, ipiv, &incx); }
inline void hostLaswp(int n, Complex<double>* a, int lda, int k1, int k2, const int* ipiv, int incx = 1) { zlaswp_(&n, a, &lda, &k1, &k2, ipiv, &incx); }

// U or L copies only that triangle and leaves the rest of b as it was; another letter copies the
// full matrix.
inline void hostLacpy(char uplo, int m, int n, const float* a, int lda, float* b, int ldb) { slacpy_(&uplo, &m, &n, a, &lda, b, &ldb, 1); }
inline void hostLacpy(char uplo, int m, int n, const double* a, int lda, double* b, int ldb) { dlacpy_(&uplo, &m, &n, a, &lda, b, &ldb, 1); }
inline void hostLacpy(char uplo, int m, int n, const Complex<float>* a, int lda, Complex<float>* b, int ldb) { clacpy_(&uplo, &m, &n, a, &lda, b, &ldb, 1); }
inline void hostLacpy(char uplo, int m, int n, const Complex<double>* a, int lda, Complex<double>* b, int ldb) { zlacpy_(&uplo, &m, &n, a, &lda, b, &ldb, 1); }

// alpha goes to the off-diagonal elements and beta to the diagonal, so alpha = 0 and beta = 1 give
// the identity.
inline void hostLaset(char uplo, int m, int n, float alpha, float beta, float* a, int lda) { slaset_(&uplo, &m, &n, &alpha, &beta, a, &lda, 1); }
inline void hostLaset(char uplo, int m, int n, double alpha, double beta, double* a, int lda) { dlaset_(&uplo, &m, &n, &alpha, &beta, a, &lda, 1); }
inline void hostLaset(char uplo, int m, int n, Complex<float> alpha, Complex<float> beta, Complex<float>* a, int lda) { claset_(&uplo, &m, &n, &alpha, &beta, a, &lda, 1); }
inline void hostLaset(char uplo, int m, int n, Complex<double> alpha, Complex<double> beta, Complex<double>* a, int lda) { zlaset_(&uplo, &m, &n, &alpha, &beta, a, &lda, 1); }

}  // namespace basictest

#endif
