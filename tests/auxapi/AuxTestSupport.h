// Shared pieces of the auxiliary entry-point tests: the two forms of every family as an
// overload set by element type (from the family table), arrays that live in host memory
// for the host form and in device memory for the device form, and the host LAPACK
// routines that the basic tests do not declare.
#ifndef VEXA_TESTS_AUXAPI_AUXTESTSUPPORT_H
#define VEXA_TESTS_AUXAPI_AUXTESTSUPPORT_H

#include "auxapi/AuxEntryPoints.h"
#include "basic/BasicTestSupport.h"
#include "common/LibraryFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

extern "C" {
// Fortran symbols: every argument is passed by pointer, and complex data goes as void*, so the
// compiler checks neither its precision nor its element type. The hostXxx overloads below restore
// typed arguments for the routines they wrap.
void slarfg_(const int*, float*, float*, const int*, float*);
void dlarfg_(const int*, double*, double*, const int*, double*);
void clarfg_(const int*, void*, void*, const int*, void*);
void zlarfg_(const int*, void*, void*, const int*, void*);
void slartv_(const int*, float*, const int*, float*, const int*, const float*, const float*, const int*);
void dlartv_(const int*, double*, const int*, double*, const int*, const double*, const double*, const int*);
void clartv_(const int*, void*, const int*, void*, const int*, const float*, const void*, const int*);
void zlartv_(const int*, void*, const int*, void*, const int*, const double*, const void*, const int*);
void slargv_(const int*, float*, const int*, float*, const int*, float*, const int*);
void dlargv_(const int*, double*, const int*, double*, const int*, double*, const int*);
void clargv_(const int*, void*, const int*, void*, const int*, float*, const int*);
void zlargv_(const int*, void*, const int*, void*, const int*, double*, const int*);
void slar2v_(const int*, float*, float*, float*, const int*, const float*, const float*, const int*);
void dlar2v_(const int*, double*, double*, double*, const int*, const double*, const double*, const int*);
void clar2v_(const int*, void*, void*, void*, const int*, const float*, const void*, const int*);
void zlar2v_(const int*, void*, void*, void*, const int*, const double*, const void*, const int*);
// The trailing size_t values are the hidden lengths that Fortran compilers append, one for each
// character argument, after all the declared ones.
void slasr_(const char*, const char*, const char*, const int*, const int*, const float*, const float*, float*,
            const int*, std::size_t, std::size_t, std::size_t);
void dlasr_(const char*, const char*, const char*, const int*, const int*, const double*, const double*, double*,
            const int*, std::size_t, std::size_t, std::size_t);
void clasr_(const char*, const char*, const char*, const int*, const int*, const float*, const float*, void*,
            const int*, std::size_t, std::size_t, std::size_t);
void zlasr_(const char*, const char*, const char*, const int*, const int*, const double*, const double*, void*,
            const int*, std::size_t, std::size_t, std::size_t);
// These routines convert a matrix between double and single precision. Their last int* is the info
// result, and the triangular forms dlat2s_ and zlat2c_ start with a uplo letter, hence their
// single hidden length.
void dlag2s_(const int*, const int*, const double*, const int*, float*, const int*, int*);
void slag2d_(const int*, const int*, const float*, const int*, double*, const int*, int*);
void zlag2c_(const int*, const int*, const void*, const int*, void*, const int*, int*);
void clag2z_(const int*, const int*, const void*, const int*, void*, const int*, int*);
void dlat2s_(const char*, const int*, const double*, const int*, float*, const int*, int*, std::size_t);
void zlat2c_(const char*, const int*, const void*, const int*, void*, const int*, int*, std::size_t);
}

