// Copies and fills of device memory spread over the device's threads when they are large:
// one thread moves memory at well below the rate the machine's cores reach together.
#ifndef GPUSIM_SPREAD_BYTES_H
#define GPUSIM_SPREAD_BYTES_H

#include "cuda_runtime.h"

#include <cstddef>

namespace gpusim {

// Copies `lines` lines of `width` bytes from src (lines spitch bytes apart) to dst (dpitch
// apart), as memmove would line by line. Ranges that overlap are copied by one thread.
void moveLines(unsigned char* dst, std::size_t dpitch, const unsigned char* src, std::size_t spitch,
               std::size_t width, std::size_t lines);

// Sets `bytes` bytes at dst to value.
void fillBytes(unsigned char* dst, int value, std::size_t bytes);

// Parts worth making of byte work over `bytes` bytes: at least 1, at most the device's
// threads (exported for the platform's tests).
GPUSIM_API unsigned bytePartsFor(std::size_t bytes);

}  // namespace gpusim

#endif
