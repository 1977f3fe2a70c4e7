// Per host thread state of the runtime: pending error, current device, whether the
// thread has used its device yet, and the stack of launch configurations.
#ifndef GPUSIM_THREAD_STATE_H
#define GPUSIM_THREAD_STATE_H

#include "cuda_runtime.h"

#include <cstddef>
#include <utility>
#include <deque>
#include <vector>

namespace gpusim {

// Largest argument buffer a launch takes, as on the devices modelled.
constexpr std::size_t kMaxArgumentBytes = 4096;

struct LaunchConfig {
    dim3 grid;
    dim3 block;
    std::size_t sharedMem = 0;
    cudaStream_t stream = nullptr;
    unsigned char args[kMaxArgumentBytes];
    std::vector<std::pair<std::size_t, std::size_t>> setups;  // (offset, size) of each argument set up
};

struct ThreadState {
    cudaError_t pending = cudaSuccess;
    int device = 0;
    bool deviceUsed = false;
    // Configurations pushed by cudaConfigureCall; only the first `depth` are live (the
    // objects are kept, at stable addresses, so their buffers are reused).
    std::deque<LaunchConfig> configs;
    std::size_t depth = 0;
};

ThreadState& threadState();

// Leaves `error` pending for the calling thread (unless one is) and returns it.
cudaError_t fail(cudaError_t error);

}  // namespace gpusim

#endif
