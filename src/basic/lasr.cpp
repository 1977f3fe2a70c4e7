#include "basic/lasr.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/HotLoop.h"
#include "runtime/Tuning.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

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

// One rotation (c, s) applied in lockstep by the threads of a block under a right
// sequence: thread t carries carried[t] and reads other[t], both len real numbers
// (complex elements as their two parts, which c and s scale alike). With a and b the
// rotation's lower and upper operands, carried is a when carriedIsLo, and the new
// values are c a + s b (lo) and c b - s a (hi); one of them goes to out, the other on.
template <bool carriedIsLo, bool carryLo, class R>
VEXA_HOT_LOOP void rotateInLockstep(R* __restrict__ carried, const R* other, R* out, std::int64_t len, R c, R s) {
    for (std::int64_t t = 0; t < len; ++t) {
        const R o = other[t], k = carried[t];
        const R a = carriedIsLo ? k : o, b = carriedIsLo ? o : k;
        const R lo = c * a + s * b, hi = c * b - s * a;
        out[t] = carryLo ? hi : lo;
        carried[t] = carryLo ? lo : hi;
    }
}

}  // namespace

// Thread j of the grid owns column j (side 'L') or row j (side 'R') of A and carries it
// through the whole sequence. The rotations come in chunks of B: the block loads the
// chunk's cosines and sines into shared memory, then every thread applies them in
// sequence order to its own line. One element of the line is carried from one rotation
// to the next in shared memory, so each element of the line is read and written once:
// for pivot 'V' the element handed on between neighbouring planes, for pivots 'T' and
// 'B' the pivot element (row 0, or the last row), which every rotation of the sequence
// pairs with one other row.
template <class Map, char Side, char Pivot, char Direct, class T>
void LASR_k(gpusim::Block& b, int m, int n, const RealOf<T>* c, const RealOf<T>* s, T* A, int lda) {
    using R = RealOf<T>;
    constexpr int B = ThreadsPerBlock<Map>::value;
    constexpr bool left = Side == 'L', forward = Direct == 'F';
    // Rotation k acts on rows (columns) lo and hi, (a, b) -> (c a + s b, c b - s a); the
    // carried element is the one at lo (else at hi), the other one is read from A.
    constexpr bool carriedIsLo = Pivot == 'T' || (Pivot == 'V' && forward);
    const std::int64_t lines = left ? n : m;       // columns (rows) the sequence acts on
    const std::int64_t rotations = (left ? m : n) - std::int64_t(1);
    if (rotations < 1) return;                     // an empty sequence touches nothing
    const std::int64_t stride = left ? 1 : lda;    // step from one element of a line to the next
    auto lineOf = [&](const gpusim::Thread& t) { return Map::index(t); };
    auto element = [&](std::int64_t line, std::int64_t k) -> T& {
        return left ? A[k + line * std::int64_t(lda)] : A[line + k * stride];
    };

    R rotation[2 * B];  // the chunk's cosines in [0, B), its sines in [B, 2B)
    T inFlight[2 * B];  // thread t: [t] the element carried, [B + t] the element just read

    // Where the carried element starts and where it is written at the end.
    const std::int64_t first = carriedIsLo ? 0 : rotations;
    const std::int64_t last = Pivot == 'V' ? (forward ? rotations : 0) : first;
    std::int64_t firstLine = 0;  // the line of the block's thread 0
    b.threads([&](const gpusim::Thread& t) {
        const std::int64_t j = lineOf(t);
        if (t.threadIdx.x == 0) firstLine = j;
        if (j < lines) inFlight[t.threadIdx.x] = element(j, first);
    });
    // the block's lines inside the matrix
    const std::int64_t rowsHere = std::max<std::int64_t>(0, std::min<std::int64_t>(B, lines - firstLine));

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
        // left sequences: every thread applies the chunk to its own column
        if constexpr (left) b.threads([&](const gpusim::Thread& t) {
            const std::int64_t j = lineOf(t);
            if (j >= lines) return;
            const unsigned slot = t.threadIdx.x;
            auto apply = [&](int p) {
                const std::int64_t k = rotationAt(chunk + p);
                const R ck = rotation[p], sk = rotation[B + p];
                // the rows of rotation k: (k, k+1) for 'V', (0, k+1) for 'T', (k, last) for 'B'
                const std::int64_t read = carriedIsLo ? k + 1 : k;
                const T other = inFlight[B + slot] = element(j, read);
                const T a = carriedIsLo ? inFlight[slot] : other;
                const T bk = carriedIsLo ? other : inFlight[slot];
                const T lo = ck * a + sk * bk, hi = ck * bk - sk * a;
                if constexpr (Pivot == 'V') {  // the carried row is done; the read one goes on
                    element(j, carriedIsLo ? k : k + 1) = carriedIsLo ? lo : hi;
                    inFlight[slot] = carriedIsLo ? hi : lo;
                } else {                       // the read row is done; the pivot row goes on
                    element(j, read) = carriedIsLo ? hi : lo;
                    inFlight[slot] = carriedIsLo ? lo : hi;
                }
            };
#pragma GCC unroll 16
            for (int p = 0; p < count; ++p) apply(p);
        });
        if constexpr (!left) {
            // The block's rows lie side by side in every column: its threads apply each
            // rotation of the chunk together, as the lanes of a warp do, so that one
            // rotation is one pass over contiguous elements and the rows do not wait on
            // each other's chains of operations.
            constexpr int parts = vexa::isComplex<T> ? 2 : 1;
            constexpr bool carryLo = Pivot == 'V' ? !carriedIsLo : carriedIsLo;
            const std::int64_t len = parts * rowsHere;
            R* carried = reinterpret_cast<R*>(inFlight);
            for (int p = 0; p < count && rowsHere > 0; ++p) {
                const std::int64_t k = rotationAt(chunk + p);
                const std::int64_t read = carriedIsLo ? k + 1 : k;
                const std::int64_t written = Pivot == 'V' ? (carriedIsLo ? k : k + 1) : read;
                const R* other = reinterpret_cast<const R*>(&element(firstLine, read));
                R* out = reinterpret_cast<R*>(&element(firstLine, written));
                rotateInLockstep<carriedIsLo, carryLo>(carried, other, out, len, rotation[p], rotation[B + p]);
            }
        }
    }

    // The element left over after the last rotation.
    b.threads([&](const gpusim::Thread& t) {
        const std::int64_t j = lineOf(t);
        if (j < lines) element(j, last) = inFlight[t.threadIdx.x];
    });
}

