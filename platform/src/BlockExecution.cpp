#include "BlockExecution.h"

#include <omp.h>

#include <algorithm>

namespace gpusim {

namespace {
// Below this many threads in all a launch runs on the calling thread: spreading it
// would cost more than it saves.
constexpr unsigned long long kSerialThreads = 8192;
}  // namespace

void runBlocks(BlockRunner runner, const unsigned char* args, const LaunchShape& shape) {
    const long long gx = shape.grid.x, gy = shape.grid.y;
    const long long blocks = gx * gy * shape.grid.z;
    const unsigned long long threads =
        static_cast<unsigned long long>(blocks) * shape.block.x * shape.block.y * shape.block.z;
    auto run = [&](long long b) {
        uint3 idx{static_cast<unsigned>(b % gx), static_cast<unsigned>((b / gx) % gy),
                  static_cast<unsigned>(b / (gx * gy))};
        runner(args, shape, idx);
    };
    if (blocks == 1 || threads < kSerialThreads) {
        for (long long b = 0; b < blocks; ++b) run(b);
        return;
    }
    // Blocks of one launch may differ a lot in work (triangular maps), so they are
    // handed out in small chunks.
    const long long chunk = std::max<long long>(1, blocks / (16LL * omp_get_max_threads()));
#pragma omp parallel for schedule(dynamic, chunk)
    for (long long b = 0; b < blocks; ++b) run(b);
}

}  // namespace gpusim
