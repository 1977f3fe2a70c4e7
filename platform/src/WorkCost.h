// The simulated device's one cost model of when work is worth more threads than one.
// Each caller estimates the time its work takes on one thread (its flops or bytes at the
// rates below, or by timing a piece of it) and asks threadsFor (WorkerPool.h) for the
// threads that time pays for, with the least work worth a thread given here.
#ifndef GPUSIM_WORK_COST_H
#define GPUSIM_WORK_COST_H

namespace gpusim {

// The least work worth a thread of its own, in seconds: waking a thread, handing it its
// share and waiting for it to finish cost about this much, so a share smaller than it
// costs more than it saves. Chosen by the benchmark's rows (products, factorisations,
// the level-2 kernels, the tridiagonal reduction, the launch costs) with kernels, device
// BLAS and copies all spread by it: against 100 us, products of order 256 ran faster and
// no row slower beyond the noise of a shared machine.
constexpr double kLeastThreadSeconds = 40e-6;

// The value in force: kLeastThreadSeconds unless a test lowered it (so that modest sizes
// are cut).
double leastThreadSeconds();

// One thread's rate at dense products in double precision, in real flops per second.
// Single precision runs at twice the rate (twice the lanes in a vector).
constexpr double kDoubleFlopsPerSecond = 5e10;
// One thread's rate at copying memory that is not in cache, in bytes per second.
constexpr double kCopyBytesPerSecond = 2e10;
// One thread's rate at streaming a matrix through a level-2 routine, in bytes per second:
// a matrix of a few megabytes is read from the last-level cache, faster than memory.
constexpr double kLevel2BytesPerSecond = 5e10;

template <class Real>
double flopSeconds(double flops) {
    return flops / (sizeof(Real) < sizeof(double) ? 2 * kDoubleFlopsPerSecond : kDoubleFlopsPerSecond);
}
inline double copySeconds(double bytes) { return bytes / kCopyBytesPerSecond; }
inline double level2Seconds(double bytes) { return bytes / kLevel2BytesPerSecond; }

}  // namespace gpusim

#endif
