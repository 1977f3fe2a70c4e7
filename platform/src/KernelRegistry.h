// Registered code images and the kernels bound to their host-side keys.
#ifndef GPUSIM_KERNEL_REGISTRY_H
#define GPUSIM_KERNEL_REGISTRY_H

#include "gpu_kernel.h"

#include <map>
#include <string>

namespace gpusim {

// The kernel bound to `key`, or null. The entry stays valid until its image is
// unregistered.
const KernelEntry* findKernel(const void* key);
// Counts one launch of the kernel bound to `key`.
void countLaunch(const void* key);

std::map<std::string, long> launchCounts();
void resetLaunchCounts();

}  // namespace gpusim

#endif
