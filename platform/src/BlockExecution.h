// Runs the blocks of one launch over the host's cores.
#ifndef GPUSIM_BLOCK_EXECUTION_H
#define GPUSIM_BLOCK_EXECUTION_H

#include "gpu_kernel.h"

namespace gpusim {

void runBlocks(BlockRunner runner, const unsigned char* args, const LaunchShape& shape);

// Threads the device runs blocks on (the launching one included); 0 restores the
// default, all cores but one.
void setDeviceThreads(unsigned threads);
unsigned deviceThreads();

}  // namespace gpusim

#endif
