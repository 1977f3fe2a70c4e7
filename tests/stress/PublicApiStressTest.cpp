// Several threads use the public API at once, as independent callers of the library would:
// each starts the library, solves problems of random sizes and checks their residuals,
// sometimes frees its buffers, and shuts down; over several rounds. Nothing may fail, no
// result may be wrong, and no device memory may outlive the last shut-down.
#include "vexa.h"

#include <gpusim_control.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Random = std::mt19937;

std::vector<float> randomMatrix(Random& random, int rows, int cols, float diagonal = 0.0f) {
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> a(static_cast<size_t>(rows) * cols);
    for (auto& x : a) x = u(random);
    for (int i = 0; i < std::min(rows, cols); ++i) a[i + static_cast<size_t>(rows) * i] += diagonal;
    return a;
}

// max |A X - B| / (n eps max|A| max|X|) for real column-major A (n x n), X and B (n x r).
double solveResidual(int n, int r, const std::vector<float>& a, const std::vector<float>& x,
                     const std::vector<float>& b) {
    double worst = 0.0, amax = 0.0, xmax = 0.0;
    for (float v : a) amax = std::max(amax, double(std::fabs(v)));
    for (float v : x) xmax = std::max(xmax, double(std::fabs(v)));
    for (int j = 0; j < r; ++j)
        for (int i = 0; i < n; ++i) {
            double s = -double(b[i + size_t(n) * j]);
            for (int l = 0; l < n; ++l) s += double(a[i + size_t(n) * l]) * x[l + size_t(n) * j];
            worst = std::max(worst, std::fabs(s));
        }
    return worst / (n * FLT_EPSILON * std::max(amax * xmax, 1e-30));
}

// One thread's work; returns a description of the first thing that went wrong, or "".
std::string callerThread(unsigned seed, int rounds) {
    Random random(seed);
    std::uniform_int_distribution<int> size(1, 160);
    for (int round = 0; round < rounds; ++round) {
        if (vexaInitialize() != vexaNoError) return "vexaInitialize failed";

        // Real system through gesv.
        const int n = size(random), r = 1 + round % 3;
        const auto a = randomMatrix(random, n, n, float(n));
        const auto b = randomMatrix(random, n, r);
        auto lu = a;
        auto x = b;
        std::vector<int> ipiv(n);
        if (vexaSgesv(n, r, lu.data(), n, ipiv.data(), x.data(), n) != vexaNoError) return "vexaSgesv failed";
        if (solveResidual(n, r, a, x, b) > 30.0) return "vexaSgesv residual too large at n = " + std::to_string(n);

        // Complex system through gesv: the real system embedded as (A, 0), whose solution is (X, 0).
        std::vector<vexaFloatComplex> ca(a.size()), cx(b.size());
        for (size_t i = 0; i < a.size(); ++i) ca[i] = {a[i], 0.0f};
        for (size_t i = 0; i < b.size(); ++i) cx[i] = {b[i], 0.0f};
        if (vexaCgesv(n, r, ca.data(), n, ipiv.data(), cx.data(), n) != vexaNoError) return "vexaCgesv failed";
        std::vector<float> cxr(b.size());
        for (size_t i = 0; i < b.size(); ++i) {
            if (cx[i].im != 0.0f) return "vexaCgesv: imaginary part in a real solution";
            cxr[i] = cx[i].re;
        }
        if (solveResidual(n, r, a, cxr, b) > 30.0) return "vexaCgesv residual too large at n = " + std::to_string(n);

        // QR: R^T R = A^T A, so the column norms of A are those of R.
        const int m = n + size(random) % 40;
        auto q = randomMatrix(random, m, n);
        const auto original = q;
        std::vector<float> tau(n);
        if (vexaSgeqrf(m, n, q.data(), m, tau.data()) != vexaNoError) return "vexaSgeqrf failed";
        for (int j = 0; j < n; ++j) {
            double na = 0.0, nr = 0.0;
            for (int i = 0; i < m; ++i) na += double(original[i + size_t(m) * j]) * original[i + size_t(m) * j];
            for (int i = 0; i <= j; ++i) nr += double(q[i + size_t(m) * j]) * q[i + size_t(m) * j];
            if (std::fabs(std::sqrt(na) - std::sqrt(nr)) > 30.0 * m * FLT_EPSILON * std::sqrt(na))
                return "vexaSgeqrf: column norms of R differ from A's at m = " + std::to_string(m);
        }

        // A product through gemm: C = A B checked as a solve residual of the identity A X = C.
        std::vector<float> c(size_t(n) * r, 0.0f);
        if (vexaSgemm('N', 'N', n, r, n, 1.0f, a.data(), n, b.data(), n, 0.0f, c.data(), n) != vexaNoError)
            return "vexaSgemm failed";
        if (solveResidual(n, r, a, b, c) > 30.0) return "vexaSgemm result wrong at n = " + std::to_string(n);

        if (round % 2 == 1) vexaFreeBuffers();
        vexaShutdown();
    }
    return "";
}

TEST(PublicApiStress, ThreadsStartSolveAndShutDownTogether) {
    const long liveBefore = gpusim::control::counters().liveAllocations;
    for (int repetition = 0; repetition < 2; ++repetition) {
        const int threads = 8;
        std::vector<std::string> failures(threads);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&failures, t, repetition] { failures[t] = callerThread(1000u * repetition + t, 4); });
        for (auto& w : workers) w.join();
        for (int t = 0; t < threads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
        EXPECT_EQ(gpusim::control::counters().liveAllocations, liveBefore) << "device memory outlived shut-down";
    }
}

}  // namespace
