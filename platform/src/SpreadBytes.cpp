/*
 * Moves and fills byte ranges, either on the calling thread or cut into ranges handed to the
 * device's workers. Both entry points first turn the byte total into a part count from its
 * estimated copy time; a count of one keeps the work whole. Copies also stay whole when source and
 * destination overlap.
 */
#include "SpreadBytes.h"

#include "WorkCost.h"
#include "WorkerPool.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace gpusim {

namespace {

// Runs part(first, count) over [0, units) cut into `parts` near-equal ranges.
void runParts(unsigned parts, std::size_t units, const std::function<void(std::size_t, std::size_t)>& part) {
    const std::function<void(long long)> body = [&](long long p) {
        // Neighbouring parts compute the same boundary, so ranges meet without gap or overlap: 10
        // units in 4 parts start at 0, 2, 5 and 7. With fewer units than parts some ranges come
        // out empty and are skipped.
        const std::size_t first = units * static_cast<std::size_t>(p) / parts;
        const std::size_t last = units * static_cast<std::size_t>(p + 1) / parts;
        if (last > first) part(first, last - first);
    };
    runOnDevice(0, parts, 1, parts - 1, body);
}

// Spans are half-open, so blocks that merely touch do not overlap.
bool overlap(const unsigned char* a, std::size_t aSpan, const unsigned char* b, std::size_t bSpan) {
    const auto x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
    return x < y + bSpan && y < x + aSpan;
}

}  // namespace

unsigned bytePartsFor(std::size_t bytes) {
    const double seconds = copySeconds(double(bytes)), least = leastThreadSeconds();
    // Work for fewer than two threads stays whole, without starting the device's threads.
    if (seconds < 2 * least) return 1;
    return threadsFor(seconds);
}

void moveLines(unsigned char* dst, std::size_t dpitch, const unsigned char* src, std::size_t spitch,
               std::size_t width, std::size_t lines) {
    // Also keeps lines - 1 below from wrapping around.
    if (width == 0 || lines == 0) return;
    const bool contiguous = dpitch == width && spitch == width;
    const std::size_t total = width * lines;
    const unsigned parts = bytePartsFor(total);
    // Spans include the gaps between lines, so interleaved columns of one array count as
    // overlapping even if they share no byte.
    if (parts == 1 || overlap(dst, (lines - 1) * dpitch + width, src, (lines - 1) * spitch + width)) {
        if (contiguous) {
            std::memmove(dst, src, total);
            return;
        }
        for (std::size_t line = 0; line < lines; ++line) std::memmove(dst + line * dpitch, src + line * spitch, width);
        return;
    }
    if (contiguous) {
        runParts(parts, total, [&](std::size_t first, std::size_t count) { std::memcpy(dst + first, src + first, count); });
        return;
    }
    // Padded lines are split only between lines, leaving the gap bytes in dst untouched.
    runParts(parts, lines, [&](std::size_t first, std::size_t count) {
        for (std::size_t line = first; line < first + count; ++line)
            std::memcpy(dst + line * dpitch, src + line * spitch, width);
    });
}

void fillBytes(unsigned char* dst, int value, std::size_t bytes) {
    const unsigned parts = bytePartsFor(bytes);
    if (parts == 1) {
        std::memset(dst, value, bytes);
        return;
    }
    runParts(parts, bytes, [&](std::size_t first, std::size_t count) { std::memset(dst + first, value, count); });
}

}  // namespace gpusim
