#include "BlockExecution.h"

#include "WorkCost.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace gpusim {

// The first block runs alone and is timed; the launch's work is taken to be that many
// times the blocks, and the rest is spread over as many threads as that work pays for
// (all on the calling thread when that is one).
void runBlocks(BlockRunner runner, const unsigned char* args, const LaunchShape& shape) {
    const long long gx = shape.grid.x, gy = shape.grid.y;
    const long long blocks = gx * gy * shape.grid.z;
    const std::function<void(long long)> run = [&](long long b) {
        uint3 idx{static_cast<unsigned>(b % gx), static_cast<unsigned>((b / gx) % gy),
                  static_cast<unsigned>(b / (gx * gy))};
        runner(args, shape, idx);
    };
    if (blocks <= 0) return;
    const auto start = std::chrono::steady_clock::now();
    run(0);
    const double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double work = first * static_cast<double>(blocks - 1);
    const long long threads = std::min<long long>(threadsFor(work), blocks - 1);
    if (threads < 2) {
        for (long long b = 1; b < blocks; ++b) run(b);
        return;
    }
    // Blocks of one launch may differ a lot in work (triangular maps), so they are handed
    // out in small chunks.
    const long long chunk = std::max<long long>(1, (blocks - 1) / (16LL * threads));
    runOnDevice(1, blocks, chunk, static_cast<unsigned>(threads - 1), run);
}

}  // namespace gpusim
