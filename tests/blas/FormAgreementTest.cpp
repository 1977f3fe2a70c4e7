// The host and device forms of every exported BLAS function check the same arguments
// the same way: one table of calls, each run through both forms (host arrays for one,
// device arrays for the other), with the status and error info both must give.
#include "GemvSymvTestSupport.h"

#include <functional>

namespace blastest {
namespace {

// Runs argument-checking cases for the BLAS exports and compares the status and error info of each
// call with expected values written in the table. A case is a lambda that takes a flag and a set
// of pointers; form() turns the flag into the device or host export, and expectFormsAgree() makes
// both calls and checks them. The tables check return codes, not the numbers computed, so the last
// test compares the contents of C for an empty inner dimension. The array length must cover the
// largest accepted call: a 4 x 4 matrix needs 16 elements, and a vector of 4 at increment -2 needs
// 7.
constexpr int kElements = 64;

// The arrays a case hands to an export: host memory for the host form, device memory
// for the device form, each kElements long.
template <class T>
struct Arrays {
    // Non-owning, like the other two: expectFormsAgree() keeps the storage alive for the duration
    // of one call.
    T* a;
    // The second matrix operand in the gemm, symm and syr2k cases, and the x vector in the gemv
    // cases.
    T* b;
    // The output operand: matrix C, or the y vector in the gemv cases.
    T* c;
};

// One row of a table: the call to make and the outcome that both forms have to give. T is the
// element type of the arrays, which the complex cases convert with toPublic() before the call.
template <class T>
struct FormCase {
    // Shown in the trace of a failure. The pointer is not copied, so it has to outlive the table;
    // the rows use string literals.
    const char* what;
    vexaStatus status;
    // Zero on success, otherwise minus the 1-based position of the rejected argument. For gemm, A
    // is the 7th argument, so a null A gives -7, and a short ldc, the 13th, gives -13.
    int info;
    // Calls the device form when `device`, else the host form.
    std::function<vexaStatus(bool device, const Arrays<T>&)> call;
};

// Each case through both forms, on fresh arrays.
template <class T>
void expectFormsAgree(const std::vector<FormCase<T>>& cases) {
    // The expectations below are non-fatal, so one wrong case does not hide the results of the
    // cases after it.
    for (const FormCase<T>& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool device : {false, true}) {
            SCOPED_TRACE(device ? "device form" : "host form");
            // Filled again for each form because an accepted call may overwrite its output; the
            // seeds stay the same, so both forms are given the same input.
            std::vector<T> hostA = randomVector<T>(kElements, 1), hostB = randomVector<T>(kElements, 2),
                           hostC = randomVector<T>(kElements, 3);
            DeviceArray<T> devA(hostA), devB(hostB), devC(hostC);
            // Both sets of storage exist in either pass, and the flag decides which pointers the
            // case sees. It must be the same flag that goes to the call, or a host export would be
            // handed device pointers.
            const Arrays<T> arrays = device ? Arrays<T>{devA.get(), devB.get(), devC.get()}
                                            : Arrays<T>{hostA.data(), hostB.data(), hostC.data()};
            EXPECT_EQ(c.call(device, arrays), c.status);
            // Read straight after the call, before another library call can change it. Accepted
            // cases expect 0 even when the case before them was rejected, so an old error code
            // must not remain visible.
            EXPECT_EQ(vexaGetErrorInfo(), c.info);
        }
    }
}

// The real exports pick their form by the flag.
template <class F>
auto form(bool device, F* deviceForm, F* hostForm) {
    // Both parameters share the type F, so the code compiles only if the two exports have
    // identical signatures.
    return device ? deviceForm : hostForm;
}

using FormAgreementTest = LibraryTest;

// Covers null pointers, zero sizes, short leading dimensions and zero increments, including calls
// with several faults, where the reported position shows which check comes first.
TEST_F(FormAgreementTest, RealRoutines) {
    using A = Arrays<float>;
    // The smallest leading dimension follows the stored row count. In gemm with k = 0, an
    // untransposed A is 4 x 0 and keeps lda = 4, while a transposed A is 0 x 4 and may have lda =
    // 0. In symm with side R and n = 5, A is 5 x 5, so lda = 4 is rejected as argument 7. The
    // routines differ on empty input: with m = 0, trsm accepts lda = 0 but trmm reports -9, and
    // gemm accepts a null A but gemv reports -5. With k = 0, transposed syr2k accepts lda = 0 but
    // syrk reports -7.
    const std::vector<FormCase<float>> cases = {
        // gemm
        {"gemm bad transa", vexaArgumentError, -1,
         [](bool d, const A& o) { return form(d, vexaDeviceSgemm, vexaSgemm)('x', 'N', 4, 4, 4, 1, o.a, 4, o.b, 4, 0, o.c, 4); }},
        {"gemm k = 0, ldb = 0, A and B null: C := beta C", vexaNoError, 0,
         [](bool d, const A& o) { return form(d, vexaDeviceSgemm, vexaSgemm)('N', 'N', 4, 4, 0, 1, nullptr, 4, nullptr, 0, 2, o.c, 4); }},
        {"gemm k = 0, transposed, lda = ldb = 0", vexaNoError, 0,
         [](bool d, const A& o) { return form(d, vexaDeviceSgemm, vexaSgemm)('T', 'N', 4, 4, 0, 1, nullptr, 0, nullptr, 0, 2, o.c, 4); }},
        {"gemm k = 0, C null: C is still scaled", vexaArgumentError, -12,
         [](bool d, const A&) { return form(d, vexaDeviceSgemm, vexaSgemm)('N', 'N', 4, 4, 0, 1, nullptr, 4, nullptr, 0, 2, nullptr, 4); }},
        {"gemm m = 0 with every pointer null", vexaNoError, 0,
         [](bool d, const A&) { return form(d, vexaDeviceSgemm, vexaSgemm)('N', 'N', 0, 4, 4, 1, nullptr, 0, nullptr, 4, 2, nullptr, 0); }},
        {"gemm A null", vexaArgumentError, -7,
         [](bool d, const A& o) { return form(d, vexaDeviceSgemm, vexaSgemm)('N', 'N', 4, 4, 4, 1, nullptr, 4, o.b, 4, 0, o.c, 4); }},
        {"gemm ldc short", vexaArgumentError, -13,
         [](bool d, const A& o) { return form(d, vexaDeviceSgemm, vexaSgemm)('N', 'T', 4, 4, 4, 1, o.a, 4, o.b, 4, 0, o.c, 3); }},
        // gemv
        {"gemv incx = 0", vexaArgumentError, -8,
         [](bool d, const A& o) { return form(d, vexaDeviceSgemv, vexaSgemv)('T', 4, 4, 1, o.a, 4, o.b, 0, 1, o.c, 1); }},
        {"gemv incy = 0", vexaArgumentError, -11,
         [](bool d, const A& o) { return form(d, vexaDeviceSgemv, vexaSgemv)('N', 4, 4, 1, o.a, 4, o.b, 1, 1, o.c, 0); }},
        {"gemv y null before incy", vexaArgumentError, -10,
         [](bool d, const A& o) { return form(d, vexaDeviceSgemv, vexaSgemv)('N', 4, 4, 1, o.a, 4, o.b, 1, 1, nullptr, 0); }},
        {"gemv negative increments", vexaNoError, 0,
         [](bool d, const A& o) { return form(d, vexaDeviceSgemv, vexaSgemv)('T', 4, 3, 1, o.a, 4, o.b, -2, 1, o.c, -3); }},
        {"gemv m = 0, A null", vexaArgumentError, -5,
         [](bool d, const A& o) { return form(d, vexaDeviceSgemv, vexaSgemv)('T', 0, 4, 1, nullptr, 1, o.b, 1, 1, o.c, 1); }},
        {"gemv m = 0", vexaNoError, 0,
         [](bool d, const A& o) { return form(d, vexaDeviceSgemv, vexaSgemv)('T', 0, 4, 1, o.a, 1, o.b, 1, 1, o.c, 1); }},
        // symm
        {"symm m = 0, zero leading dimensions, null arrays", vexaNoError, 0,
         [](bool d, const A&) { return form(d, vexaDeviceSsymm, vexaSsymm)('L', 'U', 0, 4, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0); }},
        {"symm lda short", vexaArgumentError, -7,
         [](bool d, const A& o) { return form(d, vexaDeviceSsymm, vexaSsymm)('R', 'L', 4, 5, 1, o.a, 4, o.b, 4, 0, o.c, 4); }},
        // syrk
        {"syrk k = 0, A null: C := beta C", vexaNoError, 0,
         [](bool d, const A& o) { return form(d, vexaDeviceSsyrk, vexaSsyrk)('U', 'N', 4, 0, 1, nullptr, 4, 2, o.c, 4); }},
        {"syrk k = 0, C null", vexaArgumentError, -9,
         [](bool d, const A&) { return form(d, vexaDeviceSsyrk, vexaSsyrk)('U', 'N', 4, 0, 1, nullptr, 4, 2, nullptr, 4); }},
        {"syrk transposed, k = 0, lda = 0", vexaArgumentError, -7,
         [](bool d, const A& o) { return form(d, vexaDeviceSsyrk, vexaSsyrk)('U', 'T', 4, 0, 1, nullptr, 0, 2, o.c, 4); }},
        // syr2k
        {"syr2k transposed, k = 0, lda = ldb = 0", vexaNoError, 0,
         [](bool d, const A& o) { return form(d, vexaDeviceSsyr2k, vexaSsyr2k)('L', 'T', 4, 0, 1, nullptr, 0, nullptr, 0, 2, o.c, 4); }},
        {"syr2k k = 0, C null", vexaArgumentError, -11,
         [](bool d, const A&) { return form(d, vexaDeviceSsyr2k, vexaSsyr2k)('L', 'T', 4, 0, 1, nullptr, 0, nullptr, 0, 2, nullptr, 4); }},
        {"syr2k B null", vexaArgumentError, -8,
         [](bool d, const A& o) { return form(d, vexaDeviceSsyr2k, vexaSsyr2k)('L', 'N', 4, 2, 1, o.a, 4, nullptr, 4, 2, o.c, 4); }},
        // trmm and trsm
        {"trmm m = 0, lda = 0", vexaArgumentError, -9,
         [](bool d, const A&) { return form(d, vexaDeviceStrmm, vexaStrmm)('L', 'U', 'N', 'N', 0, 5, 1, nullptr, 0, nullptr, 1); }},
        {"trsm m = 0, zero leading dimensions, null arrays", vexaNoError, 0,
         [](bool d, const A&) { return form(d, vexaDeviceStrsm, vexaStrsm)('L', 'U', 'N', 'N', 0, 5, 1, nullptr, 0, nullptr, 0); }},
        {"trsm n = 0, A null", vexaNoError, 0,
         [](bool d, const A&) { return form(d, vexaDeviceStrsm, vexaStrsm)('R', 'L', 'T', 'U', 5, 0, 1, nullptr, 1, nullptr, 5); }},
        {"trsm B null", vexaArgumentError, -10,
         [](bool d, const A& o) { return form(d, vexaDeviceStrsm, vexaStrsm)('L', 'L', 'N', 'N', 4, 4, 1, o.a, 4, nullptr, 4); }},
    };
    expectFormsAgree(cases);
}

// Adds the Hermitian routines, whose scalar types and accepted letters differ: herk takes real
// alpha and beta, her2k a complex alpha with a real beta, and herk rejects the letter T as
// argument 2 although syr2k accepts it.
TEST_F(FormAgreementTest, ComplexRoutines) {
    using T = Complex<float>;
    using A = Arrays<T>;
    // Captured by value in the lambdas that need complex scalars, so each stored call carries its
    // own copy.
    const vexaFloatComplex one{1, 0}, two{2, 0};
    const std::vector<FormCase<T>> cases = {
        {"hemm n = 0, null arrays", vexaNoError, 0,
         [=](bool d, const A&) { return form(d, vexaDeviceChemm, vexaChemm)('R', 'U', 4, 0, one, nullptr, 1, nullptr, 4, two, nullptr, 4); }},
        {"herk k = 0, A null: C := beta C", vexaNoError, 0,
         [](bool d, const A& o) { return form(d, vexaDeviceCherk, vexaCherk)('L', 'C', 4, 0, 1.f, nullptr, 1, 2.f, toPublic(o.c), 4); }},
        {"herk letter T", vexaArgumentError, -2,
         [](bool d, const A& o) { return form(d, vexaDeviceCherk, vexaCherk)('L', 'T', 4, 2, 1.f, toPublic(o.a), 4, 2.f, toPublic(o.c), 4); }},
        {"her2k conjugate-transposed, k = 0, lda = ldb = 0", vexaNoError, 0,
         [=](bool d, const A& o) { return form(d, vexaDeviceCher2k, vexaCher2k)('U', 'C', 4, 0, one, nullptr, 0, nullptr, 0, 2.f, toPublic(o.c), 4); }},
        {"Hermitian syr2k transposed, k = 0, lda = ldb = 0", vexaNoError, 0,
         [=](bool d, const A& o) { return form(d, vexaDeviceCsyr2k, vexaCsyr2k)('U', 'T', 4, 0, one, nullptr, 0, nullptr, 0, two, toPublic(o.c), 4); }},
        {"cgemm k = 0 with lda = ldb = 0", vexaNoError, 0,
         [=](bool d, const A& o) { return form(d, vexaDeviceCgemm, vexaCgemm)('C', 'N', 4, 4, 0, one, nullptr, 0, nullptr, 0, two, toPublic(o.c), 4); }},
        {"cgemv incx = 0", vexaArgumentError, -8,
         [=](bool d, const A& o) { return form(d, vexaDeviceCgemv, vexaCgemv)('C', 4, 4, one, toPublic(o.a), 4, toPublic(o.b), 0, two, toPublic(o.c), 1); }},
    };
    expectFormsAgree(cases);
}

// With k = 0 the product is C := beta C in both forms; A and B are not read.
TEST_F(FormAgreementTest, EmptyInnerDimensionScalesC) {
    // Sixteen elements are exactly a 4 x 4 matrix with ldc = 4, so there is no padding and the
    // loop at the end checks every entry of C.
    const std::vector<float> c0 = randomVector<float>(16, 7);
    std::vector<float> hostC = c0;
    DeviceArray<float> devC(c0);
    // A is transposed and B is not, so both have k = 0 stored rows, which is why null pointers and
    // zero leading dimensions are accepted here. A failed status ends the test, since comparing C
    // would then mean nothing.
    ASSERT_EQ(vexaSgemm('T', 'N', 4, 4, 0, 1, nullptr, 0, nullptr, 0, 2, hostC.data(), 4), vexaNoError);
    ASSERT_EQ(vexaDeviceSgemm('T', 'N', 4, 4, 0, 1, nullptr, 0, nullptr, 0, 2, devC.get(), 4), vexaNoError);
    // Device results are copied back to the host before they can be compared.
    const std::vector<float> fromDevice = devC.download();
    for (std::size_t i = 0; i < c0.size(); ++i) {
        // Exact equality is justified because doubling a float only changes its exponent, so beta
        // = 2 introduces no rounding.
        EXPECT_EQ(hostC[i], 2 * c0[i]) << i;
        EXPECT_EQ(fromDevice[i], 2 * c0[i]) << i;
    }
}

}  // namespace
}  // namespace blastest
