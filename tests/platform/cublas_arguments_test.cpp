// Argument handling of the device BLAS: bad arguments record CUBLAS_STATUS_INVALID_VALUE
// and do no work; empty operations return before leading dimensions and pointers are
// looked at; only the first failure stays pending.
#include "cublas_test_support.h"

#include <functional>
#include <string>

namespace cublastest {
namespace {

// This gives 4096 elements per operand, while the calls in the bad-argument table use orders of at
// most 5. A stray write beyond the small block a call addresses therefore still lands in elements
// that expectUntouched compares.
constexpr int kSide = 64;  // every operand is a kSide x kSide device matrix

// Keeps six device operands, three real and three complex, beside host copies of what was uploaded
// to them. A test passes the device pointers to a routine and then compares whole arrays with the
// host copies.
class CublasArgumentTest : public CublasTest {
protected:
    void SetUp() override {
        CublasTest::SetUp();
        // The arrays are constructed with the fixture, before SetUp runs, and get their known
        // contents only here, once the base class has done its own set-up.
        for (auto* a : {&a_, &b_, &c_}) a->upload(original_);
        for (auto* a : {&ca_, &cb_, &cc_}) a->upload(originalComplex_);
    }
    // No operand was written.
    void expectUntouched() {
        // Compares all 4096 elements exactly, with no tolerance: an operand that was not written
        // must come back bit for bit as uploaded, including the part outside the block the call
        // named.
        for (auto* a : {&a_, &b_, &c_}) EXPECT_EQ(a->download(), original_);
        for (auto* a : {&ca_, &cb_, &cc_}) EXPECT_EQ(a->download(), originalComplex_);
    }
    // Fixed seeds make the contents the same on every run. The three arrays of one element type
    // share one host copy, so this single vector is the reference for all of them.
    const std::vector<float> original_ = randomVector<float>(kSide * kSide, 1);
    const std::vector<cfloat> originalComplex_ = randomVector<cfloat>(kSide * kSide, 2);
    DeviceArray<float> a_{kSide * kSide}, b_{kSide * kSide}, c_{kSide * kSide};
    DeviceArray<cfloat> ca_{kSide * kSide}, cb_{kSide * kSide}, cc_{kSide * kSide};
};

// One table row: a label that names the case in a failure message, and a call with its arguments
// already bound. The lambdas capture raw pointers by value and own no memory, so the arrays behind
// them must outlive the table.
struct Case {
    std::string what;
    std::function<void()> call;
};

TEST_F(CublasArgumentTest, BadArgumentsRecordInvalidValueAndDoNoWork) {
    // The level 2 rows reuse B and C as the vectors x and y. With beta 0, a real gemm or gemv that
    // ran by mistake would overwrite C instead of leaving it alone, which makes the mistake
    // visible.
    float *A = a_.get(), *B = b_.get(), *C = c_.get();
    cuComplex *cA = api(ca_.get()), *cB = api(cb_.get()), *cC = api(cc_.get());
    const cuComplex one = make_cuComplex(1, 0);
    // Each row has exactly one bad argument, so the recorded status can only come from that one.
    // The leading dimension rows choose shapes where the right bound differs from a tempting wrong
    // one: "gemm lda T" has m = 2 and k = 4, so lda 3 would suffice for m but is below k. "symm
    // lda R" does the same with m = 2 and n = 4, since A on the right has order n. In "tbsv lda",
    // k = 2 needs k + 1 = 3 rows of band storage and gets 2.
    const std::vector<Case> cases = {
        // gemm(transa, transb, m, n, k, alpha, A, lda, B, ldb, beta, C, ldc)
        {"gemm transa", [=] { cublasSgemm('X', 'N', 4, 4, 4, 1, A, 4, B, 4, 0, C, 4); }},
        {"gemm transb", [=] { cublasSgemm('N', '\0', 4, 4, 4, 1, A, 4, B, 4, 0, C, 4); }},
        {"gemm m", [=] { cublasSgemm('N', 'N', -1, 4, 4, 1, A, 4, B, 4, 0, C, 4); }},
        {"gemm n", [=] { cublasSgemm('N', 'N', 4, -1, 4, 1, A, 4, B, 4, 0, C, 4); }},
        {"gemm k", [=] { cublasSgemm('N', 'N', 4, 4, -1, 1, A, 4, B, 4, 0, C, 4); }},
        {"gemm lda N", [=] { cublasSgemm('N', 'N', 4, 4, 2, 1, A, 3, B, 4, 0, C, 4); }},
        {"gemm lda T", [=] { cublasSgemm('T', 'N', 2, 4, 4, 1, A, 3, B, 4, 0, C, 2); }},
        {"gemm ldb", [=] { cublasSgemm('N', 'N', 4, 4, 5, 1, A, 4, B, 4, 0, C, 4); }},
        {"gemm ldc", [=] { cublasSgemm('N', 'N', 4, 4, 4, 1, A, 4, B, 4, 0, C, 3); }},
        // gemv(trans, m, n, alpha, A, lda, x, incx, beta, y, incy)
        {"gemv trans", [=] { cublasSgemv('H', 4, 4, 1, A, 4, B, 1, 0, C, 1); }},
        {"gemv m", [=] { cublasSgemv('N', -1, 4, 1, A, 4, B, 1, 0, C, 1); }},
        {"gemv n", [=] { cublasSgemv('N', 4, -1, 1, A, 4, B, 1, 0, C, 1); }},
        {"gemv lda", [=] { cublasSgemv('N', 4, 4, 1, A, 3, B, 1, 0, C, 1); }},
        {"gemv incx", [=] { cublasSgemv('N', 4, 4, 1, A, 4, B, 0, 0, C, 1); }},
        {"gemv incy", [=] { cublasSgemv('N', 4, 4, 1, A, 4, B, 1, 0, C, 0); }},
        // symv / hemv(uplo, n, alpha, A, lda, x, incx, beta, y, incy)
        {"symv uplo", [=] { cublasSsymv('X', 4, 1, A, 4, B, 1, 0, C, 1); }},
        {"symv n", [=] { cublasSsymv('U', -1, 1, A, 4, B, 1, 0, C, 1); }},
        {"symv lda", [=] { cublasSsymv('U', 4, 1, A, 3, B, 1, 0, C, 1); }},
        {"symv incx", [=] { cublasSsymv('U', 4, 1, A, 4, B, 0, 0, C, 1); }},
        {"hemv incy", [=] { cublasChemv('L', 4, one, cA, 4, cB, 1, one, cC, 0); }},
        // ger(m, n, alpha, x, incx, y, incy, A, lda)
        {"ger m", [=] { cublasSger(-1, 4, 1, B, 1, C, 1, A, 4); }},
        {"ger n", [=] { cublasSger(4, -1, 1, B, 1, C, 1, A, 4); }},
        {"ger incx", [=] { cublasSger(4, 4, 1, B, 0, C, 1, A, 4); }},
        {"ger incy", [=] { cublasSger(4, 4, 1, B, 1, C, 0, A, 4); }},
        {"ger lda", [=] { cublasSger(4, 4, 1, B, 1, C, 1, A, 3); }},
        {"gerc lda", [=] { cublasCgerc(4, 4, one, cB, 1, cC, 1, cA, 3); }},
        // syr2 / her2(uplo, n, alpha, x, incx, y, incy, A, lda)
        {"syr2 uplo", [=] { cublasSsyr2('N', 4, 1, B, 1, C, 1, A, 4); }},
        {"syr2 n", [=] { cublasSsyr2('U', -1, 1, B, 1, C, 1, A, 4); }},
        {"syr2 incx", [=] { cublasSsyr2('U', 4, 1, B, 0, C, 1, A, 4); }},
        {"her2 incy", [=] { cublasCher2('U', 4, one, cB, 1, cC, 0, cA, 4); }},
        {"her2 lda", [=] { cublasCher2('L', 4, one, cB, 1, cC, 1, cA, 3); }},
        // trmv(uplo, trans, diag, n, A, lda, x, incx)
        {"trmv uplo", [=] { cublasStrmv('X', 'N', 'N', 4, A, 4, B, 1); }},
        {"trmv trans", [=] { cublasStrmv('U', 'X', 'N', 4, A, 4, B, 1); }},
        {"trmv diag", [=] { cublasStrmv('U', 'N', 'X', 4, A, 4, B, 1); }},
        {"trmv n", [=] { cublasStrmv('U', 'N', 'N', -1, A, 4, B, 1); }},
        {"trmv lda", [=] { cublasStrmv('U', 'N', 'N', 4, A, 3, B, 1); }},
        {"trmv incx", [=] { cublasStrmv('U', 'N', 'N', 4, A, 4, B, 0); }},
        // tbsv(uplo, trans, diag, n, k, A, lda, x, incx)
        {"tbsv uplo", [=] { cublasStbsv('X', 'N', 'N', 4, 1, A, 2, B, 1); }},
        {"tbsv trans", [=] { cublasStbsv('U', 'X', 'N', 4, 1, A, 2, B, 1); }},
        {"tbsv diag", [=] { cublasStbsv('U', 'N', 'X', 4, 1, A, 2, B, 1); }},
        {"tbsv n", [=] { cublasStbsv('U', 'N', 'N', -1, 1, A, 2, B, 1); }},
        {"tbsv k", [=] { cublasStbsv('U', 'N', 'N', 4, -1, A, 2, B, 1); }},
        {"tbsv lda", [=] { cublasStbsv('U', 'N', 'N', 4, 2, A, 2, B, 1); }},
        {"tbsv incx", [=] { cublasStbsv('U', 'N', 'N', 4, 1, A, 2, B, 0); }},
        // symm / hemm(side, uplo, m, n, alpha, A, lda, B, ldb, beta, C, ldc)
        {"symm side", [=] { cublasSsymm('X', 'U', 4, 4, 1, A, 4, B, 4, 0, C, 4); }},
        {"symm uplo", [=] { cublasSsymm('L', 'X', 4, 4, 1, A, 4, B, 4, 0, C, 4); }},
        {"symm m", [=] { cublasSsymm('L', 'U', -1, 4, 1, A, 4, B, 4, 0, C, 4); }},
        {"symm n", [=] { cublasSsymm('L', 'U', 4, -1, 1, A, 4, B, 4, 0, C, 4); }},
        {"symm lda R", [=] { cublasSsymm('R', 'U', 2, 4, 1, A, 3, B, 2, 0, C, 2); }},
        {"symm ldb", [=] { cublasSsymm('L', 'U', 4, 4, 1, A, 4, B, 3, 0, C, 4); }},
        {"hemm ldc", [=] { cublasChemm('L', 'U', 4, 4, one, cA, 4, cB, 4, one, cC, 3); }},
        // syrk / herk(uplo, trans, n, k, alpha, A, lda, beta, C, ldc)
        {"syrk uplo", [=] { cublasSsyrk('X', 'N', 4, 4, 1, A, 4, 0, C, 4); }},
        {"syrk trans", [=] { cublasSsyrk('U', 'X', 4, 4, 1, A, 4, 0, C, 4); }},
        {"syrk n", [=] { cublasSsyrk('U', 'N', -1, 4, 1, A, 4, 0, C, 4); }},
        {"syrk k", [=] { cublasSsyrk('U', 'N', 4, -1, 1, A, 4, 0, C, 4); }},
        {"syrk lda T", [=] { cublasSsyrk('U', 'T', 2, 4, 1, A, 3, 0, C, 2); }},
        {"syrk ldc", [=] { cublasSsyrk('U', 'N', 4, 4, 1, A, 4, 0, C, 3); }},
        {"complex syrk trans C", [=] { cublasCsyrk('U', 'C', 4, 4, one, cA, 4, one, cC, 4); }},
        {"herk trans T", [=] { cublasCherk('U', 'T', 4, 4, 1, cA, 4, 1, cC, 4); }},
        // syr2k / her2k(uplo, trans, n, k, alpha, A, lda, B, ldb, beta, C, ldc)
        {"syr2k uplo", [=] { cublasSsyr2k('X', 'N', 4, 4, 1, A, 4, B, 4, 0, C, 4); }},
        {"syr2k k", [=] { cublasSsyr2k('U', 'N', 4, -1, 1, A, 4, B, 4, 0, C, 4); }},
        {"syr2k lda", [=] { cublasSsyr2k('U', 'N', 4, 4, 1, A, 3, B, 4, 0, C, 4); }},
        {"syr2k ldb", [=] { cublasSsyr2k('U', 'N', 4, 4, 1, A, 4, B, 3, 0, C, 4); }},
        {"syr2k ldc", [=] { cublasSsyr2k('U', 'N', 4, 4, 1, A, 4, B, 4, 0, C, 3); }},
        {"complex syr2k trans C", [=] { cublasCsyr2k('U', 'C', 4, 4, one, cA, 4, cB, 4, one, cC, 4); }},
        {"her2k trans T", [=] { cublasCher2k('U', 'T', 4, 4, one, cA, 4, cB, 4, 1, cC, 4); }},
        // trmm / trsm(side, uplo, transa, diag, m, n, alpha, A, lda, B, ldb)
        {"trmm side", [=] { cublasStrmm('X', 'U', 'N', 'N', 4, 4, 1, A, 4, B, 4); }},
        {"trmm uplo", [=] { cublasStrmm('L', 'X', 'N', 'N', 4, 4, 1, A, 4, B, 4); }},
        {"trmm transa", [=] { cublasStrmm('L', 'U', 'X', 'N', 4, 4, 1, A, 4, B, 4); }},
        {"trmm diag", [=] { cublasStrmm('L', 'U', 'N', 'X', 4, 4, 1, A, 4, B, 4); }},
        {"trsm m", [=] { cublasStrsm('L', 'U', 'N', 'N', -1, 4, 1, A, 4, B, 4); }},
        {"trsm n", [=] { cublasStrsm('L', 'U', 'N', 'N', 4, -1, 1, A, 4, B, 4); }},
        {"trsm lda R", [=] { cublasStrsm('R', 'U', 'N', 'N', 2, 4, 1, A, 3, B, 2); }},
        {"trsm ldb", [=] { cublasCtrsm('L', 'U', 'N', 'N', 4, 4, one, cA, 4, cB, 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        // Reading the status also resets it, so the next case starts with none pending and cannot
        // pass on this one's failure.
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_INVALID_VALUE);
        // Checked inside the loop so that a write is reported under the case that made it. The
        // operands are not uploaded again between cases, so such a write would normally show in
        // the later ones as well.
        expectUntouched();
    }
}

TEST_F(CublasArgumentTest, EmptyOperationsLookAtNoLeadingDimensionOrPointer) {
    // Typed null pointers serve as the operands of every case, so a routine that went on to use
    // one would have no storage behind it.
    float* null = nullptr;
    cuComplex* cnull = nullptr;
    const cuComplex one = make_cuComplex(1, 0);
    // Many rows pass a leading dimension that a non-empty call would have rejected. In "gemm n =
    // 0", A is transposed and k is 4, so lda 0 would be too small if it were checked. The level 2
    // rows keep increments of 1, because only leading dimensions and pointers are exempt here. The
    // vector routines also treat a negative n as empty, and scal does so for an increment of zero
    // or less even with n = 4. The dot rows check their result inside the lambda, since the table
    // has no place for a return value.
    const std::vector<Case> cases = {
        {"gemm m = 0", [=] { cublasSgemm('N', 'N', 0, 4, 4, 1, null, 0, null, 0, 0, null, 0); }},
        {"gemm n = 0", [=] { cublasSgemm('T', 'C', 4, 0, 4, 1, null, 0, null, 0, 0, null, 0); }},
        {"gemv m = 0", [=] { cublasSgemv('N', 0, 4, 1, null, 0, null, 1, 0, null, 1); }},
        {"hemv n = 0", [=] { cublasChemv('U', 0, one, cnull, 0, cnull, 1, one, cnull, 1); }},
        {"ger n = 0", [=] { cublasSger(4, 0, 1, null, 1, null, 1, null, 0); }},
        {"her2 n = 0", [=] { cublasCher2('L', 0, one, cnull, 1, cnull, 1, cnull, 0); }},
        {"trmv n = 0", [=] { cublasStrmv('U', 'N', 'N', 0, null, 0, null, 1); }},
        {"tbsv n = 0", [=] { cublasStbsv('U', 'N', 'N', 0, 3, null, 0, null, 1); }},
        {"symm m = 0", [=] { cublasSsymm('L', 'U', 0, 4, 1, null, 0, null, 0, 0, null, 0); }},
        {"syrk n = 0", [=] { cublasSsyrk('U', 'N', 0, 5, 1, null, 1, 0, null, 0); }},
        {"herk n = 0", [=] { cublasCherk('U', 'N', 0, 5, 1, cnull, 0, 0, cnull, 0); }},
        {"syr2k n = 0", [=] { cublasSsyr2k('L', 'N', 0, 5, 1, null, 0, null, 0, 0, null, 0); }},
        {"her2k n = 0", [=] { cublasCher2k('L', 'C', 0, 5, one, cnull, 0, cnull, 0, 0, cnull, 0); }},
        {"trmm n = 0", [=] { cublasStrmm('R', 'U', 'N', 'N', 4, 0, 1, null, 0, null, 0); }},
        {"trsm m = 0", [=] { cublasCtrsm('L', 'L', 'C', 'U', 0, 4, one, cnull, 0, cnull, 0); }},
        {"copy n = 0", [=] { cublasScopy(0, null, 1, null, 1); }},
        {"axpy n < 0", [=] { cublasSaxpy(-3, 1, null, 1, null, 1); }},
        {"swap n = 0", [=] { cublasCswap(0, cnull, 1, cnull, 1); }},
        {"scal incx = 0", [=] { cublasSscal(4, 2, null, 0); }},
        {"scal incx < 0", [=] { cublasCsscal(4, 2, cnull, -1); }},
        {"rot n = 0", [=] { cublasCsrot(0, cnull, 1, cnull, 1, 1, 0); }},
        {"dot n = 0", [=] { EXPECT_EQ(cublasSdot(0, null, 1, null, 1), 0.0f); }},
        {"dotc n < 0", [=] { EXPECT_EQ(cublasCdotc(-1, cnull, 1, cnull, 1).x, 0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        // Any status recorded by mistake is taken by this read, so it fails its own case and not
        // the next.
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
    }
}

// The two failures have different statuses on purpose: if the latest one replaced the first, the
// read would give the mapping error, and if a successful call cleared the status, it would give
// success.
TEST_F(CublasArgumentTest, FirstFailureStaysPendingUntilRead) {
    cublasSgemm('N', 'N', -1, 4, 4, 1, a_.get(), 4, b_.get(), 4, 0, c_.get(), 4);  // invalid value
    // Ordinary host memory, which the device routine cannot use as an operand although its size
    // and increment are valid.
    std::vector<float> host(16, 1.0f);
    cublasSscal(16, 2, host.data(), 1);  // mapping error, kept behind the first failure
    cublasSscal(16, 2, c_.get(), 1);     // succeeds, clears nothing
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_INVALID_VALUE);
    // The second read finds nothing, which shows that the mapping error was dropped and not queued
    // behind the first failure.
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

// The three gemm calls take the three possible ways out: one computes, one is empty and returns
// early, one is rejected for its 'Q'. A count of 3 therefore needs the counting to come before
// both the argument checks and the early return.
TEST_F(CublasArgumentTest, EveryCallIsCountedWhateverItsOutcome) {
    cublasSgemm('N', 'N', 4, 4, 4, 1, a_.get(), 4, b_.get(), 4, 0, c_.get(), 4);
    cublasSgemm('N', 'N', 0, 4, 4, 1, nullptr, 0, nullptr, 0, 0, nullptr, 0);
    cublasSgemm('Q', 'N', 4, 4, 4, 1, a_.get(), 4, b_.get(), 4, 0, c_.get(), 4);
    // Takes the invalid value that the 'Q' call left pending; the counts below do not depend on
    // it.
    cublasGetError();
    EXPECT_EQ(gpusim::control::cublasCalls("cublasSgemm"), 3);
    // Counts are kept per exact routine name, so the single precision calls must not appear under
    // the double precision one.
    EXPECT_EQ(gpusim::control::cublasCalls("cublasDgemm"), 0);
    // The test body never calls cublasInit, so the one call expected here has to come from the
    // fixture, and counts must not carry over from earlier tests.
    EXPECT_EQ(gpusim::control::cublasCalls().at("cublasInit"), 1);
}

}  // namespace
}  // namespace cublastest
