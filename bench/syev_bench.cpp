// The symmetric eigensolvers against the host LAPACK called directly, in the same run, at
// n = 500, 1000 and 2000: dsyev with and without eigenvectors, dsyevx for 1% of the
// spectrum, dsytrd, dstebz and dsteqr (device forms; inputs restored before each call on
// both sides), and the one-stage reduction against the two-stage one. Three repetitions
// each; prints the ratios of the best times, then the host-device traffic of one call of
// sytrd, steqr and stebz at n = 1000 as the simulated device counts it.
#include "BenchSupport.h"
#include "syev/SymmetricEigenEntryPoints.h"
#include "vexa.h"

#include <benchmark/benchmark.h>
#include <cuda_runtime.h>
#include <gpusim_control.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
// In these declarations the trailing sizes are the hidden Fortran lengths of the character
// arguments, one for each: two for dsyev_, three for dsyevx_, one for dsytrd_.
void dsyev_(const char*, const char*, const int*, double*, const int*, double*, double*, const int*, int*,
            std::size_t, std::size_t);
void dsyevx_(const char*, const char*, const char*, const int*, double*, const int*, const double*, const double*,
             const int*, const int*, const double*, int*, double*, double*, const int*, double*, const int*, int*,
             int*, int*, std::size_t, std::size_t, std::size_t);
void dsytrd_(const char*, const int*, double*, const int*, double*, double*, double*, double*, const int*, int*,
             std::size_t);
void dstebz_(const char*, const char*, const int*, const double*, const double*, const int*, const int*,
             const double*, const double*, const double*, int*, int*, double*, int*, int*, double*, int*, int*,
             std::size_t, std::size_t);
void dsteqr_(const char*, const int*, double*, double*, double*, const int*, double*, int*, std::size_t);
}

namespace {

using namespace benchsupport;

// A symmetric matrix of order n and a tridiagonal one, on the host and on the device,
// with work arrays for every routine.
struct Problem {
    // Members are initialised in declaration order, so a0, d0 and e0 must stay declared before a,
    // d and e, which copy them. work gets 66n + 8n = 74n doubles, 37,000 at n = 500, and serves
    // every direct routine, including the 8n minimum of dsyevx.
    explicit Problem(int order)
        : n(order), a0(symmetric(order)), a(a0), d0(randomValues<double>(std::size_t(order), 4)),
          e0(randomValues<double>(std::size_t(order), 5)), d(d0), e(e0), z(std::size_t(order) * order),
          w(std::size_t(order)), tau(std::size_t(order)), iwork(std::size_t(5) * order), ifail(std::size_t(order)),
          work(std::size_t(order) * 66 + 8 * order) {
        da0 = upload(a0);
        da = upload(a0);
        dz = upload(z);
        dd0 = upload(d0);
        de0 = upload(e0);
        dd = upload(d0);
        de = upload(e0);
        dw = upload(w);
        dtau = upload(tau);
        // The integer arrays are pure outputs; uploading zero-filled vectors is just a way to get
        // device buffers of n ints.
        diblock = upload(std::vector<int>(std::size_t(order)));
        displit = upload(std::vector<int>(std::size_t(order)));
        difail = upload(std::vector<int>(std::size_t(order)));
    }
    // The problem owns its twelve device buffers. A copied Problem would free them a second time,
    // so the run functions take it by reference.
    ~Problem() {
        for (void* p : std::initializer_list<void*>{da0, da, dz, dd0, de0, dd, de, dw, dtau, diblock, displit, difail})
            cudaFree(p);
    }
    // Tells whether every upload gave a non-null pointer; the device benchmarks ask before they
    // start their loop.
    bool ready() const { return da0 && da && dz && dd0 && de0 && dd && de && dw && dtau && diblock && displit && difail; }

    // Storage is column-major: each entry below the diagonal is copied to its mirror place above.
    // With n = 3, i = 2 and j = 0, s[2] goes to s[6].
    static std::vector<double> symmetric(int n) {
        std::vector<double> s = randomValues<double>(std::size_t(n) * n, 3);
        for (int j = 0; j < n; ++j)
            for (int i = j + 1; i < n; ++i) s[std::size_t(j) + std::size_t(i) * n] = s[std::size_t(i) + std::size_t(j) * n];
        return s;
    }
    // Only the arrays that the routines overwrite as inputs are restored. z, w and tau are outputs
    // and may keep the previous result.
    void restoreHost() {
        a = a0;
        d = d0;
        e = e0;
    }
    // The originals are kept on the device, so restoring moves nothing between host and device and
    // leaves the traffic figures of printTraffic unaffected.
    void restoreDevice() {
        cudaMemcpy(da, da0, a0.size() * sizeof(double), cudaMemcpyDeviceToDevice);
        cudaMemcpy(dd, dd0, d0.size() * sizeof(double), cudaMemcpyDeviceToDevice);
        cudaMemcpy(de, de0, e0.size() * sizeof(double), cudaMemcpyDeviceToDevice);
    }

