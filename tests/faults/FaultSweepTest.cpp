// One representative call of every driver family, failed once at every device allocation,
// page-locked allocation, copy, kernel configuration, launch and device BLAS call in turn,
// on a regular and (for the factorisations) a singular input, under each executor.
//
// Each failed call must report the failure (5 for allocations, 10 for copies and launches,
// 9 for the device BLAS), never success with wrong results and never a data error in its
// place; an allocation failure the library recovers from (its pools retry) must leave the
// results of a clean call. Afterwards nothing may stay allocated or pending, host memory
// outside the arrays must be untouched, and the same call must succeed again.
#include "cudalib/BufferPool.h"
#include "ev/EvEntryPoints.h"
#include "qr/QrEntryPoints.h"
#include "solvers/BandEntryPoints.h"
#include "solvers/CholeskyEntryPoints.h"
#include "solvers/LuEntryPoints.h"
#include "solvers/MixedEntryPoints.h"
#include "syev/SymmetricEigenEntryPoints.h"
#include "vexa.h"

#include <cublas.h>
#include <cuda_runtime.h>
#include <gpusim_control.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

extern "C" void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
extern "C" void sgeqrf_(const int* m, const int* n, float* a, const int* lda, float* tau, float* work,
                        const int* lwork, int* info);

namespace {

using gpusim::control::Executor;
using gpusim::control::Operation;

// A host array with sentinel guards before and after it; `rows` of every column of `ld`
// hold data, the rest of each column is guard too.
template <class T>
class Guarded {
public:
    Guarded(int rows, int cols, int ld) : rows_(rows), cols_(cols), ld_(ld), all_(kGuard * 2 + size_t(ld) * cols, sentinel()) {}
    T* data() { return all_.data() + kGuard; }
    T& at(int i, int j) { return data()[i + size_t(ld_) * j]; }
    int ld() const { return ld_; }
    // The data part, column by column.
    std::vector<T> contents() const {
        std::vector<T> out;
        for (int j = 0; j < cols_; ++j)
            for (int i = 0; i < rows_; ++i) out.push_back(all_[kGuard + i + size_t(ld_) * j]);
        return out;
    }
    // Whether every element outside the data part still holds the sentinel.
    bool guardsIntact() const {
        for (size_t k = 0; k < all_.size(); ++k) {
            const long p = long(k) - kGuard;
            const bool inside = p >= 0 && p < long(size_t(ld_) * cols_) && p % ld_ < rows_;
            if (!inside && !same(all_[k], sentinel())) return false;
        }
        return true;
    }

private:
    static constexpr int kGuard = 16;
    static T sentinel() { return T(-7777); }
    static bool same(T a, T b) { return a == b; }
    int rows_, cols_, ld_;
    std::vector<T> all_;
};

// The arrays of one call: single and double matrices and vectors, and pivots.
struct Problem {
    std::vector<Guarded<float>> reals;
    std::vector<Guarded<double>> doubles;
    std::vector<Guarded<int>> pivots;

    Guarded<float>& add(int rows, int cols, int extraRows = 3) {
        reals.emplace_back(rows, cols, rows + extraRows);
        return reals.back();
    }
    Guarded<double>& addDouble(int rows, int cols, int extraRows = 3) {
        doubles.emplace_back(rows, cols, rows + extraRows);
        return doubles.back();
    }
    Guarded<int>& addPivots(int count) {
        pivots.emplace_back(count, 1, count);
        return pivots.back();
    }
    bool guardsIntact() const {
        for (const auto& a : reals)
            if (!a.guardsIntact()) return false;
        for (const auto& a : doubles)
            if (!a.guardsIntact()) return false;
        for (const auto& p : pivots)
            if (!p.guardsIntact()) return false;
        return true;
    }
};

template <class T>
void fillRandom(Guarded<T>& a, int rows, int cols, unsigned seed, T diagonal = 0) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<T> u(-1, 1);
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) a.at(i, j) = u(random) + (i == j ? diagonal : T(0));
}

// A symmetric positive definite matrix (or, singular, one with a negative pivot ahead).
void fillSymmetric(Guarded<float>& a, int n, bool singular) {
    fillRandom(a, n, n, 7);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < j; ++i) a.at(i, j) = a.at(j, i);
    for (int j = 0; j < n; ++j) a.at(j, j) = float(n);
    if (singular) a.at(n - 20, n - 20) = -float(n);
}

