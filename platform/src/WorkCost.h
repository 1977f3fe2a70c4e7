// The simulated device's one cost model of when work is worth more threads than one.
// Each caller estimates the time its work takes on one thread (its flops or bytes at the
// rates below, or by timing a piece of it) and asks threadsFor (WorkerPool.h) for the
// threads that time pays for, with the least work worth a thread given here.
#ifndef GPUSIM_WORK_COST_H
#define GPUSIM_WORK_COST_H

namespace gpusim {

// The least work worth a thread of its own, in seconds: waking a thread, handing it its
// share and waiting for it to finish cost about this much, so a share smaller than it
// costs more than it saves. Chosen by measuring the benchmark's rows with the kernels,
// the level-2 and level-3 BLAS and the copies all spread by it.
constexpr double kLeastThreadSeconds = 100e-6;

// The value in force: kLeastThreadSeconds unless a test lowered it (so that modest sizes
// are cut).
double leastThreadSeconds();

// One thread's rate at dense products, in real flops per second.
constexpr double kFlopsPerSecond = 5e10;
// One thread's rate at copying memory that is not in cache, in bytes per second.
constexpr double kCopyBytesPerSecond = 2e10;
// One thread's rate at streaming a matrix through a level-2 routine, in bytes per second.
// Measured on 8 shared cores: a matrix of up to about 10 MB (n = 1100 in double
// precision) is read faster by one thread, from the last-level cache, than by several
// that must first be handed their parts; from 30 MB the parts run 1.5 to 3 times faster
// than one thread.
constexpr double kLevel2BytesPerSecond = 5e10;

inline double flopSeconds(double flops) { return flops / kFlopsPerSecond; }
inline double copySeconds(double bytes) { return bytes / kCopyBytesPerSecond; }
inline double level2Seconds(double bytes) { return bytes / kLevel2BytesPerSecond; }

}  // namespace gpusim

#endif
