// Launch maps: the block and grid of one kernel launch, from the size of the data, and
// the index rule the kernel applies on the device to find its element.
//
// A launcher builds a map on its stack, asks for block() and then grid(), configures
// the launch with them and launches a kernel whose first template argument is the map
// type. One-dimensional maps fit their grid to the current device's grid limits and
// must not be asked for a grid over a count below 1; two-dimensional maps are not
// fitted, and a grid with a zero dimension must not be launched.
#ifndef VEXA_CUDALIB_LAUNCHMAPS_H
#define VEXA_CUDALIB_LAUNCHMAPS_H

#include <cuda_runtime.h>
#include <gpu_kernel.h>

#include <cstdint>

namespace cudalib {

// Quotient of a by b truncated toward zero, plus one when the remainder is positive:
// for a >= 0 and b > 0 the quotient rounded up.
constexpr int ceilDiv(int a, int b) { return a / b + (a % b > 0 ? 1 : 0); }

// The grid limits (x, y, z) of the device current for the calling thread.
dim3 maxGridSize();

// The grid of a one-dimensional map over n >= 1 elements in blocks of block.x threads:
// x and y are halved while above the device limit, so the grid holds at least n threads.
dim3 fitGrid(int n, dim3 block);

// ---- Bases ----------------------------------------------------------------------

class MapBase {
public:
    virtual dim3 block() const = 0;
    virtual dim3 grid() const = 0;

protected:
    ~MapBase() = default;  // maps are never deleted through a base
};

class DynamicMapBase : public MapBase {
protected:
    ~DynamicMapBase() = default;
};

class StaticMapBase : public MapBase {
protected:
    ~StaticMapBase() = default;
};

// Sizes of one- and two-dimensional maps, and the device-side index rules that go with
// them.
class Map1DBase {
public:
    explicit Map1DBase(int n) : size(n) {}

    // Thread (x, y) of the whole grid handles i = y * (gridDim.x * blockDim.x) + x; a
    // kernel skips every i at or beyond its count.
    static std::int64_t index(const gpusim::Thread& t) {
        const std::int64_t x = std::int64_t(t.blockIdx.x) * t.blockDim.x + t.threadIdx.x;
        const std::int64_t y = std::int64_t(t.blockIdx.y) * t.blockDim.y + t.threadIdx.y;
        return y * (std::int64_t(t.gridDim.x) * t.blockDim.x) + x;
    }

    int size;
};

class Map2DBase {
public:
    Map2DBase(int r, int c) : rows(r), cols(c) {}

    // Thread (x, y) handles element (row, col); x runs over rows (the contiguous
    // direction), y over columns. A kernel skips rows >= rows and columns >= cols.
    static std::int64_t row(const gpusim::Thread& t) {
        return std::int64_t(t.blockIdx.x) * t.blockDim.x + t.threadIdx.x;
    }
    static std::int64_t col(const gpusim::Thread& t) {
        return std::int64_t(t.blockIdx.y) * t.blockDim.y + t.threadIdx.y;
    }

    int rows;
    int cols;
};

// ---- Dynamic maps ----------------------------------------------------------------

class Map1D : public Map1DBase, public DynamicMapBase {
public:
    explicit Map1D(int n) : Map1DBase(n) {}
    void setThreadsPerBlock(int t) { threadsPerBlock = t; }

    dim3 block() const override {
        return dim3(threadsPerBlock != 0 ? static_cast<unsigned>(threadsPerBlock) : 256u, 1, 1);
    }
    dim3 grid() const override { return fitGrid(size, block()); }

    int threadsPerBlock = 0;  // 0: the default of 256
};

class Map2D : public Map2DBase, public DynamicMapBase {
public:
    Map2D(int r, int c) : Map2DBase(r, c) {}
    // The low 32 bits of each size.
    Map2D(std::uint64_t r, std::uint64_t c) : Map2DBase(static_cast<int>(r), static_cast<int>(c)) {}
    void setBlock(int bx, int by) {
        blockX = bx;
        blockY = by;
    }

