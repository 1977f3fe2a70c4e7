// Band Cholesky factorisation: residual of the factor over the band for both storage
// forms, both paths and both forms, matrices that are not positive definite, argument
// checks and the deferred executor.
#include "solvers/GbtrfPbtrfTestSupport.h"

#include <string>

namespace bandtest {
namespace {

struct Outcome {
    vexaStatus status;
    int info;
};

// pbtrf on the fixture's band (in place) through the device or the host form.
template <class T>
Outcome factor(bool device, char uplo, const HermitianBand<T>& h, std::vector<T>& ab) {
    ab = h.ab;
    vexaStatus status;
    if (device) {
        DeviceArray<T> dAB(ab);
        status = callPbtrf(true, uplo, h.n, h.kd, dAB.get(), h.ldab);
        const int info = vexaGetErrorInfo();
        ab = dAB.download();
        return {status, info};
    }
    status = callPbtrf(false, uplo, h.n, h.kd, ab.data(), h.ldab);
    return {status, vexaGetErrorInfo()};
}

// Rows kd + 1 .. ldab - 1 keep their values.
template <class T>
bool rowsBeyondBandUnchanged(const HermitianBand<T>& h, const std::vector<T>& ab) {
    for (int c = 0; c < h.n; ++c)
        for (int r = h.kd + 1; r < h.ldab; ++r)
            if (!(ab[r + std::size_t(h.ldab) * c] == h.ab[r + std::size_t(h.ldab) * c])) return false;
    return true;
}

struct Shape {
    int n, kd;
    const char* what;
};

template <class T>
class PbtrfTyped : public BandTest {};
TYPED_TEST_SUITE(PbtrfTyped, ElementTypes);

TYPED_TEST(PbtrfTyped, PbtrfFactorsBands) {
    using T = TypeParam;
    const int nb = vexa::pbtrfBlockSize<T>();
    const Shape shapes[] = {
        {150, 3, "narrow band: host path"},
        {nb + 30, nb - 1, "kd = nb - 1: host path"},
        {3 * nb + 17, nb, "kd = nb: every next block fetched after the corner"},
        {3 * nb + 40, 2 * nb, "kd = 2 nb: next blocks fetched ahead"},
        {2 * nb + 30, nb + 20, "kd between nb and 2 nb"},
        {nb - 10, nb + 5, "one block"},
    };
    for (const Shape& s : shapes)
        for (const char uplo : {'U', 'l'})
            for (const bool device : {true, false}) {
                SCOPED_TRACE(std::string(s.what) + " uplo " + uplo + (device ? " (device form)" : " (host form)"));
                const char u = uplo == 'l' ? 'L' : uplo;
                const HermitianBand<T> h(u, s.n, s.kd, s.kd + 3);
                std::vector<T> ab;
                const Outcome got = factor(device, uplo, h, ab);
                ASSERT_EQ(got.status, vexaNoError);
                EXPECT_LT(choleskyResidual(h, ab), 30);
                EXPECT_TRUE(rowsBeyondBandUnchanged(h, ab));
            }
}

// A leading minor that is not positive definite: status 8 with its order, as the host
// PBTRF reports it; the columns before the failing block hold their factor.
TYPED_TEST(PbtrfTyped, PbtrfNotPositiveDefinite) {
    using T = TypeParam;
    const int nb = vexa::pbtrfBlockSize<T>();
    const Shape shapes[] = {{60, 3, "host path"}, {3 * nb + 40, 2 * nb, "blocked path, second block"}};
    for (const Shape& s : shapes)
        for (const char uplo : {'U', 'L'})
            for (const bool device : {true, false}) {
                SCOPED_TRACE(std::string(s.what) + " uplo " + uplo + (device ? " (device form)" : " (host form)"));
                const int bad = s.kd < nb ? 17 : nb + 23;  // one-based
                HermitianBand<T> h(uplo, s.n, s.kd);
                h.ab[(uplo == 'U' ? s.kd : 0) + std::size_t(h.ldab) * (bad - 1)] = T(-1);
                std::vector<T> ref = h.ab;
                ASSERT_EQ(hostPbtrf(uplo, s.n, s.kd, ref.data(), h.ldab), bad);
                std::vector<T> ab;
                const Outcome got = factor(device, uplo, h, ab);
                EXPECT_EQ(got.status, vexaDataError);
                EXPECT_EQ(got.info, bad);
                // the factor of the columns before the failing block
                const int done = s.kd < nb ? bad - 1 : nb;
                std::vector<T> a, b;
                for (int c = 0; c < done; ++c)
                    for (int r = 0; r <= s.kd; ++r) {
                        const bool inMatrix = uplo == 'U' ? r >= s.kd - c : c + r < s.n;
                        if (!inMatrix) continue;
                        a.push_back(ab[r + std::size_t(h.ldab) * c]);
                        b.push_back(ref[r + std::size_t(h.ldab) * c]);
                    }
                EXPECT_LT(scaledDifference(a, b, maxAbs(b), s.n), 100);
            }
}

struct ArgumentCase {
    char uplo;
    int n, kd;
    bool nullAb;
    int ldab, info;
};

TEST_F(BandTest, PbtrfArgumentChecks) {
    const ArgumentCase cases[] = {
        {'X', 4, 1, false, 2, -1}, {'\0', 4, 1, false, 2, -1}, {'U', -1, 1, false, 2, -2},
        {'U', 4, -1, false, 2, -3}, {'U', 4, 1, true, 2, -4},  {'U', 4, 1, false, 1, -5},
        {'L', 0, 1, true, 1, -5},   {'L', 0, 1, true, 2, 0},   {'u', 0, 0, true, 1, 0},
    };
    DeviceArray<float> dAB(64);
    std::vector<float> hAB(64, 1.f);
    for (const ArgumentCase& c : cases)
        for (const bool device : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "uplo " << int(c.uplo) << " n " << c.n << " info " << c.info
                                              << (device ? " device" : " host"));
            float* ab = c.nullAb ? nullptr : (device ? dAB.get() : hAB.data());
            EXPECT_EQ(callPbtrf(device, c.uplo, c.n, c.kd, ab, c.ldab),
                      c.info == 0 ? vexaNoError : vexaArgumentError);
            EXPECT_EQ(vexaGetErrorInfo(), c.info);
        }
}

// A CUDA error left pending by earlier work is raised at entry, also for n = 0.
TEST_F(BandTest, PbtrfRaisesPendingError) {
    gpusim::control::setPendingError(cudaErrorLaunchFailure);
    EXPECT_EQ(callPbtrf(true, 'U', 0, 0, static_cast<float*>(nullptr), 1), vexaRuntimeError);
    EXPECT_EQ(vexaGetErrorInfo(), int(cudaErrorLaunchFailure));
}

// With the deferred executor the block downloads run only when waited for: a missing
// wait or a download queued before its block is final shows in the residual.
TEST_F(BandTest, PbtrfDeferredExecutor) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int nb = vexa::pbtrfBlockSize<double>();
    for (const Shape& s : {Shape{3 * nb + 40, 2 * nb, "fetched ahead"}, Shape{3 * nb + 17, nb, "fetched after"}})
        for (const char uplo : {'U', 'L'}) {
            SCOPED_TRACE(std::string(s.what) + " uplo " + uplo);
            const HermitianBand<double> h(uplo, s.n, s.kd);
            std::vector<double> ab;
            ASSERT_EQ(factor(true, uplo, h, ab).status, vexaNoError);
            EXPECT_EQ(gpusim::control::queuedOperations(), 0u);
            EXPECT_LT(choleskyResidual(h, ab), 30);
        }
}

}  // namespace
}  // namespace bandtest
