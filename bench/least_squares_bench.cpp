// The host forms of sgels and sgglse against the host LAPACK's own routines called
// directly, in the same run, on 4000 x 400 and 2000 x 2000 problems; and the four
// single-precision factorisations (QR, LQ, QL, RQ) at n = 2000. Every iteration works
// on a fresh copy of its inputs, made outside the timed part. Three repetitions each;
// prints the ratio of the best times after the table.
#include "BenchSupport.h"
#include "qr/FamilyEntryPoints.h"
#include "vexa.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern "C" {
// Fortran routines take every argument by address. The trailing size_t is the hidden length of the
// character argument; the routines declared below have no character argument and so no such
// length.
void sgels_(const char*, const int*, const int*, const int*, float*, const int*, float*, const int*, float*, const int*,
            int*, std::size_t);
void sgglse_(const int*, const int*, const int*, float*, const int*, float*, const int*, float*, float*, float*, float*,
             const int*, int*);
void sgeqrf_(const int*, const int*, float*, const int*, float*, float*, const int*, int*);
void sgelqf_(const int*, const int*, float*, const int*, float*, float*, const int*, int*);
void sgeqlf_(const int*, const int*, float*, const int*, float*, float*, const int*, int*);
void sgerqf_(const int*, const int*, float*, const int*, float*, float*, const int*, int*);
}