// ---- Check and launcher ------------------------------------------------------------

void lasrCheckArgs(char* side, char* pivot, char* direct, int m, int n, const void* c, const void* s, const void* A,
                   int lda) {
    for (char* letter : {side, pivot, direct})
        *letter = vexa::toUpper(*letter);
    if (!vexa::isOneOf(*side, "LR")) vexa::throwArgumentError(-1);
    if (!vexa::isOneOf(*pivot, "VTB")) vexa::throwArgumentError(-2);
    if (!vexa::isOneOf(*direct, "FB")) vexa::throwArgumentError(-3);
    if (m == 0 || n == 0) return;
    vexa::checkNotNegative(m, 4);
    vexa::checkNotNegative(n, 5);
    // c and s hold one value per rotation: none for a single row (column).
    if ((*side == 'L' ? m : n) > 1) {
        vexa::checkNotNull(c, 6);
        vexa::checkNotNull(s, 7);
    }
    vexa::checkNotNull(A, 8);
    vexa::checkLeadingDimension(lda, m, 9);
}

namespace {

template <class Map, char Side, char Pivot, class T>
void launchDirected(const Map& map, char direct, int m, int n, const RealOf<T>* c, const RealOf<T>* s, T* A,
                    int lda) {
    if (direct == 'F')
        cudalib::launchOnMap<&LASR_k<Map, Side, Pivot, 'F', T>>(map, m, n, c, s, A, lda);
    else
        cudalib::launchOnMap<&LASR_k<Map, Side, Pivot, 'B', T>>(map, m, n, c, s, A, lda);
}

// One launch over the lines of A (columns for side 'L', rows for side 'R').
template <class Map, char Side, class T>
void launchSequence(char pivot, char direct, int m, int n, const RealOf<T>* c, const RealOf<T>* s, T* A, int lda) {
    const Map map(Side == 'L' ? n : m);
    if (pivot == 'V')
        launchDirected<Map, Side, 'V', T>(map, direct, m, n, c, s, A, lda);
    else if (pivot == 'T')
        launchDirected<Map, Side, 'T', T>(map, direct, m, n, c, s, A, lda);
    else
        launchDirected<Map, Side, 'B', T>(map, direct, m, n, c, s, A, lda);
}

}  // namespace

template <class T>
void LASR(char side, char pivot, char direct, int m, int n, const RealOf<T>* c, const RealOf<T>* s, T* A, int lda) {
    vexa::assertOneOf(side, "LR");
    vexa::assertOneOf(pivot, "VTB");
    vexa::assertOneOf(direct, "FB");
    lasrCheckArgs(&side, &pivot, &direct, m, n, c, s, A, lda);
    if (m == 0 || n == 0) return;
    if (side == 'L')
        launchSequence<LeftMap, 'L', T>(pivot, direct, m, n, c, s, A, lda);
    else
        launchSequence<RightMap, 'R', T>(pivot, direct, m, n, c, s, A, lda);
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
        auto addSide = [&](auto side, const char* map, const char* sideName, std::size_t shared) {
            constexpr char S = decltype(side)::value;
            using Map = std::conditional_t<S == 'L', LeftMap, RightMap>;
            auto addPivot = [&](auto pivot, const char* pivotName) {
                constexpr char P = decltype(pivot)::value;
                list.add<&LASR_k<Map, S, P, 'F', T>>("LASR_k", {map, sideName, pivotName, "(char)70", type},
                                                     shared);
                list.add<&LASR_k<Map, S, P, 'B', T>>("LASR_k", {map, sideName, pivotName, "(char)66", type},
                                                     shared);
            };
            addPivot(std::integral_constant<char, 'V'>{}, "(char)86");
            addPivot(std::integral_constant<char, 'T'>{}, "(char)84");
            addPivot(std::integral_constant<char, 'B'>{}, "(char)66");
        };
        addSide(std::integral_constant<char, 'L'>{}, "cudalib::StaticMap1D<128u>", "(char)76", lasrSharedBytes<T, 128>);
        addSide(std::integral_constant<char, 'R'>{}, "cudalib::StaticMap1D<64u>", "(char)82", lasrSharedBytes<T, 64>);
    });
}

const cudalib::KernelUnit unit("basic/lasr", lasrKernels());

}  // namespace
