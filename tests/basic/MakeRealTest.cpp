// Clearing the imaginary part of one device element.
#include "BasicTestSupport.h"

#include "basic/MakeReal.h"
#include "cudalib/KernelLaunch.h"

#include <gtest/gtest.h>

#include <string>

namespace basictest {
namespace {

template <class T>
using MakeRealTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(MakeRealTest, ElementTypes);

// Complex types: (3, -4) becomes (3, 0) and the neighbours stay. Real types: nothing is
// launched and nothing touched, whichever overload is called, even on a null pointer.
TYPED_TEST(MakeRealTest, ClearsOneImaginaryPartAndLeavesRealTypesAlone) {
    using T = TypeParam;
    const std::vector<T> before = {makeElement<T>(1, 2), makeElement<T>(3, -4), makeElement<T>(5, 6)};
    DeviceArray<T> d(before);
    MakeRealSingle(d.get() + 1);
    MakeRealSingle<T>(d.get() + 1);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    std::vector<T> expected = before;
    expected[1] = makeElement<T>(3, 0);
    EXPECT_EQ(d.download(), expected);
    if constexpr (vexa::isComplex<T>) {
        EXPECT_EQ(launchesOf(std::string("MakeRealSingle_k<") + cudalib::typeName<T>() + " >"), 2);
    } else {
        MakeRealSingle(static_cast<T*>(nullptr));
        MakeRealSingle<T>(nullptr);
        EXPECT_EQ(allLaunches(), 0);
        EXPECT_EQ(closingCheck().status, vexaNoError);
    }
}

}  // namespace
}  // namespace basictest
