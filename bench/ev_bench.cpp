// The nonsymmetric eigensolver against the host LAPACK called directly, in the same
// run: dgeev without vectors ('N', 'N') and with both ('V', 'V'), and dgehrd, through
// the device forms, at the order given by --order=<n> (default 500). Three repetitions
// each; prints the ratio of the best times, then the simulated device's counters for
// one call of each next to the traffic the design promises.
#include "BenchSupport.h"
#include "ev/EvEntryPoints.h"
#include "runtime/Tuning.h"
#include "vexa.h"

#include <benchmark/benchmark.h>
#include <cuda_runtime.h>
#include <gpusim_control.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>

extern "C" {
void dgeev_(const char*, const char*, const int*, double*, const int*, double*, double*, double*, const int*,
            double*, const int*, double*, const int*, int*, std::size_t, std::size_t);
void dgehrd_(const int*, const int*, const int*, double*, const int*, double*, double*, const int*, int*);
}

namespace {

using namespace benchsupport;

int order = 500;

// A random matrix on the host with its device copy, device room for the results and a
// device matrix that each call overwrites (restored from the copy before every call).
struct Problem {
    explicit Problem(int n)
        : n(n), a(randomValues<double>(std::size_t(n) * n, 1)), work(a), w(2 * std::size_t(n)),
          v(2 * std::size_t(n) * n) {}
    ~Problem() {
        for (double* p : {da, dwork, dw, dv}) cudaFree(p);
    }
    bool ready() const { return da && dwork && dw && dv; }
    void restoreDevice() { cudaMemcpy(dwork, da, a.size() * sizeof(double), cudaMemcpyDeviceToDevice); }
    void restoreHost() { std::copy(a.begin(), a.end(), work.begin()); }

    int n;
    std::vector<double> a, work, w, v;
    double* da = upload(a);
    double* dwork = upload(a);
    double* dw = upload(w);
    double* dv = upload(v);
};

// Host dgeev with a queried workspace.
void hostGeev(char job, Problem& p) {
    const int n = p.n;
    int info = 0, lwork = -1;
    double probe = 0;
    double* vl = p.v.data();
    double* vr = p.v.data() + std::size_t(n) * n;
    dgeev_(&job, &job, &n, p.work.data(), &n, p.w.data(), p.w.data() + n, vl, &n, vr, &n, &probe, &lwork, &info, 1,
           1);
    lwork = int(probe);
    std::vector<double> work(lwork);
    dgeev_(&job, &job, &n, p.work.data(), &n, p.w.data(), p.w.data() + n, vl, &n, vr, &n, work.data(), &lwork, &info,
           1, 1);
}

void hostGehrd(Problem& p) {
    const int n = p.n, one = 1;
    int info = 0, lwork = 64 * n;
    std::vector<double> work(lwork);
    dgehrd_(&n, &one, &n, p.work.data(), &n, p.w.data(), work.data(), &lwork, &info);
}

vexaStatus deviceGeev(char job, Problem& p) {
    const int n = p.n;
    const bool vectors = job == 'V';
    return vexaDeviceDgeev(job, job, n, p.dwork, n, p.dw, p.dw + n, vectors ? p.dv : nullptr, vectors ? n : 1,
                           vectors ? p.dv + std::size_t(n) * n : nullptr, vectors ? n : 1);
}

vexaStatus deviceGehrd(Problem& p) { return vexaDeviceDgehrd(p.n, 1, p.n, p.dwork, p.n, p.dw); }

using HostCall = std::function<void(Problem&)>;
using DeviceCall = std::function<vexaStatus(Problem&)>;

void BM_Direct(benchmark::State& state, const HostCall& call) {
    Problem p(order);
    for (auto _ : state) {
        state.PauseTiming();
        p.restoreHost();
        state.ResumeTiming();
        call(p);
        benchmark::ClobberMemory();
    }
}

void BM_Device(benchmark::State& state, const DeviceCall& call) {
    Problem p(order);
    if (!p.ready()) state.SkipWithError("device allocation failed");
    for (auto _ : state) {
        state.PauseTiming();
        p.restoreDevice();
        state.ResumeTiming();
        if (call(p) != vexaNoError) state.SkipWithError("call failed");
    }
}

const std::map<std::string, std::pair<HostCall, DeviceCall>> kCalls = {
    {"dgeev NN", {[](Problem& p) { hostGeev('N', p); }, [](Problem& p) { return deviceGeev('N', p); }}},
    {"dgeev VV", {[](Problem& p) { hostGeev('V', p); }, [](Problem& p) { return deviceGeev('V', p); }}},
    {"dgehrd", {hostGehrd, deviceGehrd}},
};
const char* const kPairs[] = {"dgeev NN", "dgeev VV", "dgehrd"};

// The counters of one device call, next to the promised host-device traffic in units
// of one n x n matrix M: geev with vectors moves the matrix down twice and up twice, Q
// down once and each eigenvector matrix up once (3 M down, 4 M up); without vectors
// the matrix goes down twice and up twice (2 M each way); gehrd moves only the columns
// of its host tail (at most nb + 1 of n: the figure printed is that bound) down and
// up, and one tau element per panel column down. Transfers of the Q generation (orgqr, hybrid) are counted in geev 'V'.
void printCounters() {
    const int n = order;
    const double m = double(n) * n * sizeof(double);
    const int nb = vexa::gehrdBlockSize<double>();
    const struct {
        const char* name;
        double down, up;
    } promised[] = {{"dgeev NN", 2, 2}, {"dgeev VV", 3, 4}, {"dgehrd", double(nb + 1) / n, double(nb + 1) / n}};
    std::printf("\nCounters of one device call at n = %d (M = one n x n matrix = %.0f bytes):\n", n, m);
    for (const auto& expect : promised) {
        Problem p(n);
        const auto b = gpusim::control::counters();
        kCalls.at(expect.name).second(p);
        auto c = gpusim::control::counters();
        c.bytesDeviceToHost -= b.bytesDeviceToHost;
        c.bytesHostToDevice -= b.bytesHostToDevice;
        c.copiesDeviceToHost -= b.copiesDeviceToHost;
        c.copiesHostToDevice -= b.copiesHostToDevice;
        c.copiesDeviceToDevice -= b.copiesDeviceToDevice;
        c.launches -= b.launches;
        std::printf(
            "%-9s down %.2f M (promised %.2f M) in %ld copies, up %.2f M (promised %.2f M) in %ld copies, "
            "device-to-device %ld copies, %ld kernel launches\n",
            expect.name, double(c.bytesDeviceToHost) / m, expect.down, c.copiesDeviceToHost,
            double(c.bytesHostToDevice) / m, expect.up, c.copiesHostToDevice, c.copiesDeviceToDevice, c.launches);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--order=", 8) == 0) order = std::atoi(argv[i] + 8);
    benchsupport::hostBlasBesideTheDevice();
    if (vexaInitialize() != vexaNoError) {
        std::fprintf(stderr, "vexaInitialize failed\n");
        return 1;
    }
    for (const char* name : kPairs) {
        const auto& [host, device] = kCalls.at(name);
        registerPair(
            name, [host = host](benchmark::State& s) { BM_Direct(s, host); },
            [device = device](benchmark::State& s) { BM_Device(s, device); });
    }
    RatioReporter reporter({std::begin(kPairs), std::end(kPairs)}, order, "library device form / direct OpenBLAS");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    printCounters();
    vexaShutdown();
    return 0;
}
