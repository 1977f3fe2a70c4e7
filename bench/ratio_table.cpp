// One table of ratios, measured side by side in one run: for each routine and size the
// host form (host arrays, staged by the library) and the device form (arrays already on
// the device) against the host BLAS/LAPACK called directly on the whole machine. Each side
// runs once as a warm-up and then `repetitions` times; the median times are compared and
// every result is checked (FAILED instead of a ratio when a call or a check fails). The
// sgemm rate at the largest size and the machine's read bandwidth, measured first, are
// what the other rates are set against.
// Usage: ratio_table [repetitions] [quick|full] [word]  ("quick" keeps the smallest sizes;
// with a word, only the groups of rows whose name contains it, e.g. "gemv", "syev" or
// "launch", the cost of a launch and of a host synchronisation).
#include "LaunchCost.h"
#include "RatioRowsBasic.h"
#include "RatioRowsDrivers.h"
#include "RatioTable.h"
#include "vexa.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace ratiotable;

const char* only = nullptr;  // the word that selects groups of rows, or null for all

bool wanted(const char* group) { return only == nullptr || std::strstr(group, only) != nullptr; }

// GB/s that all usable cores together read from memory (the best of three passes over 512 MB).
double readBandwidth() {
    const std::size_t count = std::size_t(64) << 20;  // doubles
    std::vector<double> data(count, 1.0);
    const unsigned threads = unsigned(benchsupport::usableCores());
    std::vector<double> sums(threads);
    double best = 0;
    for (int pass = 0; pass < 3; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> team;
        for (unsigned t = 0; t < threads; ++t)
            team.emplace_back([&, t] {
                const std::size_t from = count * t / threads, to = count * (t + 1) / threads;
                double s[8] = {};  // independent sums, so that the reads and not the adds bound the loop
                std::size_t i = from;
                for (; i + 8 <= to; i += 8)
                    for (int k = 0; k < 8; ++k) s[k] += data[i + k];
                for (; i < to; ++i) s[0] += data[i];
                sums[t] = s[0] + s[1] + s[2] + s[3] + s[4] + s[5] + s[6] + s[7];
            });
        for (auto& member : team) member.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, double(count * sizeof(double)) / seconds * 1e-9);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) settings.repetitions = std::max(1, std::atoi(argv[1]));
    const bool quick = argc > 2 && std::strcmp(argv[2], "quick") == 0;
    if (argc > 3) only = argv[3];
    benchsupport::hostBlasBesideTheDevice();
    if (vexaInitialize() != vexaNoError) {
        std::fprintf(stderr, "the library did not start\n");
        return 1;
    }
    settings.bandwidth = readBandwidth();
    const std::vector<int> gemmSizes = quick ? std::vector<int>{64, 256, 1024} : std::vector<int>{64, 256, 1024, 4096};
    std::printf("median of %d after a warm-up; direct = time of the host LAPACK/BLAS on all %d usable cores; host, "
                "device = direct time / library time (above 1 the library is faster); bounds against sgemm at n = %d "
                "and a read bandwidth of %.1f GB/s\n",
                settings.repetitions, benchsupport::usableCores(), gemmSizes.back(), settings.bandwidth);
    if (wanted("launch")) {
        // what the simulated device adds to every launch and host synchronisation
        const launchcost::LaunchCost c = launchcost::measureLaunchCost();
        std::printf("launch cost (us, median): launch + sync %.1f; parallel launch + sync beyond its work %.1f; "
                    "launch + 8-byte copy back %.1f; queued launch %.2f; sgemm 128 + sync %.1f, CPU/wall %.2f\n",
                    c.launchSync, c.parallelOverhead, c.copyBack, c.queuedLaunch, c.small.microsPerCall,
                    c.small.cpuPerWall);
    }
    printHeader();
    // the sgemm at the largest size first: it is the limit the others are set against
    if (wanted("sgemm")) {
        const int n = gemmSizes.back();
        const double seconds = gemmRow<float>("sgemm", n);
        if (seconds > 0) settings.sgemmRate = 2.0 * n * double(n) * n / seconds * 1e-9;
    }
    for (int n : gemmSizes) {
        if (!wanted("sgemm dgemm cgemm zgemm")) break;
        if (n != gemmSizes.back()) gemmRow<float>("sgemm", n);
        gemmRow<double>("dgemm", n);
        gemmRow<cf>("cgemm", n);
        gemmRow<cd>("zgemm", n);
    }
    const std::vector<int> luSizes = quick ? std::vector<int>{1024, 2048} : std::vector<int>{1024, 4096, 8192};
    for (int n : luSizes) {
        if (!wanted("sgetrf dgetrf cgetrf")) break;
        getrfRow<float>("sgetrf", n);
        getrfRow<double>("dgetrf", n);
        getrfRow<cf>("cgetrf", n);
    }
    const std::vector<int> sizes = quick ? std::vector<int>{1024} : std::vector<int>{1024, 4096};
    for (int n : sizes)
        if (wanted("sgesv")) gesvRow(n);
    for (int n : sizes) {
        if (!wanted("spotrf dpotrf")) break;
        potrfRow<float>("spotrf", n);
        potrfRow<double>("dpotrf", n);
    }
    for (int n : sizes) {
        if (!wanted("sgeqrf dgeqrf")) break;
        geqrfRow<float>("sgeqrf", n);
        geqrfRow<double>("dgeqrf", n);
    }
    if (wanted("sgemv dgemv")) {
        kernelRow<float>("sgemv'T'", false, 4096);
        kernelRow<double>("dgemv'T'", false, 4096);
    }
    if (wanted("ssymv dsymv")) {
        kernelRow<float>("ssymv", true, 4096);
        kernelRow<double>("dsymv", true, 4096);
    }

    const std::vector<int> driverSizes = quick ? std::vector<int>{1000} : std::vector<int>{1000, 2000};
    for (char job : {'N', 'S'}) {
        if (!wanted("sgesvd dgesvd")) break;
        for (int n : driverSizes) {
            gesvdRow<float>("sgesvd", job, n, n);
            gesvdRow<double>("dgesvd", job, n, n);
        }
        gesvdRow<float>("sgesvd", job, 4000, 400);
        gesvdRow<double>("dgesvd", job, 4000, 400);
    }
    for (int n : driverSizes) {
        if (wanted("dsyev")) syevRow('N', n);
        if (wanted("dsyev")) syevRow('V', n);
        if (wanted("dsyevx")) syevxRow(n);
    }
    for (int n : driverSizes) {
        if (!wanted("dgeev")) break;
        geevRow('N', n);
        geevRow('V', n);
    }
    for (int n : driverSizes) {
        if (wanted("dsytrd")) sytrdRow(n);
        if (wanted("dgebrd")) gebrdRow(n);
        if (wanted("dgehrd")) gehrdRow(n);
    }
    if (wanted("sgels")) gelsRow(quick ? 2000 : 4000, quick ? 500 : 1000);
    if (wanted("sgglse")) gglseRow(quick ? 2000 : 4000, quick ? 500 : 1000, quick ? 100 : 200);
    vexaShutdown();
    return 0;
}
