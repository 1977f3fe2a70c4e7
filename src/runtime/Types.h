// Element types of the library: the two real types and vexa::Complex<float|double>,
// laid out as interleaved real and imaginary parts (the layout of the host LAPACK's
// complex types and of the device BLAS's float2/double2).
#ifndef VEXA_RUNTIME_TYPES_H
#define VEXA_RUNTIME_TYPES_H

#include <cmath>
#include <type_traits>

namespace vexa {

template <class R>
struct alignas(2 * sizeof(R)) Complex {
    R x;  // real part
    R y;  // imaginary part

    constexpr Complex() : x(0), y(0) {}
    constexpr Complex(R re, R im = R(0)) : x(re), y(im) {}
    template <class S, class = std::enable_if_t<!std::is_same_v<S, R>>>
    explicit constexpr Complex(const Complex<S>& other) : x(R(other.x)), y(R(other.y)) {}

    constexpr R real() const { return x; }
    constexpr R imag() const { return y; }

    constexpr Complex& operator+=(const Complex& b) { x += b.x; y += b.y; return *this; }
    constexpr Complex& operator-=(const Complex& b) { x -= b.x; y -= b.y; return *this; }
    constexpr Complex& operator*=(const Complex& b) { return *this = *this * b; }
    constexpr Complex& operator*=(R s) { x *= s; y *= s; return *this; }

    friend constexpr Complex operator+(Complex a, const Complex& b) { return a += b; }
    friend constexpr Complex operator-(Complex a, const Complex& b) { return a -= b; }
    friend constexpr Complex operator-(const Complex& a) { return Complex(-a.x, -a.y); }
    friend constexpr Complex operator*(const Complex& a, const Complex& b) {
        return Complex(a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x);
    }
    friend constexpr Complex operator*(Complex a, R s) { return a *= s; }
    friend constexpr Complex operator*(R s, Complex a) { return a *= s; }
    friend constexpr Complex operator/(const Complex& a, R s) { return Complex(a.x / s, a.y / s); }
    friend Complex operator/(const Complex& a, const Complex& b) {
        // Smith's algorithm: no overflow for moderately large |b|.
        if (std::fabs(b.x) >= std::fabs(b.y)) {
            const R r = b.y / b.x, d = b.x + b.y * r;
            return Complex((a.x + a.y * r) / d, (a.y - a.x * r) / d);
        }
        const R r = b.x / b.y, d = b.y + b.x * r;
        return Complex((a.x * r + a.y) / d, (a.y * r - a.x) / d);
    }
    friend constexpr bool operator==(const Complex& a, const Complex& b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(const Complex& a, const Complex& b) { return !(a == b); }
};

static_assert(sizeof(Complex<float>) == 8 && alignof(Complex<float>) == 8, "Complex<float> layout");
static_assert(sizeof(Complex<double>) == 16 && alignof(Complex<double>) == 16, "Complex<double> layout");

// The real type that goes with an element type.
template <class T>
struct ToReal { using type = T; };
template <class R>
struct ToReal<Complex<R>> { using type = R; };
template <class T>
using RealOf = typename ToReal<T>::type;

template <class T>
struct IsComplex : std::false_type {};
template <class R>
struct IsComplex<Complex<R>> : std::true_type {};
template <class T>
inline constexpr bool isComplex = IsComplex<T>::value;

// Element-wise helpers that read the same for real and complex types.
template <class R>
constexpr R conj(R a) { return a; }
template <class R>
constexpr Complex<R> conj(const Complex<R>& a) { return Complex<R>(a.x, -a.y); }
template <class R>
constexpr R realPart(R a) { return a; }
template <class R>
constexpr R realPart(const Complex<R>& a) { return a.x; }
template <class R>
constexpr R imagPart(R) { return R(0); }
template <class R>
constexpr R imagPart(const Complex<R>& a) { return a.y; }
template <class R>
R absValue(R a) { return std::fabs(a); }
template <class R>
R absValue(const Complex<R>& a) { return std::hypot(a.x, a.y); }

}  // namespace vexa

// Expands MACRO(T) once for each element type (or each real type): the explicit
// instantiations at the bottom of a routine's file.
#define VEXA_FOR_EACH_ELEMENT_TYPE(MACRO) \
    MACRO(float) MACRO(double) MACRO(vexa::Complex<float>) MACRO(vexa::Complex<double>)
#define VEXA_FOR_EACH_REAL_TYPE(MACRO) MACRO(float) MACRO(double)

#endif
