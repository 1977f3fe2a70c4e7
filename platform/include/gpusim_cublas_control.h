// Test controls of the simulated device BLAS. For tests only: the library never calls
// these. Not for a child forked after the device was in use (see gpusim_control.h).
#ifndef GPUSIM_CUBLAS_CONTROL_H
#define GPUSIM_CUBLAS_CONTROL_H

#include "cublas.h"

#include <cstddef>
#include <map>
#include <string>

namespace gpusim {
namespace control {

// The next cublasInit returns `status` (once). A status other than success leaves the
// BLAS not started, as a failed start-up would.
GPUSIM_API void setNextCublasInitResult(cublasStatus status);
// Sets the calling host thread's pending BLAS status directly (overwrites one already
// pending), as an earlier failing call would have.
GPUSIM_API void setPendingCublasStatus(cublasStatus status);
// Calls since the last resetCublas(), by routine name ("cublasSgemm", "cublasInit"),
// every call counted whatever its outcome.
GPUSIM_API std::map<std::string, long> cublasCalls();
GPUSIM_API long cublasCalls(const std::string& routine);
// Parts a level-2 routine (gemv, hemv, ger, her2) cuts a call into that streams
// `elements` matrix elements of `elementBytes` bytes each, with the device's threads as
// they are set; 1: the call runs whole on one thread.
GPUSIM_API int level2Parts(double elements, std::size_t elementBytes);
// Threads a level-3 routine spreads `multiplyAdds` multiply-adds of a real or a complex
// element type over, with the device's threads as they are set.
GPUSIM_API unsigned level3Threads(double multiplyAdds, bool complex);
// Back to the state at load: the BLAS not started, nothing injected, counters zeroed;
// for the calling thread also no pending status and the default kernel stream.
GPUSIM_API void resetCublas();

}  // namespace control
}  // namespace gpusim

#endif
