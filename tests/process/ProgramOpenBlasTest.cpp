// The program's OpenBLAS stays the program's: a program that set the host OpenBLAS to k
// threads reads k back after starting the library, after a call of every driver family
// (each returning success) and after shutting the library down.
#include "ev/EvEntryPoints.h"
#include "qr/LeastSquaresEntryPoints.h"
#include "qr/QrEntryPoints.h"
#include "solvers/CholeskyEntryPoints.h"
#include "solvers/LuEntryPoints.h"
#include "svd/SvdEntryPoints.h"
#include "syev/SymmetricEigenEntryPoints.h"
#include "vexa.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern "C" {
void openblas_set_num_threads(int);
int openblas_get_num_threads(void);
}

namespace {

// A column-major rows x cols matrix of values uniform in [-1, 1].
std::vector<double> randomMatrix(int rows, int cols, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<double> a(static_cast<std::size_t>(rows) * cols);
    for (double& x : a) x = dist(gen);
    return a;
}

// A symmetric matrix of order n, positive definite: random, symmetrised, with n added to
// its diagonal.
std::vector<double> symmetricPositiveMatrix(int n, unsigned seed) {
    std::vector<double> a = randomMatrix(n, n, seed);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) a[i + std::size_t(j) * n] = a[j + std::size_t(i) * n];
        a[j + std::size_t(j) * n] += n;
    }
    return a;
}

// One call of each driver family, host forms of double precision, on matrices large
// enough that each takes its blocked path with host steps and device work.
std::vector<std::pair<std::string, std::function<vexaStatus()>>> oneCallPerFamily() {
    return {
        {"gemm",
         [] {
             const int n = 300;
             auto a = randomMatrix(n, n, 1), b = randomMatrix(n, n, 2), c = randomMatrix(n, n, 3);
             return vexaDgemm('N', 'T', n, n, n, 1.0, a.data(), n, b.data(), n, 0.5, c.data(), n);
         }},
        {"getrf",
         [] {
             const int n = 600;
             auto a = randomMatrix(n, n, 4);
             std::vector<int> ipiv(n);
             return vexaDgetrf(n, n, a.data(), n, ipiv.data());
         }},
        {"gesv",
         [] {
             const int n = 300, nrhs = 4;
             auto a = randomMatrix(n, n, 5), b = randomMatrix(n, nrhs, 6);
             std::vector<int> ipiv(n);
             return vexaDgesv(n, nrhs, a.data(), n, ipiv.data(), b.data(), n);
         }},
        {"potrf",
         [] {
             const int n = 400;
             auto a = symmetricPositiveMatrix(n, 7);
             return vexaDpotrf('L', n, a.data(), n);
         }},
        {"geqrf",
         [] {
             const int m = 400, n = 300;
             auto a = randomMatrix(m, n, 8);
             std::vector<double> tau(n);
             return vexaDgeqrf(m, n, a.data(), m, tau.data());
         }},
        {"gels",
         [] {
             const int m = 400, n = 200, nrhs = 3;
             auto a = randomMatrix(m, n, 9), b = randomMatrix(m, nrhs, 10);
             return vexaDgels('N', m, n, nrhs, a.data(), m, b.data(), m);
         }},
        {"gglse",
         [] {
             const int m = 300, n = 200, p = 40;
             auto a = randomMatrix(m, n, 11), b = randomMatrix(p, n, 12), c = randomMatrix(m, 1, 13),
                  d = randomMatrix(p, 1, 14);
             std::vector<double> x(n);
             return vexaDgglse(m, n, p, a.data(), m, b.data(), p, c.data(), d.data(), x.data());
         }},
        {"gesvd",
         [] {
             const int m = 300, n = 200;
             auto a = randomMatrix(m, n, 15), u = randomMatrix(m, n, 16), vt = randomMatrix(n, n, 17);
             std::vector<double> s(n);
             return vexaDgesvd('S', 'S', m, n, a.data(), m, s.data(), u.data(), m, vt.data(), n);
         }},
        {"syev",
         [] {
             const int n = 300;
             auto a = symmetricPositiveMatrix(n, 18);
             std::vector<double> w(n);
             return vexaDsyev('V', 'L', n, a.data(), n, w.data());
         }},
        {"syevx",
         [] {
             const int n = 300, last = 20;
             auto a = symmetricPositiveMatrix(n, 19), z = randomMatrix(n, last, 20);
             std::vector<double> w(n);
             std::vector<int> ifail(n);
             int found = 0;
             return vexaDsyevx('V', 'I', 'L', n, a.data(), n, 0.0, 0.0, 1, last, 0.0, &found, w.data(), z.data(),
                               n, ifail.data());
         }},
        {"geev",
         [] {
             const int n = 250;
             auto a = randomMatrix(n, n, 21), vl = randomMatrix(n, n, 22), vr = randomMatrix(n, n, 23);
             std::vector<double> wr(n), wi(n);
             return vexaDgeev('V', 'V', n, a.data(), n, wr.data(), wi.data(), vl.data(), n, vr.data(), n);
         }},
    };
}

// The program's thread count for its OpenBLAS, set before anything of the library or the
// platform runs, as a program would set it.
class ProgramOpenBlas : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        openblas_set_num_threads(GetParam());
        ASSERT_EQ(openblas_get_num_threads(), GetParam()) << "OpenBLAS did not take the program's count";
    }
};

TEST_P(ProgramOpenBlas, KeepsItsThreadCountThroughTheLibrary) {
    const int k = GetParam();
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    EXPECT_EQ(openblas_get_num_threads(), k) << "after vexaInitialize";
    for (auto& [family, call] : oneCallPerFamily()) {
        EXPECT_EQ(call(), vexaNoError) << family;
        EXPECT_EQ(openblas_get_num_threads(), k) << "after " << family;
    }
    vexaShutdown();
    EXPECT_EQ(openblas_get_num_threads(), k) << "after vexaShutdown";
}

INSTANTIATE_TEST_SUITE_P(Counts, ProgramOpenBlas, ::testing::Values(3, 2));

}  // namespace
