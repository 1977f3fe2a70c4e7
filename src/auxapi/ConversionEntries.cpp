// Entry points of lag2 (a matrix) and lat2 (a triangle) converted to the other
// precision. Every conversion reads or writes double-precision data, so every one is
// refused (status 4) on a device without double precision.
#include "auxapi/AuxEntry.h"
#include "basic/Precision.h"

#include <type_traits>

namespace vexa {
namespace aux {

namespace {

template <class S>
using Other = typename OtherPrecision<S>::type;

// The precision the frame tests: the double one of the pair.
template <class S>
using ConversionPrecision = std::conditional_t<isDoublePrecisionRoutine<S>, S, Other<S>>;

}  // namespace

template <class S>
vexaStatus lag2Device(int m, int n, const S* a, int lda, Other<S>* b, int ldb) {
    return deviceEntry<ConversionPrecision<S>>([&] { PrecisionConvertChecked<S, Other<S>>(m, n, a, lda, b, ldb); });
}

// B is written whole: never uploaded.
template <class S>
vexaStatus lag2Host(int m, int n, const S* a, int lda, Other<S>* b, int ldb) {
    return hostEntry<ConversionPrecision<S>>([&](Staging& staging) {
        precisionConvertCheckArgs(m, n, a, lda, b, ldb);
        const int rows = stagedExtent(m), cols = stagedExtent(n);
        const auto dA = staging.operand(rows, cols, a, lda, Read);
        const auto dB = staging.operand(rows, cols, b, ldb, Write);
        return lag2Device<S>(m, n, dA.data, dA.ld, dB.data, dB.ld);
    });
}

template <class S>
vexaStatus lat2Device(char uplo, int n, const S* a, int lda, Other<S>* b, int ldb) {
    return deviceEntry<ConversionPrecision<S>>(
        [&] { PrecisionConvertTriangularChecked<S, Other<S>>(uplo, n, a, lda, b, ldb); });
}

// B keeps its other triangle: uploaded and copied back.
template <class S>
vexaStatus lat2Host(char uplo, int n, const S* a, int lda, Other<S>* b, int ldb) {
    return hostEntry<ConversionPrecision<S>>([&](Staging& staging) {
        precisionConvertTriangularCheckArgs(&uplo, n, a, lda, b, ldb);
        const auto dA = staging.operand(n, n, a, lda, Read);
        const auto dB = staging.operand(n, n, b, ldb, ReadWrite);
        return lat2Device<S>(uplo, n, dA.data, dA.ld, dB.data, dB.ld);
    });
}

}  // namespace aux
}  // namespace vexa

VEXA_AUX_DEFINE(lag2)
VEXA_AUX_DEFINE(lat2)