// Band storage of a random band matrix; singular: one column of the matrix zero.
void fillBand(Guarded<float>& ab, int n, int rows, int firstRow, bool singular, unsigned seed) {
    fillRandom(ab, rows, n, seed);
    for (int j = 0; j < n; ++j) {
        ab.at(firstRow, j) += 4.0f;  // the diagonal
        if (singular && j == n / 2)
            for (int i = 0; i < rows; ++i) ab.at(i, j) = 0.0f;
    }
}

// The reflectors of a QR factorisation of a random m x k matrix, computed by the host
// LAPACK: A (below the diagonal) and tau as the first two arrays.
void householderVectors(Problem& p, int m, int k, unsigned seed) {
    auto& a = p.add(m, k);
    fillRandom(a, m, k, seed);
    p.add(k, 1, 0);
    int lda = p.reals[0].ld(), lwork = 64 * k, info = 0;
    std::vector<float> work(lwork);
    sgeqrf_(&m, &k, p.reals[0].data(), &lda, p.reals[1].data(), work.data(), &lwork, &info);
    ASSERT_EQ(info, 0);
}

// A driver call: builds its arrays (regular or singular input) and calls the host form.
struct Scenario {
    const char* name;
    bool hasSingular;
    std::function<void(Problem&, bool singular)> make;
    std::function<vexaStatus(Problem&)> run;
};

constexpr int kN = 200;  // several panels at capability 1.3, where the sweep runs
constexpr int kSyevN = 70;
constexpr int kGeevN = 48;  // one panel and the host tail at capability 1.3

