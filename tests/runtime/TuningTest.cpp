// Block sizes by compute capability, and the option-letter helpers.
#include "runtime/Tuning.h"
#include "vexa.h"

#include "RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using vexa::Complex;
using Sizes = std::array<int, 4>;  // S, D, C, Z


// Compares the block size of each routine, in four element types, with tables chosen by the
// device's compute capability. The macro gathers the four values of one routine, allBlockSizes
// collects them for all listed routines, and expectedSize supplies the figures to match. The
// capability is recorded in the library by vexaInitialize and survives vexaShutdown, so these
// tests share it without a fixture to reset it.
#define SIZES(routine)                                                                                      \
    Sizes {                                                                                                 \
        vexa::routine##BlockSize<float>(), vexa::routine##BlockSize<double>(),                              \
            vexa::routine##BlockSize<Complex<float>>(), vexa::routine##BlockSize<Complex<double>>()         \
    }

struct Expected {
    const char* routine;
    Sizes sizes;
};

// Every block-size function at the capability currently recorded.
std::vector<Expected> allBlockSizes() {
    return {
        {"hemm", SIZES(hemm)},   {"her2k", SIZES(her2k)}, {"herk", SIZES(herk)},   {"symm", SIZES(symm)},
        {"syr2k", SIZES(syr2k)}, {"syrk", SIZES(syrk)},   {"trmm", SIZES(trmm)},   {"trsm", SIZES(trsm)},
        {"gbtrf", SIZES(gbtrf)}, {"getrf", SIZES(getrf)}, {"potrf", SIZES(potrf)}, {"pbtrf", SIZES(pbtrf)},
        {"gelqf", SIZES(gelqf)}, {"geqlf", SIZES(geqlf)}, {"geqrf", SIZES(geqrf)}, {"gerqf", SIZES(gerqf)},
        {"orglq", SIZES(orglq)}, {"orgql", SIZES(orgql)}, {"orgqr", SIZES(orgqr)}, {"orgrq", SIZES(orgrq)},
        {"ormlq", SIZES(ormlq)}, {"ormql", SIZES(ormql)}, {"ormqr", SIZES(ormqr)}, {"ormrq", SIZES(ormrq)},
        {"gebrd", SIZES(gebrd)}, {"sytrdBand", SIZES(sytrdBand)}, {"gehrd", SIZES(gehrd)},
    };
}

// The tables, by routine family: devices 1.0 to 1.3, and all others.
Sizes expectedSize(const std::string& routine, bool capability1x) {
    // These routines share one row per device class, so they are matched by name first.
    const std::string level3[] = {"hemm", "her2k", "herk", "symm", "syr2k", "syrk", "trmm"};
    for (const std::string& r : level3)
        if (r == routine) return capability1x ? Sizes{128, 192, 128, 192} : Sizes{192, 192, 192, 192};
    if (routine == "trsm") return capability1x ? Sizes{64, 96, 64, 96} : Sizes{96, 64, 64, 32};
    if (routine == "gbtrf") return capability1x ? Sizes{64, 96, 64, 96} : Sizes{96, 64, 64, 96};
    if (routine == "getrf" || routine == "potrf")
        return capability1x ? Sizes{64, 96, 64, 96} : Sizes{192, 128, 128, 64};
    if (routine == "pbtrf") return capability1x ? Sizes{128, 144, 128, 144} : Sizes{96, 128, 128, 128};
    // Every name not matched above ends here, so a routine newly added to allBlockSizes is held to
    // this row until it gets a branch of its own.
    return capability1x ? Sizes{32, 48, 32, 48} : Sizes{96, 64, 64, 32};
}

void expectAllBlockSizes(bool capability1x) {
    for (const Expected& e : allBlockSizes())
        EXPECT_EQ(e.sizes, expectedSize(e.routine, capability1x)) << e.routine;
}

// The code is -1 only until the library is first started in the process. This test therefore has
// to run before any that calls vexaInitialize, since shutting down does not bring -1 back.
TEST(TuningTest, BlockSizesBeforeStartupTakeTheValuesForNewerDevices) {
    ASSERT_EQ(vexa::capabilityCode(), -1);
    expectAllBlockSizes(false);
    EXPECT_EQ(vexa::getrfBlockSize<float>(), 192);
    EXPECT_EQ(vexa::getrfBlockSize<Complex<double>>(), 64);
    EXPECT_EQ(vexa::trsmBlockSize<Complex<double>>(), 32);
}