    int n;
    std::vector<double> a0, a, d0, e0, d, e, z, w, tau;
    // iwork holds 5n ints: dsyevx uses them all as workspace, while dstebz gets n for the block
    // indices, n for the split points and the last 3n as workspace.
    std::vector<int> iwork, ifail;
    std::vector<double> work;
    double *da0 = nullptr, *da = nullptr, *dz = nullptr, *dd0 = nullptr, *de0 = nullptr, *dd = nullptr,
           *de = nullptr, *dw = nullptr, *dtau = nullptr;
    int *diblock = nullptr, *displit = nullptr, *difail = nullptr;
};

// Gives 5, 10 and 20 eigenvalues for orders 500, 1000 and 2000. The lower bound of 1 keeps the
// index range 1..selected(n) valid for orders under 100.
int selected(int n) { return std::max(1, n / 100); }  // 1% of the spectrum

// ---- One call of each routine, direct and device ---------------------------------------

void directRun(const std::string& routine, Problem& p) {
    const int n = p.n, lwork = int(p.work.size()), one = 1, iu = selected(n);
    // Stands in for the interval bounds, which LAPACK ignores when selecting by index or taking
    // all eigenvalues, and for the absolute tolerance, where zero asks for the default.
    const double zero = 0;
    int info = 0, m = 0, nsplit = 0;
    // Needed before every call because the routines overwrite their inputs. It runs inside the
    // timed iteration, as restoreDevice does on the other side, so both times include a restore.
    p.restoreHost();
    if (routine == "dsyev V" || routine == "dsyev N")
        dsyev_(routine == "dsyev V" ? "V" : "N", "L", &n, p.a.data(), &n, p.w.data(), p.work.data(), &lwork, &info, 1,
               1);
    else if (routine == "dsyevx 1%")
        dsyevx_("V", "I", "L", &n, p.a.data(), &n, &zero, &zero, &one, &iu, &zero, &m, p.w.data(), p.z.data(), &n,
                p.work.data(), &lwork, p.iwork.data(), p.ifail.data(), &info, 1, 1, 1);
    else if (routine == "dsytrd")
        dsytrd_("L", &n, p.a.data(), &n, p.d.data(), p.e.data(), p.tau.data(), p.work.data(), &lwork, &info, 1);
    else if (routine == "dstebz")
        dstebz_("A", "E", &n, &zero, &zero, &one, &n, &zero, p.d.data(), p.e.data(), &m, &nsplit, p.w.data(),
                p.iwork.data(), p.iwork.data() + n, p.work.data(), p.iwork.data() + 2 * n, &info, 1, 1);
    else if (routine == "dsteqr")
        dsteqr_("I", &n, p.d.data(), p.e.data(), p.z.data(), &n, p.work.data(), &info, 1);
}

// Restores the device inputs, then picks the routine by its name and returns its status, which the
// benchmarks check. The scalar outputs m and nsplit are dropped.
vexaStatus deviceRun(const std::string& routine, Problem& p) {
    const int n = p.n;
    int m = 0, nsplit = 0;
    p.restoreDevice();
    if (routine == "dsyev V" || routine == "dsyev N")
        return vexaDeviceDsyev(routine == "dsyev V" ? 'V' : 'N', 'L', n, p.da, n, p.dw);
    if (routine == "dsyevx 1%")
        return vexaDeviceDsyevx('V', 'I', 'L', n, p.da, n, 0, 0, 1, selected(n), 0, &m, p.dw, p.dz, n, p.difail);
    // Both names run the same call, so the baseline of the two-stage comparison is the routine
    // that the dsytrd row measures.
    if (routine == "dsytrd" || routine == "one-stage reduction")
        return vexaDeviceDsytrd('L', n, p.da, n, p.dd, p.de, p.dtau);
    // The minimum keeps this argument from exceeding the order of a small matrix; at the orders
    // used here it is 32.
    if (routine == "two-stage reduction")
        return vexaDeviceDsytrdBand('N', 'L', n, std::min(n, 32), p.da, n, p.dd, p.de, p.dtau, nullptr, 1);
    if (routine == "dstebz")
        return vexaDeviceDstebz('A', 'E', n, 0, 0, 1, n, 0, p.dd, p.de, &m, &nsplit, p.dw, p.diblock, p.displit);
    if (routine == "dsteqr") return vexaDeviceDsteqr('I', n, p.dd, p.de, p.dz, n);
    // An unknown name yields an error, so a benchmark with a misspelt routine is reported as
    // failed instead of timing a bare restore.
    return vexaArgumentError;
}

// These strings are compared literally in directRun and deviceRun, so a new entry needs a branch
// in both. directRun has no fallback and would only restore the inputs for a name it does not
// know.
const char* const kRoutines[] = {"dsyev V", "dsyev N", "dsyevx 1%", "dsytrd", "dstebz", "dsteqr"};
const int kOrders[] = {500, 1000, 2000};

std::string pairName(const std::string& routine, int n) { return routine + " n=" + std::to_string(n); }

// Each order adds six routine pairs and one reduction pair, 21 names in all. The caller keeps the
// names to look up the ratios after the run.
void registerAll(std::vector<std::string>& names) {
    for (int n : kOrders) {
        for (const char* routine : kRoutines) {
            // The lambdas below hold their own copy of this string, since they run after
            // registration has finished.
            const std::string r = routine;
            names.push_back(pairName(r, n));
            registerPair(
                names.back(),
                [r, n](benchmark::State& s) {
                    // Building the problem and its uploads before the loop keeps them out of the
                    // measured time.
                    Problem p(n);
                    for (auto _ : s) {
                        directRun(r, p);
                        benchmark::ClobberMemory();
                    }
                },
                [r, n](benchmark::State& s) {
                    Problem p(n);
                    // An error set before the loop starts makes the loop run no iterations, so the
                    // device routines are not called with null buffers.
                    if (!p.ready()) s.SkipWithError("device allocation failed");
                    for (auto _ : s)
                        if (deviceRun(r, p) != vexaNoError) s.SkipWithError("device call failed");
                });
        }
        // one stage ("direct" side) against two stages ("device" side), both on the device
        names.push_back(pairName("two-stage / one-stage reduction", n));
        registerPair(
            names.back(),
            [n](benchmark::State& s) {
                Problem p(n);
                for (auto _ : s)
                    if (deviceRun("one-stage reduction", p) != vexaNoError) s.SkipWithError("sytrd failed");
            },
            [n](benchmark::State& s) {
                Problem p(n);
                for (auto _ : s)
                    if (deviceRun("two-stage reduction", p) != vexaNoError) s.SkipWithError("sytrdBand failed");
            });
    }
}

// Host-device traffic of one device call, as the simulated device counts it.
void printTraffic(const char* routine, int n) {
    Problem p(n);
    p.restoreDevice();
    // Waits until the restoring copies are done, so the snapshot starts from an idle device.
    // deviceRun restores once more, but those copies stay on the device and are not in the printed
    // figures.
    cudaThreadSynchronize();
    gpusim::control::Counters before = gpusim::control::counters();
    deviceRun(routine, p);
    const gpusim::control::Counters after = gpusim::control::counters();
    std::printf("%s n = %d: %ld copies to the host (%lld bytes), %ld copies to the device (%lld bytes), "
                "%ld kernel launches\n",
                routine, n, after.copiesDeviceToHost - before.copiesDeviceToHost,
                after.bytesDeviceToHost - before.bytesDeviceToHost,
                after.copiesHostToDevice - before.copiesHostToDevice,
                after.bytesHostToDevice - before.bytesHostToDevice, after.launches - before.launches);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::hostBlasBesideTheDevice();
    if (vexaInitialize() != vexaNoError) {
        std::fprintf(stderr, "vexaInitialize failed\n");
        return 1;
    }
    std::vector<std::string> names;
    registerAll(names);
    RatioReporter reporter(names, 0, "");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const std::string& name : names) {
        const double r = reporter.ratio(name);
        // A negative ratio is left out of the output. A printed 0.500 means that the library, or
        // the two-stage reduction, took half the time of its counterpart.
        if (r >= 0) std::printf("%s: %.3f\n", name.c_str(), r);
    }
    std::printf("(ratios: library device form / direct host LAPACK; for the reductions two-stage / one-stage)\n");
    // Each call builds its own problem and frees its buffers on return, so they are gone before
    // the library shuts down.
    for (const char* routine : {"dsytrd", "dsteqr", "dstebz"}) printTraffic(routine, 1000);
    vexaShutdown();
    return 0;
}
