// When the host dqds routine stops unfinished (info 2), the values-only bidiagonal QR
// takes over from the saved input instead of reporting a data error, in bdsqr and in
// gesvd with jobs 'N', 'N'. The recorder stands in for the host routine and answers 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "HostRoutineRecorder.h"
#include "HostTestSupport.h"
#include "common/LibraryFixture.h"
#include "hostlapack/HostLapack.h"
#include "svd/SvdEntryPoints.h"

namespace hostlapack_test {
namespace {

template <class T>
class DqdsFallbackTest : public vexatest::StartedLibrary {};
TYPED_TEST_SUITE(DqdsFallbackTest, RealTypes);

template <class R>
std::vector<R> randomValues(int n, unsigned seed) {
    // The fixed seed makes the input repeatable, and drawing in double before narrowing gives
    // float the same sequence, rounded.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<R> v(n);
    for (R& x : v) x = R(dist(gen));
    return v;
}

// The bound is absolute and scales with want[0], so want must hold its largest value first, the
// order in which LASQ1 and GESVD return singular values. For 12 values it is 360 epsilon times the
// largest.
template <class R>
void expectSameValues(const std::vector<R>& got, const std::vector<R>& want) {
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 30 * want.size() * std::numeric_limits<R>::epsilon() * want[0]) << i;
}

TYPED_TEST(DqdsFallbackTest, BdsqrFallsBackToTheQrIteration) {
    using R = TypeParam;
    const int n = 12;
    const std::vector<R> d0 = randomValues<R>(n, 3), e0 = randomValues<R>(n, 4);
    std::vector<R> want = d0, scratch = e0;
    // LASQ1 overwrites d with the singular values and uses e as workspace, so e has n elements
    // although the bidiagonal has only n - 1 off-diagonals. It runs on copies and before the
    // recorder scope, so the forced info cannot reach the reference.
    vexa::hostLasq1<R>(n, want.data(), scratch.data());

    std::vector<R> d = d0, e = e0;
    vexaStatus status;
    {
        RecorderScope scope;
        recorder().forcedInfo = 2;
        if constexpr (std::is_same_v<R, float>)
            status = vexaSbdsqr('U', n, 0, 0, 0, d.data(), e.data(), nullptr, 1, nullptr, 1, nullptr, 1);
        else
            status = vexaDbdsqr('U', n, 0, 0, 0, d.data(), e.data(), nullptr, 1, nullptr, 1, nullptr, 1);
        // The host routine is tried once, and the fallback makes no further recorded call.
        EXPECT_EQ(recorder().calls.size(), 1u);
    }
    ASSERT_EQ(status, vexaNoError);
    expectSameValues(d, want);
}

TYPED_TEST(DqdsFallbackTest, GesvdWithoutVectorsFallsBack) {
    using R = TypeParam;
    const int n = 9;
    const std::vector<R> a0 = randomValues<R>(n * n, 5);
    std::vector<R> a = a0, want(n), u(1), vt(1);
    {
        // GESVD destroys its matrix, hence the copy. With both jobs 'N' it references neither u
        // nor vt, so one element and leading dimension 1 suffice.
        std::vector<R> copy = a0;
        vexa::hostGesvd<R>('N', 'N', n, n, copy.data(), n, want.data(), u.data(), 1, vt.data(), 1);
    }
    std::vector<R> s(n);
    vexaStatus status;
    {
        RecorderScope scope;
        recorder().forcedInfo = 2;
        if constexpr (std::is_same_v<R, float>)
            status = vexaSgesvd('N', 'N', n, n, a.data(), n, s.data(), nullptr, 1, nullptr, 1);
        else
            status = vexaDgesvd('N', 'N', n, n, a.data(), n, s.data(), nullptr, 1, nullptr, 1);
    }
    ASSERT_EQ(status, vexaNoError);
    expectSameValues(s, want);
}

}  // namespace
}  // namespace hostlapack_test
