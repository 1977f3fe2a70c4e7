// The exported host-form sgesvd and cgesvd against the host LAPACK's own xGESVD called
// directly, in the same run: square 500, 1000, 2000, tall 4000 x 400 and wide
// 400 x 4000, jobs N/N, S/S and A/A. Three repetitions each; prints the ratio of the
// best times after the table. Before the table, the simulated device's counters for one
// call (copies and bytes each way, launches, device allocations) and the allocations
// of a second identical call, which the buffer pools should bring to zero.
#include "BenchSupport.h"
#include "vexa.h"

#include <benchmark/benchmark.h>
#include <gpusim_control.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

extern "C" {
// The two trailing sizes are the hidden lengths of the two character arguments in the Fortran
// calling convention. They go by value after all other arguments, and both are 1 here.
void sgesvd_(const char*, const char*, const int*, const int*, float*, const int*, float*, float*, const int*, float*,
             const int*, float*, const int*, int*, std::size_t, std::size_t);
// Complex arrays are declared void* so that Complex data and the float-backed workspace can both
// be passed. Unlike sgesvd_, this routine takes a real workspace just before info.
void cgesvd_(const char*, const char*, const int*, const int*, void*, const int*, float*, void*, const int*, void*,
             const int*, void*, const int*, float*, int*, std::size_t, std::size_t);
}