const Scenario kScenarios[] = {
    {"getrf", true,
     [](Problem& p, bool singular) {
         auto& a = p.add(kN, kN);
         fillRandom(a, kN, kN, 1);
         if (singular)
             for (int i = 0; i < kN; ++i) a.at(i, 130) = 0.0f;
         p.addPivots(kN);
     },
     [](Problem& p) { return vexaSgetrf(kN, kN, p.reals[0].data(), p.reals[0].ld(), p.pivots[0].data()); }},
    {"getrfTransposed", true,  // square above 512: the transposed path
     [](Problem& p, bool singular) {
         auto& a = p.add(520, 520);
         fillRandom(a, 520, 520, 2);
         if (singular)
             for (int i = 0; i < 520; ++i) a.at(i, 300) = 0.0f;
         p.addPivots(520);
     },
     [](Problem& p) { return vexaSgetrf(520, 520, p.reals[0].data(), p.reals[0].ld(), p.pivots[0].data()); }},
    {"gesv", true,
     [](Problem& p, bool singular) {
         auto& a = p.add(kN, kN);
         fillRandom(a, kN, kN, 3);
         if (singular)
             for (int i = 0; i < kN; ++i) a.at(i, 70) = 0.0f;
         p.addPivots(kN);
         fillRandom(p.add(kN, 3), kN, 3, 4);
     },
     [](Problem& p) {
         return vexaSgesv(kN, 3, p.reals[0].data(), p.reals[0].ld(), p.pivots[0].data(), p.reals[1].data(),
                          p.reals[1].ld());
     }},
    {"potrfUpper", true, [](Problem& p, bool singular) { fillSymmetric(p.add(kN, kN), kN, singular); },
     [](Problem& p) { return vexaSpotrf('U', kN, p.reals[0].data(), p.reals[0].ld()); }},
    {"potrfLower", true, [](Problem& p, bool singular) { fillSymmetric(p.add(kN, kN), kN, singular); },
     [](Problem& p) { return vexaSpotrf('L', kN, p.reals[0].data(), p.reals[0].ld()); }},
    {"gbtrf", true,  // kl = 66 above the block size: the blocked path
     [](Problem& p, bool singular) {
         fillBand(p.add(2 * 66 + 20 + 1, 140), 140, 2 * 66 + 20 + 1, 66 + 20, singular, 5);
         p.addPivots(140);
     },
     [](Problem& p) {
         return vexaSgbtrf(140, 140, 66, 20, p.reals[0].data(), p.reals[0].ld(), p.pivots[0].data());
     }},
    {"pbtrf", true,
     [](Problem& p, bool singular) {
         auto& ab = p.add(131, 160);
         fillRandom(ab, 131, 160, 6);
         for (int j = 0; j < 160; ++j) ab.at(0, j) = singular && j == 140 ? -1.0f : 150.0f;
     },
     [](Problem& p) { return vexaSpbtrf('L', 160, 130, p.reals[0].data(), p.reals[0].ld()); }},
    {"geqrf", false,
     [](Problem& p, bool) {
         fillRandom(p.add(kN, 150), kN, 150, 8);
         p.add(150, 1, 0);
     },
     [](Problem& p) { return vexaSgeqrf(kN, 150, p.reals[0].data(), p.reals[0].ld(), p.reals[1].data()); }},
    {"ormqr", false,
     [](Problem& p, bool) {
         householderVectors(p, kN, 100, 9);
         fillRandom(p.add(kN, 50), kN, 50, 11);
     },
     [](Problem& p) {
         return vexaSormqr('L', 'T', kN, 50, 100, p.reals[0].data(), p.reals[0].ld(), p.reals[1].data(),
                           p.reals[2].data(), p.reals[2].ld());
     }},
    {"orgqr", false, [](Problem& p, bool) { householderVectors(p, kN, 100, 12); },
     [](Problem& p) { return vexaSorgqr(kN, 100, 100, p.reals[0].data(), p.reals[0].ld(), p.reals[1].data()); }},
    {"getri", true,  // from the factors of a host LU; singular: a zero on U's diagonal
     [](Problem& p, bool singular) {
         auto& a = p.add(kN, kN);
         fillRandom(a, kN, kN, 19);
         auto& ipiv = p.addPivots(kN);
         int n = kN, lda = a.ld(), info = 0;
         sgetrf_(&n, &n, a.data(), &lda, ipiv.data(), &info);
         if (singular) a.at(150, 150) = 0.0f;
     },
     [](Problem& p) { return vexaSgetri(kN, p.reals[0].data(), p.reals[0].ld(), p.pivots[0].data()); }},
    {"dsgesv", true,
     [](Problem& p, bool singular) {
         auto& a = p.addDouble(kN, kN);
         fillRandom(a, kN, kN, 20, double(kN) / 4);
         if (singular)
             for (int i = 0; i < kN; ++i) a.at(i, 90) = 0.0;
         p.addPivots(kN);
         fillRandom(p.addDouble(kN, 2), kN, 2, 21);
         p.addDouble(kN, 2);
         p.addPivots(1);  // iter
     },
     [](Problem& p) {
         auto& d = p.doubles;
         return vexaDsgesv(kN, 2, d[0].data(), d[0].ld(), p.pivots[0].data(), d[1].data(), d[1].ld(), d[2].data(),
                           d[2].ld(), p.pivots[1].data());
     }},
    {"geev", false,  // eigenvalues and both sides' eigenvectors
     [](Problem& p, bool) {
         fillRandom(p.add(kGeevN, kGeevN), kGeevN, kGeevN, 22);
         p.add(kGeevN, 1, 0);
         p.add(kGeevN, 1, 0);
         p.add(kGeevN, kGeevN);
         p.add(kGeevN, kGeevN);
     },
     [](Problem& p) {
         auto& r = p.reals;
         return vexaSgeev('V', 'V', kGeevN, r[0].data(), r[0].ld(), r[1].data(), r[2].data(), r[3].data(), r[3].ld(),
                          r[4].data(), r[4].ld());
     }},
    {"syev", false,  // eigenvalues and eigenvectors of a symmetric matrix
     [](Problem& p, bool) {
         fillSymmetric(p.add(kSyevN, kSyevN), kSyevN, false);
         p.add(kSyevN, 1, 0);
     },
     [](Problem& p) {
         return vexaSsyev('V', 'L', kSyevN, p.reals[0].data(), p.reals[0].ld(), p.reals[1].data());
     }},
    {"gels", false,  // an overdetermined least-squares problem
     [](Problem& p, bool) {
         fillRandom(p.add(kN, 120), kN, 120, 23);
         fillRandom(p.add(kN, 3), kN, 3, 24);
     },
     [](Problem& p) {
         auto& r = p.reals;
         return vexaSgels('N', kN, 120, 3, r[0].data(), r[0].ld(), r[1].data(), r[1].ld());
     }},
    {"gglse", false,  // least squares under p = 10 linear equality constraints
     [](Problem& p, bool) {
         fillRandom(p.add(60, 40), 60, 40, 25);
         fillRandom(p.add(10, 40), 10, 40, 26, 2.0f);
         fillRandom(p.add(60, 1, 0), 60, 1, 27);
         fillRandom(p.add(10, 1, 0), 10, 1, 28);
         p.add(40, 1, 0);
     },
     [](Problem& p) {
         auto& r = p.reals;
         return vexaSgglse(60, 40, 10, r[0].data(), r[0].ld(), r[1].data(), r[1].ld(), r[2].data(), r[3].data(),
                           r[4].data());
     }},
    {"gesvd", false,  // singular values and the leading singular vectors on both sides
     [](Problem& p, bool) {
         fillRandom(p.add(40, 24), 40, 24, 29);
         p.add(24, 1, 0);
         p.add(40, 24);
         p.add(24, 24);
     },
     [](Problem& p) {
         auto& r = p.reals;
         return vexaSgesvd('S', 'S', 40, 24, r[0].data(), r[0].ld(), r[1].data(), r[2].data(), r[2].ld(),
                           r[3].data(), r[3].ld());
     }},
    {"gemm", false,
     [](Problem& p, bool) {
         fillRandom(p.add(kN, 150), kN, 150, 14);
         fillRandom(p.add(150, 120), 150, 120, 15);
         fillRandom(p.add(kN, 120), kN, 120, 16);
     },
     [](Problem& p) {
         return vexaSgemm('N', 'N', kN, 120, 150, 1.5f, p.reals[0].data(), p.reals[0].ld(), p.reals[1].data(),
                          p.reals[1].ld(), -0.5f, p.reals[2].data(), p.reals[2].ld());
     }},
    {"trsm", false,
     [](Problem& p, bool) {
         fillRandom(p.add(kN, kN), kN, kN, 17, float(kN));
         fillRandom(p.add(kN, 60), kN, 60, 18);
     },
     [](Problem& p) {
         return vexaStrsm('L', 'L', 'N', 'N', kN, 60, 2.0f, p.reals[0].data(), p.reals[0].ld(), p.reals[1].data(),
                          p.reals[1].ld());
     }},
};

