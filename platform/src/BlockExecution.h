// Runs the blocks of one launch over the host's cores.
#ifndef GPUSIM_BLOCK_EXECUTION_H
#define GPUSIM_BLOCK_EXECUTION_H

#include "gpu_kernel.h"

namespace gpusim {

void runBlocks(BlockRunner runner, const unsigned char* args, const LaunchShape& shape);

}  // namespace gpusim

#endif
