#include "basic/lasr.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Tuning.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

using vexa::RealOf;

// ---- Kernel ------------------------------------------------------------------------

namespace {

template <class Map>
struct ThreadsPerBlock;
template <int N>
struct ThreadsPerBlock<cudalib::StaticMap1D<N>> {
    static constexpr int value = N;
};

using LeftMap = cudalib::StaticMap1D<128>;
using RightMap = cudalib::StaticMap1D<64>;

// Static shared memory of a block of B threads: the chunk's B cosines and B sines, and
// two elements in flight per thread.
template <class T, int B>
constexpr std::size_t lasrSharedBytes = 2 * B * sizeof(RealOf<T>) + 2 * B * sizeof(T);

}  // namespace

// Thread j of the grid owns column j (side 'L') or row j (side 'R') of A and carries it
// through the whole sequence. The rotations come in chunks of B: the block loads the
// chunk's cosines and sines into shared memory, then every thread applies them in
// sequence order to its own line. The element handed from one rotation to the next
// stays in shared memory, so each element of the line is read and written once.
template <class Map, char Side, char Pivot, char Direct, class T>
void LASR_k(gpusim::Block& b, int m, int n, const RealOf<T>* c, const RealOf<T>* s, T* A, int lda) {
    static_assert(Pivot == 'V', "only rotations in the planes (k, k+1) are carried out");
    using R = RealOf<T>;
    constexpr int B = ThreadsPerBlock<Map>::value;
    constexpr bool left = Side == 'L', forward = Direct == 'F';
    const std::int64_t lines = left ? n : m;       // columns (rows) the sequence acts on
    const std::int64_t rotations = (left ? m : n) - std::int64_t(1);
    if (rotations < 1) return;                     // an empty sequence touches nothing
    const std::int64_t stride = left ? 1 : lda;    // step from one element of a line to the next
    auto lineOf = [&](const gpusim::Thread& t) { return Map::index(t); };
    auto element = [&](std::int64_t line, std::int64_t k) -> T& {
        return left ? A[k + line * std::int64_t(lda)] : A[line + k * stride];
    };

    R rotation[2 * B];  // the chunk's cosines in [0, B), its sines in [B, 2B)
    T inFlight[2 * B];  // thread t: [t] the element handed on, [B + t] the element just read

    // The first element of the line: row (column) 0 forward, the last one backward.
    const std::int64_t first = forward ? 0 : rotations;
    b.threads([&](const gpusim::Thread& t) {
        const std::int64_t j = lineOf(t);
        if (j < lines) inFlight[t.threadIdx.x] = element(j, first);
    });

    for (std::int64_t chunk = 0; chunk < rotations; chunk += B) {
        const int count = int(std::min<std::int64_t>(B, rotations - chunk));
        // rotation number of position p of the sequence
        auto rotationAt = [&](std::int64_t p) { return forward ? p : rotations - 1 - p; };
        b.threads([&](const gpusim::Thread& t) {
            const unsigned k = t.threadIdx.x;
            const bool inside = int(k) < count;
            rotation[k] = inside ? c[rotationAt(chunk + k)] : R(0);
            rotation[B + k] = inside ? s[rotationAt(chunk + k)] : R(0);
        });
        b.threads([&](const gpusim::Thread& t) {
            const std::int64_t j = lineOf(t);
            if (j >= lines) return;
            const unsigned slot = t.threadIdx.x;
            auto apply = [&](int p) {
                const std::int64_t k = rotationAt(chunk + p);
                const R ck = rotation[p], sk = rotation[B + p];
                if (forward) {  // carried: row k; read: row k+1
                    const T a = inFlight[slot];
                    const T bk = inFlight[B + slot] = element(j, k + 1);
                    element(j, k) = ck * a + sk * bk;
                    inFlight[slot] = ck * bk - sk * a;
                } else {        // carried: row k+1; read: row k
                    const T bk = inFlight[slot];
                    const T a = inFlight[B + slot] = element(j, k);
                    element(j, k + 1) = ck * bk - sk * a;
                    inFlight[slot] = ck * a + sk * bk;
                }
            };
            if constexpr (left) {
#pragma GCC unroll 16
                for (int p = 0; p < count; ++p) apply(p);
            } else {
                for (int p = 0; p < count; ++p) apply(p);
            }
        });
    }

    // The element left over after the last rotation.
    const std::int64_t last = forward ? rotations : 0;
    b.threads([&](const gpusim::Thread& t) {
        const std::int64_t j = lineOf(t);
        if (j < lines) element(j, last) = inFlight[t.threadIdx.x];
    });
}

