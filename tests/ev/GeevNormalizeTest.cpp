// The eigenvector normalisation on its own: real eigenvectors scaled to norm 1 without
// a sign change, a conjugate pair rotated so that its first component of largest
// modulus is real, columns marked by a negative or undefined imaginary part left
// alone; complex vectors with a real, non-negative largest component.
#include "ev/GeevNormalize.h"
#include "basic/BasicTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using vexa::Complex;

TEST(GeevNormalize, RealColumnsPairsAndUntouchedColumns) {
    const int n = 4, ldv = 5;
    // column 0 real, columns 1-2 a pair, column 3 marked NaN
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double wi[n] = {0, 2, -2, nan};
    std::vector<double> v = {-3, 0, 4, 0, 9,   // real vector, norm 5
                             1, 2, 0, 2, 9,    // pair: real parts
                             1, -1, 3, 2, 9,   // pair: imaginary parts; |component|^2 = 2, 5, 9, 8
                             7, 7, 7, 7, 9};
    const std::vector<double> before = v;
    vexa::geevNormalizeVectors<double>(n, wi, v.data(), ldv);
    EXPECT_DOUBLE_EQ(v[0], -0.6);
    EXPECT_DOUBLE_EQ(v[2], 0.8);
    // the pair keeps its total norm 1 and component 2 (largest modulus) becomes real
    double norm = 0;
    for (int i = 0; i < n; ++i) norm += v[5 + i] * v[5 + i] + v[10 + i] * v[10 + i];
    EXPECT_NEAR(norm, 1.0, 1e-15);
    EXPECT_EQ(v[10 + 2], 0.0);
    EXPECT_NEAR(std::abs(v[5 + 2]), 3 / std::sqrt(24.0), 1e-15);
    // the moduli of the components are unchanged by the rotation
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(std::hypot(v[5 + i], v[10 + i]), std::hypot(before[5 + i], before[10 + i]) / std::sqrt(24.0),
                    1e-15);
    // the NaN-marked column and the padding rows are untouched
    for (int i = 0; i < ldv; ++i) EXPECT_EQ(v[15 + i], before[15 + i]);
    for (int j = 0; j < n; ++j) EXPECT_EQ(v[j * ldv + 4], 9.0);
}

TEST(GeevNormalize, ComplexLargestComponentBecomesRealAndTiesGoToTheFirst) {
    const int n = 3;
    using Z = Complex<double>;
    // |v| = (1, 1, 0.5) up to scaling: a tie between components 0 and 1
    std::vector<Z> v = {Z(0, 1), Z(-1, 0), Z(0.3, 0.4),  // column 0
                        Z(1, 1), Z(2, 0), Z(0, 3),     // columns 1 and 2 (normalised too)
                        Z(0, 0), Z(0, -2), Z(1, 1)};
    vexa::geevNormalizeVectors<Z>(n, v.data(), n);
    for (int j = 0; j < n; ++j) {
        double norm = 0;
        for (int i = 0; i < n; ++i) norm += v[i + j * n].x * v[i + j * n].x + v[i + j * n].y * v[i + j * n].y;
        EXPECT_NEAR(norm, 1.0, 1e-15) << j;
    }
    EXPECT_EQ(v[0].y, 0.0);
    EXPECT_EQ(v[5].y, 0.0);  // column 1: component 2 is the largest
    EXPECT_GT(v[5].x, 0.0);
    EXPECT_EQ(v[7].y, 0.0);  // column 2: component 1 is the largest
    EXPECT_GT(v[0].x, 0.0);
    EXPECT_NEAR(v[1].x, 0.0, 1e-15);
}

}  // namespace