namespace auxtest {

using namespace basictest;

// ---- Host LAPACK --------------------------------------------------------------------------

inline void hostLarfg(int n, float* alpha, float* x, int incx, float* tau) { slarfg_(&n, alpha, x, &incx, tau); }
// Overloading on the element type lets a test templated on T call one name for every precision.
// Scalars arrive by value and their local addresses are handed on; alpha, x and tau are written
// through the caller's pointers.
inline void hostLarfg(int n, double* alpha, double* x, int incx, double* tau) { dlarfg_(&n, alpha, x, &incx, tau); }
inline void hostLarfg(int n, Complex<float>* alpha, Complex<float>* x, int incx, Complex<float>* tau) { clarfg_(&n, alpha, x, &incx, tau); }
inline void hostLarfg(int n, Complex<double>* alpha, Complex<double>* x, int incx, Complex<double>* tau) { zlarfg_(&n, alpha, x, &incx, tau); }

// Applies n plane rotations, the i-th to the pair (x(i), y(i)). x and y have strides of their own,
// while c and s share incc.
inline void hostLartv(int n, float* x, int incx, float* y, int incy, const float* c, const float* s, int incc) { slartv_(&n, x, &incx, y, &incy, c, s, &incc); }
inline void hostLartv(int n, double* x, int incx, double* y, int incy, const double* c, const double* s, int incc) { dlartv_(&n, x, &incx, y, &incy, c, s, &incc); }
// In the complex forms the cosines stay real and only the sines are complex, so c and s differ in
// type.
inline void hostLartv(int n, Complex<float>* x, int incx, Complex<float>* y, int incy, const float* c, const Complex<float>* s, int incc) { clartv_(&n, x, &incx, y, &incy, c, s, &incc); }
inline void hostLartv(int n, Complex<double>* x, int incx, Complex<double>* y, int incy, const double* c, const Complex<double>* s, int incc) { zlartv_(&n, x, &incx, y, &incy, c, s, &incc); }

// Generates the rotations rather than applying them. There is no argument for the sines because
// they come back in y, while x receives the resulting values, so a test that needs its inputs
// again must keep a copy.
inline void hostLargv(int n, float* x, int incx, float* y, int incy, float* c, int incc) { slargv_(&n, x, &incx, y, &incy, c, &incc); }
inline void hostLargv(int n, double* x, int incx, double* y, int incy, double* c, int incc) { dlargv_(&n, x, &incx, y, &incy, c, &incc); }
inline void hostLargv(int n, Complex<float>* x, int incx, Complex<float>* y, int incy, float* c, int incc) { clargv_(&n, x, &incx, y, &incy, c, &incc); }
inline void hostLargv(int n, Complex<double>* x, int incx, Complex<double>* y, int incy, double* c, int incc) { zlargv_(&n, x, &incx, y, &incy, c, &incc); }

// Applies each rotation from both sides to a 2 x 2 symmetric or Hermitian matrix with diagonal
// x(i), y(i) and off-diagonal z(i). The one stride incx serves all three vectors.
inline void hostLar2v(int n, float* x, float* y, float* z, int incx, const float* c, const float* s, int incc) { slar2v_(&n, x, y, z, &incx, c, s, &incc); }
inline void hostLar2v(int n, double* x, double* y, double* z, int incx, const double* c, const double* s, int incc) { dlar2v_(&n, x, y, z, &incx, c, s, &incc); }
inline void hostLar2v(int n, Complex<float>* x, Complex<float>* y, Complex<float>* z, int incx, const float* c, const Complex<float>* s, int incc) { clar2v_(&n, x, y, z, &incx, c, s, &incc); }
inline void hostLar2v(int n, Complex<double>* x, Complex<double>* y, Complex<double>* z, int incx, const double* c, const Complex<double>* s, int incc) { zlar2v_(&n, x, y, z, &incx, c, s, &incc); }

// The three closing 1s are the hidden lengths of side, pivot and direct. The rotations act on
// neighbouring planes, so c and s hold one value fewer than the order of the side: with side 'L'
// and m = 5 that is 4.
inline void hostLasr(char side, char pivot, char direct, int m, int n, const float* c, const float* s, float* a, int lda) { slasr_(&side, &pivot, &direct, &m, &n, c, s, a, &lda, 1, 1, 1); }
inline void hostLasr(char side, char pivot, char direct, int m, int n, const double* c, const double* s, double* a, int lda) { dlasr_(&side, &pivot, &direct, &m, &n, c, s, a, &lda, 1, 1, 1); }
// Both c and s are real here even though the matrix is complex, unlike in hostLartv.
inline void hostLasr(char side, char pivot, char direct, int m, int n, const float* c, const float* s, Complex<float>* a, int lda) { clasr_(&side, &pivot, &direct, &m, &n, c, s, a, &lda, 1, 1, 1); }
inline void hostLasr(char side, char pivot, char direct, int m, int n, const double* c, const double* s, Complex<double>* a, int lda) { zlasr_(&side, &pivot, &direct, &m, &n, c, s, a, &lda, 1, 1, 1); }

// ---- The entry points as overload sets ---------------------------------------------------

// One tag per family; form(tag, device, (T*)nullptr) is the device or host form of the
// element type T, with the types of the C interface.
#define VEXA_AUX_TEST_TAG(family) struct family {};
namespace family {
// Expands to one empty struct per family. The enclosing namespace keeps these names apart from
// functions called the same.
VEXA_AUX_FAMILIES(VEXA_AUX_TEST_TAG)
}
#undef VEXA_AUX_TEST_TAG

// The unnamed T* parameter only selects the overload and is never read. Both branches of the
// conditional must have one function pointer type, so this compiles only while the device and host
// forms of a family share a signature.
#define VEXA_AUX_TEST_FORMS(fam, P, T, Public, R, q, O, OPublic, herm)               \
    inline auto form(family::fam, bool device, T*) {                                 \
        return device ? &VEXA_AUX_DEVICE_NAME(fam, P, q, herm) : &VEXA_AUX_HOST_NAME(fam, P, q, herm); \
    }
#define VEXA_AUX_TEST_FAMILY_FORMS(fam) VEXA_AUX_PRECISIONS(VEXA_AUX_TEST_FORMS, fam)
// Together these expansions give one form overload for each family and precision. The tags come
// from the same table, so a family added there gets both without an edit here.
VEXA_AUX_FAMILIES(VEXA_AUX_TEST_FAMILY_FORMS)
#undef VEXA_AUX_TEST_FAMILY_FORMS
#undef VEXA_AUX_TEST_FORMS

// A test argument as the C interface takes it.
template <class X>
X pub(X x) {
    // Integers, letters and real scalars pass unchanged. Pointers go to the more specialised
    // pointer overload and complex values to the two non-template ones, which win on an exact
    // match.
    return x;
}
inline vexaFloatComplex pub(Complex<float> a) { return {a.x, a.y}; }
inline vexaDoubleComplex pub(Complex<double> a) { return {a.x, a.y}; }
// Maps a pointer to its C interface type and keeps constness: const Complex<float>* becomes const
// vexaFloatComplex*, while double* stays double*.
template <class X>
auto pub(X* a) {
    using E = std::remove_const_t<X>;
    using P = std::conditional_t<std::is_same_v<E, Complex<float>>, vexaFloatComplex,
                                 std::conditional_t<std::is_same_v<E, Complex<double>>, vexaDoubleComplex, E>>;
    // No element is converted, so this relies on the internal and public complex types having the
    // same layout. E was stripped of const to choose P, so const is put back here.
    return reinterpret_cast<std::conditional_t<std::is_const_v<X>, const P*, P*>>(a);
}

// Calls the device (device = true) or host form of family Family for element type T.
template <class Family, class T, class... Args>
vexaStatus call(bool device, Args... args) {
    // The null pointer carries only the type T. T cannot be deduced from the arguments, so callers
    // name it, as in call<Family, T>(device, ...).
    return form(Family{}, device, static_cast<T*>(nullptr))(pub(args)...);
}

// ---- Arrays ---------------------------------------------------------------------------------

// An array in host memory for the host form, in device memory for the device form.
template <class T>
class Array {
public:
    // The device copy is made from host_ because values has already been moved from. An empty
    // array gets no device copy even when device is true, and get() then returns the empty
    // vector's data pointer.
    Array(std::vector<T> values, bool device) : host_(std::move(values)) {
        if (device && !host_.empty()) device_ = std::make_unique<DeviceArray<T>>(host_);
    }
    // A device call leaves host_ unchanged, so its results must be read through values(), which
    // downloads them.
    T* get() { return device_ ? device_->get() : host_.data(); }
    // The contents after the call.
    std::vector<T> values() const { return device_ ? device_->download() : host_; }

private:
    // The live data in the host form, but only the initial contents once device_ exists.
    std::vector<T> host_;
    // Null for the host form and for empty arrays; get() and values() choose the memory by this
    // alone. Holding a unique_ptr also makes Array movable but not copyable.
    std::unique_ptr<DeviceArray<T>> device_;
};

// max |got - want| <= factor eps max(max |want|, 1): agreement of two backward-stable
// results whose elements may cancel.
template <class T>
void expectNormwiseClose(const std::vector<T>& got, const std::vector<T>& want, double factor) {
    // Ends this function on a size mismatch, before want is indexed out of range; the calling test
    // itself carries on.
    ASSERT_EQ(got.size(), want.size());
    // Starting scale at 1 makes the bound absolute for small data. With factor 10, expected values
    // up to 0.5 allow a difference of 10 eps, and a largest value of 500 allows 5000 eps.
    double diff = 0, scale = 1;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double d = vexa::absValue(got[i] - want[i]);
        if (!(d <= diff)) diff = d;  // NaN propagates
        scale = std::max(scale, double(vexa::absValue(want[i])));
    }
    EXPECT_LE(diff, factor * double(eps<T>()) * scale);
}

// The status of an entry call whose check passes (info 0) or fails with info.
inline void expectEntryCheck(vexaStatus status, int info) {
    // Any non-zero info stands for an argument error: -3 expects vexaArgumentError and a recorded
    // info of -3. The info is read back from the library here, so this belongs straight after the
    // entry call it checks.
    EXPECT_EQ(status, info == 0 ? vexaNoError : vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), info);
}

inline const char* formName(bool device) { return device ? "device form" : "host form"; }

// A started library per test; no device memory may be left behind.
template <class T>
class AuxTest : public vexatest::StartedLibrary {};

}  // namespace auxtest

#endif