TEST(TuningTest, BlockSizesAtCapability13) {
    // The device must be in place before vexaInitialize, which records major times ten plus minor:
    // 1.3 becomes 13.
    gpusim::control::setDevices({runtime_test::device("GeForce GTX 285", 1, 3)});
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    ASSERT_EQ(vexa::capabilityCode(), 13);
    expectAllBlockSizes(true);
    EXPECT_EQ(vexa::getrfBlockSize<double>(), 96);
    EXPECT_EQ(vexa::pbtrfBlockSize<double>(), 144);
    EXPECT_EQ(vexa::geqrfBlockSize<float>(), 32);
    vexaShutdown();
    // Shut-down keeps the recorded capability, and with it the block sizes.
    expectAllBlockSizes(true);
}

// Starting again replaces the capability recorded earlier, so a 13 left by another test becomes 20
// here.
TEST(TuningTest, BlockSizesAtCapability20) {
    gpusim::control::setDevices({runtime_test::device("Tesla C2050", 2, 0)});
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    ASSERT_EQ(vexa::capabilityCode(), 20);
    expectAllBlockSizes(false);
    vexaShutdown();
}

TEST(TuningTest, GranularityByCapabilityCode) {
    struct Case {
        int code;
        Sizes granularity;
    };
    // Codes 10 to 13 form the older class, and the rows for 9 and 14 pin both edges. The unset
    // code -1 gets the newer values.
    const Case cases[] = {{-1, {96, 64, 64, 32}}, {9, {96, 64, 64, 32}},  {10, {32, 48, 32, 48}},
                          {11, {32, 48, 32, 48}}, {13, {32, 48, 32, 48}}, {14, {96, 64, 64, 32}},
                          {20, {96, 64, 64, 32}}, {21, {96, 64, 64, 32}}};
    for (const Case& c : cases) {
        const Sizes g{vexa::archGranularity<float>(c.code), vexa::archGranularity<double>(c.code),
                      vexa::archGranularity<Complex<float>>(c.code), vexa::archGranularity<Complex<double>>(c.code)};
        EXPECT_EQ(g, c.granularity) << c.code;
        // An element type outside the four gets 32 whatever the code.
        EXPECT_EQ(vexa::archGranularity<int>(c.code), 32);
    }
    // Codes 9 and 14 fall in the class of newer devices, as 20 does.
    EXPECT_EQ(vexa::blockSizeFor<double>(vexa::tuning::kPbtrfFactors, 9), 128);
    EXPECT_EQ(vexa::blockSizeFor<double>(vexa::tuning::kPbtrfFactors, 14), 128);
    // At code 13 the granularity for double is 48 and 144 is three times that; at 9 and 14 it is
    // 64 and 128 is twice that.
    EXPECT_EQ(vexa::blockSizeFor<double>(vexa::tuning::kPbtrfFactors, 13), 144);
}

TEST(TuningTest, OptionLetters) {
    EXPECT_TRUE(vexa::isOneOf('N', "NTC"));
    EXPECT_TRUE(vexa::isOneOf('C', "NTC"));
    EXPECT_FALSE(vexa::isOneOf('n', "NTC"));
    // The terminator of the option string must not count as a letter, although strchr would find
    // it.
    EXPECT_FALSE(vexa::isOneOf('\0', "NTC"));
    EXPECT_FALSE(vexa::isOneOf('N', ""));
    vexa::assertOneOf('x', "NTC");  // checks nothing

    // Both transposing letters end as the one that suits the type: 'C' for complex, 'T' for real.
    // 'N' and lower-case letters pass through unchanged.
    EXPECT_EQ(vexa::blasTrans<Complex<float>>('T'), 'C');
    EXPECT_EQ(vexa::blasTrans<Complex<double>>('C'), 'C');
    EXPECT_EQ(vexa::blasTrans<Complex<double>>('N'), 'N');
    EXPECT_EQ(vexa::blasTrans<float>('C'), 'T');
    EXPECT_EQ(vexa::blasTrans<double>('T'), 'T');
    EXPECT_EQ(vexa::blasTrans<double>('N'), 'N');
    EXPECT_EQ(vexa::blasTrans<float>('c'), 'c');
    EXPECT_EQ(vexa::blasTrans<Complex<float>>('t'), 't');
}

}  // namespace