// What a call left: its status and every output array's data.
struct Outcome {
    vexaStatus status;
    std::vector<std::vector<float>> reals;
    std::vector<std::vector<double>> doubles;
    std::vector<std::vector<int>> pivots;
};

Outcome outcomeOf(vexaStatus status, const Problem& p) {
    Outcome o{status, {}, {}, {}};
    for (const auto& a : p.reals) o.reals.push_back(a.contents());
    for (const auto& a : p.doubles) o.doubles.push_back(a.contents());
    for (const auto& v : p.pivots) o.pivots.push_back(v.contents());
    return o;
}

// Whether two sets of arrays agree to rounding.
template <class T>
bool sameArrays(const std::vector<std::vector<T>>& a, const std::vector<std::vector<T>>& b) {
    for (size_t k = 0; k < a.size(); ++k) {
        T scale = 0;
        for (T x : a[k]) scale = std::max(scale, std::fabs(x));
        for (size_t i = 0; i < a[k].size(); ++i)
            if (!(std::fabs(a[k][i] - b[k][i]) <= T(1e-4) * std::max(scale, T(1)))) return false;
    }
    return true;
}

// Whether two outcomes agree: same status, same pivots, reals equal to rounding (the same
// operations in the same order give the same numbers; a little slack for threaded sums).
bool sameResults(const Outcome& a, const Outcome& b) {
    return a.status == b.status && a.pivots == b.pivots && sameArrays(a.reals, b.reals) &&
           sameArrays(a.doubles, b.doubles);
}

struct Case {
    const Scenario* scenario;
    Executor executor;
    const char* executorName;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.scenario->name << "/" << c.executorName; }

std::vector<Case> allCases(bool singularOnly) {
    const std::pair<Executor, const char*> executors[] = {
        {Executor::Eager, "Eager"}, {Executor::Deferred, "Deferred"}, {Executor::Concurrent, "Concurrent"}};
    std::vector<Case> cases;
    for (const auto& s : kScenarios)
        for (const auto& e : executors)
            if (s.hasSingular || !singularOnly) cases.push_back({&s, e.first, e.second});
    return cases;
}

// A non-negative whole number from the environment, or `fallback`.
long knob(const char* name, long fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && std::atol(text) >= 0 ? std::atol(text) : fallback;
}

