#include "cudalib/LaunchMaps.h"

namespace cudalib {
namespace {

// Limits used when the device cannot be asked (the failure stays pending in the
// runtime and is reported by the entry point's closing check).
constexpr unsigned kFallbackGridLimit = 65535;

// Halves g, rounding down, while it is above the limit.
unsigned halveToLimit(std::int64_t g, unsigned limit) {
    while (g > limit) g /= 2;
    return static_cast<unsigned>(g);
}

std::int64_t ceilDiv64(std::int64_t a, std::int64_t b) { return a / b + (a % b > 0 ? 1 : 0); }

}  // namespace

dim3 maxGridSize() {
    int device = 0;
    cudaDeviceProp prop{};
    if (cudaGetDevice(&device) != cudaSuccess || cudaGetDeviceProperties(&prop, device) != cudaSuccess ||
        prop.maxGridSize[0] <= 0 || prop.maxGridSize[1] <= 0 || prop.maxGridSize[2] <= 0)
        return dim3(kFallbackGridLimit, kFallbackGridLimit, 1);
    return dim3(static_cast<unsigned>(prop.maxGridSize[0]), static_cast<unsigned>(prop.maxGridSize[1]),
                static_cast<unsigned>(prop.maxGridSize[2]));
}

dim3 fitGrid(int n, dim3 block) {
    const dim3 limits = maxGridSize();
    const std::int64_t bx = block.x;
    const unsigned gx = halveToLimit(ceilDiv64(n, bx), limits.x);
    const unsigned gy = halveToLimit(ceilDiv64(n, bx * gx), limits.y);
    const std::int64_t gz = ceilDiv64(n, bx * gx * gy);
    return dim3(gx, gy, static_cast<unsigned>(gz));
}

}  // namespace cudalib
