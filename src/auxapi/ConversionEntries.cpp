// Entry points of lag2 (a matrix) and lat2 (a triangle) converted to the other
// precision. Every conversion reads or writes double-precision data, so every one is
// refused (status 4) on a device without double precision. A narrowing conversion
// reports an element beyond the single-precision range as xLAG2S does (info 1), here as
// a data error; B then holds the rounded values, infinities included.
#include "auxapi/AuxEntry.h"
#include "basic/Precision.h"
#include "cudalib/Transfers.h"

#include <type_traits>

namespace vexa {
namespace aux {

namespace {

template <class S>
using Other = typename OtherPrecision<S>::type;

// The precision the frame tests: the double one of the pair.
template <class S>
using ConversionPrecision = std::conditional_t<isDoublePrecisionRoutine<S>, S, Other<S>>;

// Runs convert(overflow flag): for a narrowing conversion with a device flag, raising
// data error 1 when the kernel set it; otherwise with none.
template <class S, class Convert>
void reportingOverflow(Convert&& convert) {
    if constexpr (!isDoublePrecisionRoutine<S>) {
        convert(nullptr);
    } else {
        Staging staging;
        int* const flag = staging.workspace<int>(1, 1).data;
        const int clear = 0;
        cudalib::setVector(1, flag, &clear);
        convert(flag);
        int overflow = 0;
        cudalib::getVector(1, &overflow, flag);
        if (overflow != 0) throwDataError(1);
    }
}

}  // namespace

template <class S>
vexaStatus lag2Device(int m, int n, const S* a, int lda, Other<S>* b, int ldb) {
    return deviceEntry<ConversionPrecision<S>>([&] {
        reportingOverflow<S>([&](int* overflow) {
            PrecisionConvertChecked<S, Other<S>>(m, n, a, lda, b, ldb, overflow);
        });
    });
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
    return deviceEntry<ConversionPrecision<S>>([&] {
        reportingOverflow<S>([&](int* overflow) {
            PrecisionConvertTriangularChecked<S, Other<S>>(uplo, n, a, lda, b, ldb, overflow);
        });
    });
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