template <class Map, char Side, char Direct, class T>
constexpr auto lasrKernel = &LASR_k<Map, Side, 'V', Direct, T>;

// ---- Check and launcher ------------------------------------------------------------

void lasrCheckArgs(char* side, char* pivot, char* direct, int m, int n, const void* c, const void* s, const void* A,
                   int lda) {
    for (char* letter : {side, pivot, direct})
        *letter = vexa::toUpper(*letter);
    if (!vexa::isOneOf(*side, "LR")) vexa::throwArgumentError(-1);
    if (!vexa::isOneOf(*pivot, "VTB")) vexa::throwArgumentError(-2);
    if (!vexa::isOneOf(*direct, "FB")) vexa::throwArgumentError(-3);
    const bool left = *side == 'L';
    const bool small = m == 0 || m == 1 || n == 0 || n == 1;
    // Small cases that still rotate, or whose launch would be sized from a negative count.
    const bool goesOn = left ? (n == 1 && m >= 2) || (m == 1 && n < 0) : (m == 1 && n >= 2) || (n == 1 && m < 0);
    if (small && !goesOn) return;
    vexa::checkNotNegative(m, 4);
    vexa::checkNotNegative(n, 5);
    vexa::checkNotNull(c, 6);
    vexa::checkNotNull(s, 7);
    vexa::checkNotNull(A, 8);
    vexa::checkLeadingDimension(lda, m, 9);
}

template <class T>
void LASR(char side, char pivot, char direct, int m, int n, const RealOf<T>* c, const RealOf<T>* s, T* A, int lda) {
    vexa::assertOneOf(side, "LR");
    vexa::assertOneOf(pivot, "VTB");
    vexa::assertOneOf(direct, "FB");
    lasrCheckArgs(&side, &pivot, &direct, m, n, c, s, A, lda);
    if (m == 0 || n == 0) return;
    if (pivot != 'V') return;  // the pivots 'T' and 'B' are not carried out
    if (side == 'L') {
        const LeftMap map(n);
        if (direct == 'F')
            cudalib::launchOnMap<lasrKernel<LeftMap, 'L', 'F', T>>(map, m, n, c, s, A, lda);
        else
            cudalib::launchOnMap<lasrKernel<LeftMap, 'L', 'B', T>>(map, m, n, c, s, A, lda);
    } else {
        const RightMap map(m);
        if (direct == 'F')
            cudalib::launchOnMap<lasrKernel<RightMap, 'R', 'F', T>>(map, m, n, c, s, A, lda);
        else
            cudalib::launchOnMap<lasrKernel<RightMap, 'R', 'B', T>>(map, m, n, c, s, A, lda);
    }
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LASR_INSTANCE(T) \
    template void LASR<T>(char, char, char, int, int, const RealOf<T>*, const RealOf<T>*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LASR_INSTANCE)
#undef VEXA_LASR_INSTANCE

namespace {

cudalib::KernelList lasrKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        // LASR_k<cudalib::StaticMap1D<128u>, (char)76, (char)86, (char)70, float>
        const char* type = cudalib::typeName<T>();
        const char* left = "cudalib::StaticMap1D<128u>";
        const char* right = "cudalib::StaticMap1D<64u>";
        const char* V = "(char)86";
        list.add<lasrKernel<LeftMap, 'L', 'F', T>>("LASR_k", {left, "(char)76", V, "(char)70", type},
                                                   lasrSharedBytes<T, 128>);
        list.add<lasrKernel<LeftMap, 'L', 'B', T>>("LASR_k", {left, "(char)76", V, "(char)66", type},
                                                   lasrSharedBytes<T, 128>);
        list.add<lasrKernel<RightMap, 'R', 'F', T>>("LASR_k", {right, "(char)82", V, "(char)70", type},
                                                    lasrSharedBytes<T, 64>);
        list.add<lasrKernel<RightMap, 'R', 'B', T>>("LASR_k", {right, "(char)82", V, "(char)66", type},
                                                    lasrSharedBytes<T, 64>);
    });
}

const cudalib::KernelUnit unit("basic/lasr", lasrKernels());

}  // namespace
