// Block sizes of the blocked algorithms and the row granularity of padded device
// allocations, chosen by the compute capability; and the helpers for single-letter
// options.
#ifndef VEXA_RUNTIME_TUNING_H
#define VEXA_RUNTIME_TUNING_H

#include "runtime/LibraryState.h"
#include "runtime/Types.h"

#include <cctype>

namespace vexa {

// ---- Granularity ----------------------------------------------------------------

// Whether a capability code (10 * major + minor) is one of 1.0 to 1.3.
constexpr bool isCapability1x(int code) { return static_cast<unsigned>(code - 10) <= 3u; }

// Position of an element type in the per-type tables: S, D, C, Z.
template <class T>
struct TuningIndex;
template <> struct TuningIndex<float> { static constexpr int value = 0; };
template <> struct TuningIndex<double> { static constexpr int value = 1; };
template <> struct TuningIndex<Complex<float>> { static constexpr int value = 2; };
template <> struct TuningIndex<Complex<double>> { static constexpr int value = 3; };

namespace tuning {
//                                    S   D   C   Z
constexpr int kGranularity1x[4]    = {32, 48, 32, 48};
constexpr int kGranularityOther[4] = {96, 64, 64, 32};
}  // namespace tuning

// Row granularity of element type T for a capability code (any code outside 10 to 13,
// -1 included, takes the values for newer devices).
template <class T>
constexpr int archGranularity(int code) {
    constexpr int i = TuningIndex<T>::value;
    return isCapability1x(code) ? tuning::kGranularity1x[i] : tuning::kGranularityOther[i];
}
template <>
constexpr int archGranularity<int>(int) { return 32; }

// ---- Block sizes ----------------------------------------------------------------

// The factor that multiplies the granularity, per family of routines, per element type
// and per capability class.
struct BlockFactors {
    int capability1x[4];
    int other[4];
};

namespace tuning {
//                                            1.0-1.3: S D C Z   other: S D C Z
constexpr BlockFactors kLevel3Factors    = {{4, 4, 4, 4}, {2, 3, 3, 6}};
constexpr BlockFactors kTrsmFactors      = {{2, 2, 2, 2}, {1, 1, 1, 1}};
constexpr BlockFactors kGbtrfFactors     = {{2, 2, 2, 2}, {1, 1, 1, 3}};
constexpr BlockFactors kLuFactors        = {{2, 2, 2, 2}, {2, 2, 2, 2}};
constexpr BlockFactors kPbtrfFactors     = {{4, 3, 4, 3}, {1, 2, 2, 4}};
constexpr BlockFactors kReductionFactors = {{1, 1, 1, 1}, {1, 1, 1, 1}};
}  // namespace tuning

// Block size of a routine family for element type T at a capability code.
template <class T>
constexpr int blockSizeFor(const BlockFactors& factors, int code) {
    constexpr int i = TuningIndex<T>::value;
    return archGranularity<T>(code) * (isCapability1x(code) ? factors.capability1x[i] : factors.other[i]);
}

// One function per routine: the block size at the capability recorded at start-up
// (recomputed on every call; before start-up the values for newer devices apply).
#define VEXA_BLOCK_SIZE(routine, factors)                                      \
    template <class T>                                                         \
    int routine##BlockSize() {                                                 \
        return blockSizeFor<T>(tuning::factors, capabilityCode());             \
    }

// Recursive level-3 splitting of the BLAS layer.
VEXA_BLOCK_SIZE(hemm, kLevel3Factors)
VEXA_BLOCK_SIZE(her2k, kLevel3Factors)
VEXA_BLOCK_SIZE(herk, kLevel3Factors)
VEXA_BLOCK_SIZE(symm, kLevel3Factors)
VEXA_BLOCK_SIZE(syr2k, kLevel3Factors)
VEXA_BLOCK_SIZE(syrk, kLevel3Factors)
VEXA_BLOCK_SIZE(trmm, kLevel3Factors)
VEXA_BLOCK_SIZE(trsm, kTrsmFactors)
// Linear solvers.
VEXA_BLOCK_SIZE(gbtrf, kGbtrfFactors)
VEXA_BLOCK_SIZE(getrf, kLuFactors)
VEXA_BLOCK_SIZE(potrf, kLuFactors)
VEXA_BLOCK_SIZE(pbtrf, kPbtrfFactors)
// Orthogonal factorisations and their Q routines.
VEXA_BLOCK_SIZE(gelqf, kReductionFactors)
VEXA_BLOCK_SIZE(geqlf, kReductionFactors)
VEXA_BLOCK_SIZE(geqrf, kReductionFactors)
VEXA_BLOCK_SIZE(gerqf, kReductionFactors)
VEXA_BLOCK_SIZE(orglq, kReductionFactors)
VEXA_BLOCK_SIZE(orgql, kReductionFactors)
VEXA_BLOCK_SIZE(orgqr, kReductionFactors)
VEXA_BLOCK_SIZE(orgrq, kReductionFactors)
VEXA_BLOCK_SIZE(ormlq, kReductionFactors)
VEXA_BLOCK_SIZE(ormql, kReductionFactors)
VEXA_BLOCK_SIZE(ormqr, kReductionFactors)
VEXA_BLOCK_SIZE(ormrq, kReductionFactors)
// Reductions to condensed form.
VEXA_BLOCK_SIZE(gebrd, kReductionFactors)
VEXA_BLOCK_SIZE(sytrdBand, kReductionFactors)
VEXA_BLOCK_SIZE(gehrd, kReductionFactors)

#undef VEXA_BLOCK_SIZE

// ---- Option letters -------------------------------------------------------------

// An option letter in upper case (the C library's toupper).
inline char toUpper(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

// Whether `letter` is one of the characters of the zero-terminated `set` (exact,
// case-sensitive; the terminating zero never matches).
inline bool isOneOf(char letter, const char* set) {
    for (; *set != '\0'; ++set)
        if (*set == letter) return true;
    return false;
}

// Marks where a letter is expected to be one of `set`; checks nothing (the argument
// checks of the entry points do).
inline void assertOneOf(char /*letter*/, const char* /*set*/) {}

// The transposition letter for the host BLAS or the device BLAS with element type T:
// for complex types 'T' becomes 'C', for real types 'C' becomes 'T'; every other
// letter, lower case included, passes unchanged.
template <class T>
char blasTrans(char letter) {
    assertOneOf(letter, "NTC");
    if constexpr (isComplex<T>)
        return letter == 'T' ? 'C' : letter;
    else
        return letter == 'C' ? 'T' : letter;
}

}  // namespace vexa

#endif