    dim3 block() const override {
        if (blockX == 0) return dim3(16, 16, 1);
        return dim3(static_cast<unsigned>(blockX), static_cast<unsigned>(blockY), 1);
    }
    dim3 grid() const override {
        const dim3 b = block();
        return dim3(static_cast<unsigned>(ceilDiv(rows, static_cast<int>(b.x))),
                    static_cast<unsigned>(ceilDiv(cols, static_cast<int>(b.y))), 1);
    }

    int blockX = 0;  // 0: the default of 16 x 16
    int blockY = 0;
};

// The geometry of Map2D over an n x n matrix; kernels that take it work on one
// triangle only.
class TriangularMap2D : public Map2D {
public:
    TriangularMap2D(int r, int c) : Map2D(r, c) {}
};

// ---- Static maps -----------------------------------------------------------------

template <int N>
class StaticMap1D : public Map1DBase, public StaticMapBase {
public:
    explicit StaticMap1D(int n) : Map1DBase(n) {}
    dim3 block() const override { return dim3(N, 1, 1); }
    dim3 grid() const override { return fitGrid(size, block()); }
};

template <int X, int Y>
class StaticMap2D : public Map2DBase, public StaticMapBase {
public:
    StaticMap2D(std::uint64_t r, std::uint64_t c) : Map2DBase(static_cast<int>(r), static_cast<int>(c)) {}
    dim3 block() const override { return dim3(X, Y, 1); }
    dim3 grid() const override {
        const dim3 b = block();
        return dim3(static_cast<unsigned>(ceilDiv(rows, static_cast<int>(b.x))),
                    static_cast<unsigned>(ceilDiv(cols, static_cast<int>(b.y))), 1);
    }
};

// Maps for kernels that reduce along rows or columns: grid x selects the line (row or
// column), grid y the chunk of N elements along it; in single-block mode one block of
// N threads covers the whole line.
template <int N>
class LineMapIndex {
public:
    // The row (row-wise map) or column (column-wise map) of a block.
    static unsigned line(const uint3& blockIdx) { return blockIdx.x; }
    // The chunk of N elements along the line.
    static unsigned chunk(const uint3& blockIdx) { return blockIdx.y; }
    // Position along the line of thread t's first element.
    static std::int64_t position(const gpusim::Thread& t) {
        return std::int64_t(t.blockIdx.y) * N + t.threadIdx.x;
    }
};

template <int N>
class StaticRowWiseMap : public Map2DBase, public StaticMapBase, public LineMapIndex<N> {
public:
    StaticRowWiseMap(std::uint64_t r, std::uint64_t c) : Map2DBase(static_cast<int>(r), static_cast<int>(c)) {}
    void setSingleBlock() { manyBlocks = 0; }

    dim3 block() const override { return dim3(N, 1, 1); }
    dim3 grid() const override {
        return dim3(static_cast<unsigned>(rows), manyBlocks ? static_cast<unsigned>(ceilDiv(cols, N)) : 1u, 1);
    }

    int manyBlocks = 1;
};

template <int N>
class StaticColumnWiseMap : public Map2DBase, public StaticMapBase, public LineMapIndex<N> {
public:
    StaticColumnWiseMap(std::uint64_t r, std::uint64_t c) : Map2DBase(static_cast<int>(r), static_cast<int>(c)) {}
    void setSingleBlock() { manyBlocks = 0; }

    dim3 block() const override { return dim3(N, 1, 1); }
    dim3 grid() const override {
        return dim3(static_cast<unsigned>(cols), manyBlocks ? static_cast<unsigned>(ceilDiv(rows, N)) : 1u, 1);
    }

    int manyBlocks = 1;
};

// One block of N threads.
template <int N>
class StaticOneBlockMap1D {
public:
    static dim3 block() { return dim3(N, 1, 1); }
    static dim3 grid() { return dim3(1, 1, 1); }
};

// Number of blocks of a map's grid.
inline unsigned blockCount(const MapBase& map) {
    const dim3 g = map.grid();
    return g.x * g.y * g.z;
}

}  // namespace cudalib

#endif