// The calls to fail out of the `count` a clean run makes: every one in turn, or, for the
// slower sanitizer builds, every VEXA_SWEEP_STRIDE-th one from call 1 + VEXA_SWEEP_OFFSET
// (taken modulo the stride), and the last. Runs with different offsets cover different
// calls.
std::vector<long> failurePoints(long count) {
    static const long stride = std::max(1L, knob("VEXA_SWEEP_STRIDE", 1));
    static const long offset = knob("VEXA_SWEEP_OFFSET", 0) % stride;
    std::vector<long> points;
    for (long k = 1 + offset; k < count; k += stride) points.push_back(k);
    if (count > 0) points.push_back(count);
    return points;
}

class FaultSweep : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        gpusim::control::reset();
        gpusim::control::setStrictMemory(true);
        // Capability 1.3: small blocks, several panels at moderate sizes.
        gpusim::control::setDevices({gpusim::control::devicePropertiesOfCapability(1, 3)});
        ASSERT_EQ(vexaInitialize(), vexaNoError);
        gpusim::control::setExecutor(GetParam().executor);
        baseline_ = live();
    }
    void TearDown() override {
        gpusim::control::clearFailures();
        vexaShutdown();
    }

    static std::pair<long, long> live() {
        const auto c = gpusim::control::counters();
        return {c.liveAllocations, c.liveHostAllocations};
    }

    Outcome runFresh(bool singular) {
        Problem p;
        GetParam().scenario->make(p, singular);
        const vexaStatus status = GetParam().scenario->run(p);
        EXPECT_TRUE(p.guardsIntact()) << "host memory outside the arrays changed";
        return outcomeOf(status, p);
    }

    void sweep(bool singular) {
        const Outcome clean = runFresh(singular);
        ASSERT_EQ(clean.status, singular ? vexaDataError : vexaNoError);
        const struct {
            Operation operation;
            const char* name;
            vexaStatus expected;
            bool recoverable;  // the library may retry and go on
        } kinds[] = {
            {Operation::DeviceAllocation, "device allocation", vexaInsufficientMemory, true},
            {Operation::HostAllocation, "page-locked allocation", vexaInsufficientMemory, true},
            {Operation::Copy, "copy", vexaRuntimeError, false},
            {Operation::Configuration, "configuration", vexaRuntimeError, false},
            {Operation::Launch, "launch", vexaRuntimeError, false},
            {Operation::DeviceBlas, "device BLAS call", vexaBlasError, false},
        };
        for (const auto& kind : kinds) {
            // The calls of this kind one clean run makes; a fresh run keeps pools alike.
            cudalib::freeThreadBuffers();
            const long before = gpusim::control::calls(kind.operation);
            runFresh(singular);
            const long count = gpusim::control::calls(kind.operation) - before;
            for (const long k : failurePoints(count)) {
                const std::string where = std::string(kind.name) + " " + std::to_string(k) + " of " +
                                          std::to_string(count) + (singular ? ", singular input" : "");
                cudalib::freeThreadBuffers();
                gpusim::control::failCall(kind.operation, k);
                const Outcome failed = runFresh(singular);
                gpusim::control::clearFailures();
                if (!(kind.recoverable && sameResults(failed, clean))) {
                    EXPECT_EQ(failed.status, kind.expected) << where;
                }
                EXPECT_EQ(cudaGetLastError(), cudaSuccess) << where << ": error left pending";
                EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS) << where << ": device BLAS error left pending";
                cudalib::freeThreadBuffers();
                EXPECT_EQ(live(), baseline_) << where << ": device or page-locked memory left allocated";
                const Outcome next = runFresh(singular);
                EXPECT_TRUE(sameResults(next, clean))
                    << where << ": the next call differs (status " << next.status << " after " << failed.status
                    << ", info " << vexaGetErrorInfo() << ")";
                if (HasFailure()) return;  // the first broken case says enough
            }
        }
    }

    std::pair<long, long> baseline_;
};

TEST_P(FaultSweep, RegularInput) { sweep(false); }


// The factorisations, whose data errors must not hide a device failure.
class FaultSweepOfSingular : public FaultSweep {};

TEST_P(FaultSweepOfSingular, SingularInput) { sweep(true); }

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return std::string(info.param.scenario->name) + info.param.executorName;
}
INSTANTIATE_TEST_SUITE_P(Drivers, FaultSweep, ::testing::ValuesIn(allCases(false)), caseName);
INSTANTIATE_TEST_SUITE_P(Drivers, FaultSweepOfSingular, ::testing::ValuesIn(allCases(true)), caseName);

}  // namespace