namespace {

using namespace benchsupport;
using Complex = vexaFloatComplex;

// One problem: A (kept), its working copy, S, U and VT sized for the job.
template <class T>
struct Problem {
    // The random floats fill the matrix through a float view, so a Complex element consumes two of
    // them and a float element one. k must be set before the sizes of s, u and vt are computed
    // from it.
    Problem(int m_, int n_, char job_) : m(m_), n(n_), k(std::min(m_, n_)), job(job_) {
        const std::vector<float> values = randomValues<float>(std::size_t(m) * n * (sizeof(T) / sizeof(float)), 5);
        a.resize(std::size_t(m) * n);
        std::copy(values.begin(), values.end(), reinterpret_cast<float*>(a.data()));
        // gesvd destroys its input matrix, so calls work on this copy and a stays intact for
        // restoring it.
        work = a;
        s.resize(k);
        // U has m rows and k columns for 'S', m columns for 'A'. At 4000 x 400 that is 1,600,000
        // elements against 16,000,000. For 'N' one element remains, so that data() still points at
        // storage.
        u.resize(job == 'N' ? 1 : std::size_t(m) * (job == 'A' ? m : k));
        vt.resize(job == 'N' ? 1 : std::size_t(job == 'A' ? n : k) * n);
    }
    // The leading dimension is the row count of VT: at 400 x 4000 it is 400 for 'S' and 4000 for
    // 'A'. LAPACK demands at least 1 even when VT is not referenced, hence the 1 for 'N'.
    int ldvt() const { return job == 'A' ? n : job == 'S' ? k : 1; }
    int ldu() const { return job == 'N' ? 1 : m; }
    int m, n, k;
    char job;
    std::vector<T> a, work, u, vt;
    std::vector<float> s;
};

// Overloading on the problem type lets BM_Library stay one template. The call overwrites p.work,
// so a caller that repeats it must first copy p.a back.
vexaStatus libraryGesvd(Problem<float>& p) {
    return vexaSgesvd(p.job, p.job, p.m, p.n, p.work.data(), p.m, p.s.data(), p.u.data(), p.ldu(), p.vt.data(),
                      p.ldvt());
}
vexaStatus libraryGesvd(Problem<Complex>& p) {
    return vexaCgesvd(p.job, p.job, p.m, p.n, p.work.data(), p.m, p.s.data(), p.u.data(), p.ldu(), p.vt.data(),
                      p.ldvt());
}

// The host LAPACK with its optimal workspace (queried once).
struct Direct {
    // work counts floats for both element types, so the complex routine needs two per workspace
    // element. rwork stays empty for the real routine.
    std::vector<float> work, rwork;
    int lwork = -1;
};
int directGesvd(Problem<float>& p, Direct& d) {
    int info = 0, ldu = p.ldu(), ldvt = p.ldvt();
    // An lwork of -1 makes LAPACK only report its optimal workspace size in query, without
    // computing. The positive size then stays in d, so later calls with the same Direct skip this
    // branch. A Direct therefore belongs to one shape and job.
    if (d.lwork < 0) {
        float query = 0;
        sgesvd_(&p.job, &p.job, &p.m, &p.n, p.work.data(), &p.m, p.s.data(), p.u.data(), &ldu, p.vt.data(), &ldvt,
                &query, &d.lwork, &info, 1, 1);
        d.lwork = int(query);
        d.work.resize(d.lwork);
    }
    sgesvd_(&p.job, &p.job, &p.m, &p.n, p.work.data(), &p.m, p.s.data(), p.u.data(), &ldu, p.vt.data(), &ldvt,
            d.work.data(), &d.lwork, &info, 1, 1);
    return info;
}
int directGesvd(Problem<Complex>& p, Direct& d) {
    int info = 0, ldu = p.ldu(), ldvt = p.ldvt();
    // cgesvd needs 5 * min(m, n) real workspace elements, for example 2000 at 4000 x 400. After
    // the first call the size is unchanged and the resize does nothing.
    d.rwork.resize(5 * std::size_t(p.k));
    if (d.lwork < 0) {
        Complex query{};
        cgesvd_(&p.job, &p.job, &p.m, &p.n, p.work.data(), &p.m, p.s.data(), p.u.data(), &ldu, p.vt.data(), &ldvt,
                &query, &d.lwork, d.rwork.data(), &info, 1, 1);
        // The size comes back in the real part and counts complex elements, while work holds
        // floats, hence the doubling below. lwork itself stays in complex elements, as the routine
        // expects.
        d.lwork = int(query.re);
        d.work.resize(2 * std::size_t(d.lwork));
    }
    cgesvd_(&p.job, &p.job, &p.m, &p.n, p.work.data(), &p.m, p.s.data(), p.u.data(), &ldu, p.vt.data(), &ldvt,
            d.work.data(), &d.lwork, d.rwork.data(), &info, 1, 1);
    return info;
}

template <class T>
void BM_Direct(benchmark::State& state, int m, int n, char job) {
    Problem<T> p(m, n, job);
    Direct d;
    // The restoring copy of the matrix lies inside the timed loop here and in BM_Library, so both
    // sides of the ratio carry it. The workspace query falls into the first iteration.
    for (auto _ : state) {
        p.work = p.a;
        if (directGesvd(p, d) != 0) state.SkipWithError("host gesvd failed");
        benchmark::ClobberMemory();
    }
}

template <class T>
void BM_Library(benchmark::State& state, int m, int n, char job) {
    Problem<T> p(m, n, job);
    for (auto _ : state) {
        p.work = p.a;
        if (libraryGesvd(p) != vexaNoError) state.SkipWithError("library gesvd failed");
    }
}

struct Shape {
    int m, n;
};
const Shape kShapes[] = {{500, 500}, {1000, 1000}, {2000, 2000}, {4000, 400}, {400, 4000}};
const char kJobs[] = {'N', 'S', 'A'};

// Registers a direct and a library benchmark under each name and returns the names in registration
// order, which main hands to the reporter. Two types, five shapes and three jobs give 30 names,
// such as "sgesvd 4000x400 SS".
std::vector<std::string> registerAll() {
    std::vector<std::string> names;
    for (const char* type : {"sgesvd", "cgesvd"})
        for (const Shape& shape : kShapes)
            for (char job : kJobs) {
                const std::string name = std::string(type) + " " + std::to_string(shape.m) + "x" +
                                         std::to_string(shape.n) + " " + job + job;
                names.push_back(name);
                const bool real = type[0] == 's';
                const int m = shape.m, n = shape.n;
                // The lambdas capture by value because they run later, from
                // RunSpecifiedBenchmarks, when the loop variables are gone. The direct side goes
                // first and the library side second.
                registerPair(
                    name,
                    [=](benchmark::State& s) { real ? BM_Direct<float>(s, m, n, job) : BM_Direct<Complex>(s, m, n, job); },
                    [=](benchmark::State& s) {
                        real ? BM_Library<float>(s, m, n, job) : BM_Library<Complex>(s, m, n, job);
                    });
            }
    return names;
}

// The device's counters for one call, and the allocations of a second identical one.
void printCounters(int m, int n, char job) {
    Problem<float> p(m, n, job);
    // The counters are running totals, so each figure is the difference of two snapshots. This one
    // comes after the problem is built, so that only the library call lies between it and the
    // next.
    const auto before = gpusim::control::counters();
    libraryGesvd(p);
    const auto first = gpusim::control::counters();
    p.work = p.a;
    libraryGesvd(p);
    const auto second = gpusim::control::counters();
    // The device form on device copies: what the driver itself allocates on a repeat.
    float *da = upload(p.a), *ds = upload(p.s), *du = upload(p.u), *dvt = upload(p.vt);
    vexaDeviceSgesvd(job, job, m, n, da, m, ds, du, p.ldu(), dvt, p.ldvt());
    // Taken after the uploads and the first device-form call, so the allocations of both stay out
    // of deviceRepeat.
    const auto third = gpusim::control::counters();
    // The device A now holds what the previous call left in it; this call serves to count
    // allocations, not to check or time a result.
    vexaDeviceSgesvd(job, job, m, n, da, m, ds, du, p.ldu(), dvt, p.ldvt());
    const long deviceRepeat = gpusim::control::counters().allocations - third.allocations;
    for (float* x : {da, ds, du, dvt}) cudaFree(x);
    std::printf("sgesvd %dx%d %c%c, one call: %ld copies host->device (%lld bytes), %ld device->host (%lld bytes), "
                "%ld device->device, %ld launches, %ld device allocations; second call: %ld device allocations (the "
                "host form's staging of A, S, U, VT); second device-form call: %ld\n",
                m, n, job, job, first.copiesHostToDevice - before.copiesHostToDevice,
                first.bytesHostToDevice - before.bytesHostToDevice,
                first.copiesDeviceToHost - before.copiesDeviceToHost,
                first.bytesDeviceToHost - before.bytesDeviceToHost,
                first.copiesDeviceToDevice - before.copiesDeviceToDevice, first.launches - before.launches,
                first.allocations - before.allocations, second.allocations - first.allocations, deviceRepeat);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::hostBlasBesideTheDevice();
    if (vexaInitialize() != vexaNoError) {
        std::fprintf(stderr, "vexaInitialize failed\n");
        return 1;
    }
    // Counted ahead of the timed benchmarks, which make many calls of the same routine and could
    // otherwise leave buffers behind that hide the first call's allocations.
    printCounters(1000, 1000, 'S');
    printCounters(4000, 400, 'S');
    const std::vector<std::string> names = registerAll();
    RatioReporter reporter(names, 0, "library host form / direct host LAPACK");
    // The benchmarks must be registered before this call, and the ratios can be printed only after
    // it, once both sides of each pair have been timed.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    vexaShutdown();
    return 0;
}
