// Runs the blocks of one launch over the device's threads.
#ifndef GPUSIM_BLOCK_EXECUTION_H
#define GPUSIM_BLOCK_EXECUTION_H

#include "WorkerPool.h"
#include "gpu_kernel.h"

namespace gpusim {

void runBlocks(BlockRunner runner, const unsigned char* args, const LaunchShape& shape);

}  // namespace gpusim

#endif