namespace {

using namespace benchsupport;

// Workspace of the direct calls: generous, so that the host LAPACK runs blocked.
std::vector<float> work(int m, int n) { return std::vector<float>(std::size_t(128) * std::max(m, n) + 64 * 64); }

// ---- gels: A (m x n), one right-hand side ----------------------------------------------

void BM_Gels(benchmark::State& state, int m, int n, bool library) {
    // b carries the right-hand side in (m values) and the solution out (n values), so it needs
    // room for the longer of the two. For 4000 x 400 that is 4000 elements.
    const int ldb = std::max(m, n), nrhs = 1;
    const std::vector<float> a0 = randomValues<float>(std::size_t(m) * n, 1), b0 = randomValues<float>(ldb, 2);
    // Allocated once, outside the loop, and used by the direct call alone. For 4000 x 400 it holds
    // 128 * 4000 + 4096 = 516096 floats.
    std::vector<float> w = work(m, n);
    const int lwork = int(w.size());
    for (auto _ : state) {
        state.PauseTiming();
        // The solver overwrites both arrays, so a second iteration on the same storage would solve
        // a different problem. The copies are made while the clock is stopped.
        std::vector<float> a = a0, b = b0;
        state.ResumeTiming();
        int info = 0;
        if (library)
            info = vexaSgels('N', m, n, nrhs, a.data(), m, b.data(), ldb);
        else
            sgels_("N", &m, &n, &nrhs, a.data(), &m, b.data(), &ldb, w.data(), &lwork, &info, 1);
        // Both branches report through info, and zero means success for the library's status as
        // well as for LAPACK's.
        if (info != 0) state.SkipWithError("gels failed");
    }
}

// ---- gglse: A (m x n), B (p x n) -------------------------------------------------------

void BM_Gglse(benchmark::State& state, int m, int n, int p, bool library) {
    // The problem needs p <= n <= m + p. The registered sizes keep to it: 100 <= 400 <= 4100 and
    // 200 <= 2000 <= 2200.
    const std::vector<float> a0 = randomValues<float>(std::size_t(m) * n, 3),
                             b0 = randomValues<float>(std::size_t(p) * n, 4), c0 = randomValues<float>(m, 5),
                             d0 = randomValues<float>(p, 6);
    // x is output only, so it is reused without a reset. The workspace is sized on m + p rows: for
    // 4000 x 400 with p = 100 it holds 128 * 4100 + 4096 = 528896 floats.
    std::vector<float> x(n), w = work(m + p, n);
    const int lwork = int(w.size());
    for (auto _ : state) {
        state.PauseTiming();
        // All four inputs are copied afresh, since the routine destroys c and d as well as the two
        // matrices.
        std::vector<float> a = a0, b = b0, c = c0, d = d0;
        state.ResumeTiming();
        int info = 0;
        if (library)
            info = vexaSgglse(m, n, p, a.data(), m, b.data(), p, c.data(), d.data(), x.data());
        else
            sgglse_(&m, &n, &p, a.data(), &m, b.data(), &p, c.data(), d.data(), x.data(), w.data(), &lwork, &info);
        if (info != 0) state.SkipWithError("gglse failed");
    }
}

// ---- The factorisations, n x n ---------------------------------------------------------

using LibraryFactor = vexaStatus (*)(int, int, float*, int, float*);
using DirectFactor = void (*)(const int*, const int*, float*, const int*, float*, float*, const int*, int*);

// Exactly one of the two function pointers is set by the caller: a null library pointer selects
// the direct routine. One body thus times both sides with the same copying and checking.
void BM_Factor(benchmark::State& state, int n, LibraryFactor library, DirectFactor direct) {
    const std::vector<float> a0 = randomValues<float>(std::size_t(n) * n, 7);
    // A square matrix of order n has n reflectors, hence n entries in tau. They are rewritten by
    // each factorisation and need no reset.
    std::vector<float> tau(n), w = work(n, n);
    const int lwork = int(w.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<float> a = a0;
        state.ResumeTiming();
        int info = 0;
        if (library)
            info = library(n, n, a.data(), n, tau.data());
        else
            direct(&n, &n, a.data(), &n, tau.data(), w.data(), &lwork, &info);
        if (info != 0) state.SkipWithError("factorisation failed");
    }
}

// The pairs compared: "<name>/direct" against "<name>/device".
const char* const kPairs[] = {"sgels 4000x400",   "sgels 2000x2000",  "sgglse 4000x400 p=100", "sgglse 2000x2000 p=200",
                              "sgeqrf 2000x2000", "sgelqf 2000x2000", "sgeqlf 2000x2000",      "sgerqf 2000x2000"};

void registerAll() {
    using Pair = std::pair<BenchmarkBody, BenchmarkBody>;
    auto gels = [](int m, int n) {
        // The sizes are captured by value, as the bodies run after registerAll has returned. The
        // second body is the library's host form, although its row carries the "/device" suffix.
        return Pair{[=](auto& s) { BM_Gels(s, m, n, false); }, [=](auto& s) { BM_Gels(s, m, n, true); }};
    };
    auto gglse = [](int m, int n, int p) {
        return Pair{[=](auto& s) { BM_Gglse(s, m, n, p, false); }, [=](auto& s) { BM_Gglse(s, m, n, p, true); }};
    };
    auto factor = [](LibraryFactor library, DirectFactor direct) {
        return Pair{[=](auto& s) { BM_Factor(s, 2000, nullptr, direct); },
                    [=](auto& s) { BM_Factor(s, 2000, library, nullptr); }};
    };
    // The map serves for lookup by name; it sorts its keys, so the order of the rows is taken from
    // kPairs instead.
    const std::map<std::string, Pair> runs = {
        {"sgels 4000x400", gels(4000, 400)},
        {"sgels 2000x2000", gels(2000, 2000)},
        {"sgglse 4000x400 p=100", gglse(4000, 400, 100)},
        {"sgglse 2000x2000 p=200", gglse(2000, 2000, 200)},
        {"sgeqrf 2000x2000", factor(vexaSgeqrf, sgeqrf_)},
        {"sgelqf 2000x2000", factor(vexaSgelqf, sgelqf_)},
        {"sgeqlf 2000x2000", factor(vexaSgeqlf, sgeqlf_)},
        {"sgerqf 2000x2000", factor(vexaSgerqf, sgerqf_)},
    };
    for (const char* name : kPairs) {
        // at() throws if a name in kPairs has no entry in the map, so the two lists must be
        // changed together.
        const auto& [direct, device] = runs.at(name);
        registerPair(name, direct, device);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::hostBlasBesideTheDevice();
    if (vexaInitialize() != vexaNoError) {
        std::fprintf(stderr, "vexaInitialize failed\n");
        return 1;
    }
    registerAll();
    // The problem sizes differ from pair to pair and stand in the names, so 0 is passed where
    // other benchmarks give one common order.
    RatioReporter reporter({std::begin(kPairs), std::end(kPairs)}, 0, "library host form / direct host LAPACK");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    vexaShutdown();
    return 0;
}
