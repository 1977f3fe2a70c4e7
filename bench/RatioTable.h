// The row machinery of ratio_table: each row times up to three sides of one call (the
// host LAPACK/BLAS called directly on the whole machine, the library's host form and its
// device form), each side once untimed as a warm-up and then `repetitions` times, checks
// the result of every run, and prints the median ratios, or FAILED with the reason when a
// call or a check of any side failed.
#ifndef VEXA_BENCH_RATIOTABLE_H
#define VEXA_BENCH_RATIOTABLE_H

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ratiotable {

// Settings of the whole table.
struct Settings {
    int repetitions = 3;
    double sgemmRate = 0;  // GF/s of the direct sgemm at the largest size, measured first
    double bandwidth = 0;  // GB/s that the whole machine reads from memory, measured first
};
inline Settings settings;

// One side of a row. `prepare` restores the inputs (not timed); `run` makes the call and
// returns an empty string on success or what failed (a status, an info); `check`
// inspects the outputs of the run before and returns an empty string when they are right.
struct Side {
    std::function<void()> prepare = [] {};
    std::function<std::string()> run;
    std::function<std::string()> check = [] { return std::string(); };
};

// The median seconds of a side, or the first failure of its warm-up or timed runs.
struct Timing {
    double seconds = 0;
    std::string failure;
};

inline Timing time(const Side& side, bool wholeMachine) {
    std::optional<benchsupport::WholeMachineHostBlas> cores;
    if (wholeMachine) cores.emplace();
    std::vector<double> seconds;
    for (int r = 0; r <= settings.repetitions; ++r) {  // run 0 is the warm-up
        side.prepare();
        const auto start = std::chrono::steady_clock::now();
        std::string failure = side.run();
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (failure.empty()) failure = side.check();
        if (!failure.empty()) return {0, failure + (r == 0 ? " (warm-up)" : "")};
        if (r > 0) seconds.push_back(elapsed);
    }
    std::sort(seconds.begin(), seconds.end());
    return {seconds[seconds.size() / 2], ""};
}

// What bounds a row's figures: flops (for a rate set against the sgemm rate) and bytes
// (for a rate set against the machine's read bandwidth); zero when not known.
struct Bound {
    double flops = 0;
    double bytes = 0;
};

inline void printHeader() {
    std::printf("%-9s %-11s %9s %7s %7s  %s\n", "routine", "size", "direct", "host", "device", "bound (direct; library)");
}

inline std::string ratioText(double direct, const Timing& side, bool present) {
    if (!present) return "-";
    if (!side.failure.empty()) return "FAILED";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", direct / side.seconds);
    return text;
}

// A rate against what bounds it: the share of the sgemm rate for a flop count, of the
// read bandwidth for a byte count.
inline std::string boundText(const Bound& bound, double seconds) {
    if (seconds <= 0) return "";
    char text[64] = "";
    if (bound.bytes > 0 && settings.bandwidth > 0)
        std::snprintf(text, sizeof text, "%.1f GB/s = %.2f of bw", bound.bytes / seconds * 1e-9,
                      bound.bytes / seconds * 1e-9 / settings.bandwidth);
    else if (bound.flops > 0 && settings.sgemmRate > 0)
        std::snprintf(text, sizeof text, "%.1f GF/s = %.2f of sgemm", bound.flops / seconds * 1e-9,
                      bound.flops / seconds * 1e-9 / settings.sgemmRate);
    return text;
}

// Times the sides that are given (host and device may be absent) and prints the line:
// direct time, host-form and device-form ratios (direct time / form time, above 1 the
// library is faster), and the rates of the direct and the faster library side against
// their bound. A failure of any side prints FAILED and its reasons on the next line.
// Returns the direct time (0 when it failed).
inline double row(const std::string& name, const std::string& size, const Bound& bound, const Side& direct,
                  const std::optional<Side>& host, const std::optional<Side>& device) {
    const Timing d = time(direct, true);
    const Timing h = host ? time(*host, false) : Timing{};
    const Timing v = device ? time(*device, false) : Timing{};
    char directText[32] = "FAILED";
    if (d.failure.empty()) std::snprintf(directText, sizeof directText, "%.4fs", d.seconds);
    double fastest = 0;  // the faster library side that succeeded
    for (const auto& [present, t] : {std::pair{bool(host), &h}, std::pair{bool(device), &v}})
        if (present && t->failure.empty()) fastest = fastest == 0 ? t->seconds : std::min(fastest, t->seconds);
    std::string bounds = boundText(bound, d.failure.empty() ? d.seconds : 0);
    const std::string libraryBound = boundText(bound, fastest);
    if (!libraryBound.empty()) bounds += "; " + libraryBound;
    std::printf("%-9s %-11s %9s %7s %7s  %s\n", name.c_str(), size.c_str(), directText,
                d.failure.empty() ? ratioText(d.seconds, h, bool(host)).c_str() : (host ? "?" : "-"),
                d.failure.empty() ? ratioText(d.seconds, v, bool(device)).c_str() : (device ? "?" : "-"),
                bounds.c_str());
    for (const auto& [side, t] : {std::pair{"direct", &d}, std::pair{"host", &h}, std::pair{"device", &v}})
        if (!t->failure.empty()) std::printf("    FAILED %s: %s\n", side, t->failure.c_str());
    std::fflush(stdout);
    return d.failure.empty() ? d.seconds : 0;
}

}  // namespace ratiotable

#endif
