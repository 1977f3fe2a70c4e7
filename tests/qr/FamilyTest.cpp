// Every driver of the QR family against the host LAPACK through one table: the four
// factorisations, the generation and the application of their Q, for every element
// type, side and transposition, with numbers of reflectors at the block-size boundaries
// and tall and wide shapes; at capability 2.0 and 1.3 (smaller blocks), on a device
// without copy/kernel overlap, and under the deferred executor.
#include "qr/FamilyTestSupport.h"
#include "runtime/Tuning.h"

#include <gtest/gtest.h>

namespace qrtest {
namespace {

// The whole table: factorisations (tall and wide), generations (more rows or columns
// than reflectors), applications (both sides, every letter, lower case included).
template <class T>
void runTable(const std::vector<int>& countsOverride = {}) {
    for (Family f : kFamilies) {
        const int nb = familyBlockSize<T>(f);
        const std::vector<int> counts = countsOverride.empty() ? boundaryCounts(nb) : countsOverride;
        for (int k : counts) {
            expectFactorLikeLapack<T>(f, true, 2 * k + 5, k);
            expectFactorLikeLapack<T>(f, true, k, 2 * k + 5);
            if (rowwise(f))
                expectGenerationLikeLapack<T>(f, true, k + 7, k + 40, k);
            else
                expectGenerationLikeLapack<T>(f, true, k + 40, k + 7, k);
            for (char side : {'L', 'r'})
                for (char trans : {'N', 'T', 'c'}) expectApplicationLikeLapack<T>(f, true, side, trans, k, k + 20, 37);
        }
    }
}

template <class T>
class FamilyTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(FamilyTest, ElementTypes);

TYPED_TEST(FamilyTest, EveryDriverAgreesWithLapackAtTheBlockBoundaries) { runTable<TypeParam>(); }

TYPED_TEST(FamilyTest, DeferredExecutor) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    runTable<TypeParam>({familyBlockSize<TypeParam>(Family::LQ) + 1});
}

TYPED_TEST(FamilyTest, HostFormsAgreeWithLapack) {
    using T = TypeParam;
    for (Family f : kFamilies) {
        const int nb = familyBlockSize<T>(f);
        expectFactorLikeLapack<T>(f, false, nb + 9, nb + 2);
        expectFactorLikeLapack<T>(f, false, 7, 12);
        if (rowwise(f))
            expectGenerationLikeLapack<T>(f, false, nb + 3, nb + 10, nb + 1);
        else
            expectGenerationLikeLapack<T>(f, false, nb + 10, nb + 3, nb + 1);
        expectApplicationLikeLapack<T>(f, false, 'l', 'c', nb + 5, nb + 9, 11);
        expectApplicationLikeLapack<T>(f, false, 'R', 'n', 6, 15, 11);
    }
}

TYPED_TEST(FamilyTest, GenerationFromNoReflectorsGivesTheIdentityPart) {
    for (Family f : kFamilies)
        for (bool device : {true, false}) {
            if (rowwise(f))
                expectGenerationLikeLapack<TypeParam>(f, device, 5, 9, 0);
            else
                expectGenerationLikeLapack<TypeParam>(f, device, 9, 5, 0);
        }
}

// Capability 1.3: smaller blocks, so other boundaries.
template <class T>
class FamilyCapability13Test : public TypedStartedLibrary<T> {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 3)}); }
};
TYPED_TEST_SUITE(FamilyCapability13Test, ElementTypes);

TYPED_TEST(FamilyCapability13Test, EveryDriverAgreesWithLapackAtTheBlockBoundaries) {
    ASSERT_EQ(vexa::gelqfBlockSize<float>(), 32);
    runTable<TypeParam>();
}

// A device that cannot overlap copies with kernels.
template <class T>
class FamilyWithoutOverlapTest : public TypedStartedLibrary<T> {
    void configureDevice() override {
        cudaDeviceProp p = gpusim::control::defaultDeviceProperties();
        p.deviceOverlap = 0;
        gpusim::control::setDevices({p});
    }
};
TYPED_TEST_SUITE(FamilyWithoutOverlapTest, ElementTypes);

TYPED_TEST(FamilyWithoutOverlapTest, SameResults) { runTable<TypeParam>({familyBlockSize<TypeParam>(Family::QL) + 1}); }

}  // namespace
}  // namespace qrtest
