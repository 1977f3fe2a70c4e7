// Status texts, error-info texts and the mapping of exceptions to statuses.
#include "runtime/Exceptions.h"
#include "runtime/Status.h"
#include "vexa.h"

#include "RuntimeTestSupport.h"

#include <cublas.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Checks how failures turn into the library's status, its info value and the texts for both. The
// tests work on state kept between calls: the recorded last status and info, and the errors the
// simulated CUDA and CUBLAS runtimes hold pending. The set-up resets the simulator only, so a test
// that depends on the recorded status or info sets it first. Exceptions go through the mapped
// helper, which raises one, translates it and returns status and info as a pair.
class StatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        gpusim::control::reset();
        gpusim::control::resetCublas();
    }
};

// The text is taken from the runtime, so the expected strings below follow its table instead of
// repeating it.
std::string cudaText(int code) { return cudaGetErrorString(static_cast<cudaError_t>(code)); }

TEST_F(StatusTest, StatusStringsCoverTheTableAndNothingElse) {
    const char* expected[] = {
        "No errors",
        "VEXA is not initialized",
        "No hardware is present to run VEXA",
        "CUDA runtime or driver is not supported",
        "Hardware does not have the required compute capability for this problem",
        "Insufficient memory to complete this operation",
        "A required feature is not yet implemented",
        "Argument error; see vexaGetErrorInfo for error code",
        "Data error; see vexaGetErrorInfo for error code",
        "Blas error, see vexaGetErrorInfo for error code",
        "Runtime error, see vexaGetErrorInfo for error code",
    };
    for (int s = 0; s <= 10; ++s) EXPECT_STREQ(vexaGetStatusString(static_cast<vexaStatus>(s)), expected[s]) << s;
    // 11 and -1 lie just outside the range 0 to 10 on either side; the extremes catch a lookup
    // that tests only one bound.
    for (int s : {11, -1, INT_MIN, INT_MAX})
        EXPECT_STREQ(vexaGetStatusString(static_cast<vexaStatus>(s)), "Invalid vexaStatus") << s;
}

// The text is asked for vexaNoError while a data error with info -4 is recorded. If the lookup
// recorded its own success, both values would change. vexaGetErrorInfoString differs here: it does
// overwrite them.
TEST_F(StatusTest, StatusStringTouchesNoStatusValue) {
    vexa::setLastStatus(vexaDataError);
    vexa::setErrorInfo(-4);
    vexaGetStatusString(vexaNoError);
    EXPECT_EQ(vexaGetLastStatus(), vexaDataError);
    EXPECT_EQ(vexaGetErrorInfo(), -4);
}

struct InfoTextCase {
    int status;
    int info;
    std::string text;
};

// The sign of the info is dropped before the text is chosen, so -4 and 4 both name argument 4, and
// -8 finds the CUBLAS text of code 8. Statuses 0, 3 and 6 ignore the info and give the plain
// status text, as info 99 with status 0 shows.
TEST_F(StatusTest, ErrorInfoStringFormats) {
    const std::string manual = " (see the VEXA Reference Manual for more information)";
    const InfoTextCase cases[] = {
        {7, -4, "Argument 4 is invalid" + manual},
        {7, 4, "Argument 4 is invalid" + manual},
        {8, 12, "Data error at pos 12" + manual},
        {9, 0, "CUBLAS error: call cudaGetErrorInfo() to determine this error with specificity"},
        {9, 1, "CUBLAS error: not initialized"},
        {9, 3, "CUBLAS error: allocation failure"},
        {9, 2, "CUBLAS error: unknown"},
        {9, 7, "CUBLAS error: Invalid argument value"},
        {9, -8, "CUBLAS error: architecture mismatch"},
        {9, 11, "CUBLAS error: mapping error"},
        {9, 13, "CUBLAS error: execution failed"},
        {9, 14, "CUBLAS error: internal error"},
        {10, 11, "CUDA Error: " + cudaText(11) + " (see Programmer's Guide)"},
        // |info| is used: -1 (a failure of no library class) shows code 1's text.
        {10, -1, "CUDA Error: " + cudaText(1) + " (see Programmer's Guide)"},
        {0, 99, "No errors"},
        {3, 5, "CUDA runtime or driver is not supported"},
        {6, 0, "A required feature is not yet implemented"},
    };
    for (const InfoTextCase& c : cases) {
        char buffer[200];
        // With the buffer full of 'x', a missing terminator would show up as trailing characters
        // in the comparison.
        std::memset(buffer, 'x', sizeof buffer);
        // The stale 123 proves that the call records its own outcome: the info must read 0
        // afterwards.
        vexa::setErrorInfo(123);
        EXPECT_EQ(vexaGetErrorInfoString(static_cast<vexaStatus>(c.status), c.info, buffer, 100), vexaNoError);
        EXPECT_EQ(std::string(buffer), c.text) << c.status << " " << c.info;
        EXPECT_EQ(vexaGetLastStatus(), vexaNoError);
        EXPECT_EQ(vexaGetErrorInfo(), 0);
    }
}

// The magnitude of INT_MIN is 2147483648, one more than an int can hold, so negating it as an int
// would be undefined behaviour. The text must still show the full positive number.
TEST_F(StatusTest, ErrorInfoStringOfTheMostNegativeInfoDoesNotOverflow) {
    char buffer[200];
    ASSERT_EQ(vexaGetErrorInfoString(vexaArgumentError, INT_MIN, buffer, sizeof buffer), vexaNoError);
    EXPECT_NE(std::string(buffer).find("Argument 2147483648 is invalid"), std::string::npos) << buffer;
    ASSERT_EQ(vexaGetErrorInfoString(vexaDataError, INT_MIN, buffer, sizeof buffer), vexaNoError);
    EXPECT_NE(std::string(buffer).find("Data error at pos 2147483648"), std::string::npos) << buffer;
    ASSERT_EQ(vexaGetErrorInfoString(vexaBlasError, INT_MIN, buffer, sizeof buffer), vexaNoError);
    EXPECT_STREQ(buffer, "CUBLAS error: unknown");
    ASSERT_EQ(vexaGetErrorInfoString(vexaRuntimeError, INT_MIN, buffer, sizeof buffer), vexaNoError);
    // A search with rfind from position 0 can match only at the start, so this tests the prefix.
    // The rest is the runtime's wording for the code and is left open.
    EXPECT_EQ(std::string(buffer).rfind("CUDA Error: ", 0), 0u) << buffer;
}

// The size counts the terminator, so at most size - 1 characters of text arrive. Size 1 gives an
// empty string and size 10 gives "Argument " with its trailing space. A size equal to the text
// length loses the closing parenthesis, and one more holds everything. Cutting is not an error:
// the call still returns vexaNoError.
TEST_F(StatusTest, ErrorInfoStringIsCutToTheBuffer) {
    const std::string full = "Argument 4 is invalid (see the VEXA Reference Manual for more information)";
    for (int size : {1, 2, 10, static_cast<int>(full.size()), static_cast<int>(full.size()) + 1}) {
        char buffer[128];
        std::memset(buffer, 'x', sizeof buffer);
        ASSERT_EQ(vexaGetErrorInfoString(vexaArgumentError, -4, buffer, size), vexaNoError) << size;
        EXPECT_EQ(std::string(buffer), full.substr(0, static_cast<std::size_t>(size - 1))) << size;
        // Nothing beyond the buffer is written.
        for (int i = size; i < static_cast<int>(sizeof buffer); ++i) ASSERT_EQ(buffer[i], 'x') << size << " " << i;
    }
}

// The info names the rejected argument by its negated position: -1 for the status, -3 for the
// buffer, -4 for the size. The second argument, the info to describe, is not rejected for any
// value tried in these tests.
TEST_F(StatusTest, ErrorInfoStringArgumentChecks) {
    struct Case {
        int status;
        bool nullBuffer;
        int size;
        int info;
    };
    // Rows with several bad arguments fix the order of the checks. Status 11 with a null buffer
    // and size 0 gives -1, and status 7 with the same two gives -3.
    const Case cases[] = {
        {11, false, 10, -1}, {-1, false, 10, -1}, {11, true, 0, -1},  // status first
        {7, true, 10, -3},   {7, true, 0, -3},                         // then the buffer
        {7, false, 0, -4},   {7, false, INT_MIN, -4},                  // then its size
    };
    for (const Case& c : cases) {
        char buffer[16] = "untouched";
        EXPECT_EQ(vexaGetErrorInfoString(static_cast<vexaStatus>(c.status), 1, c.nullBuffer ? nullptr : buffer, c.size),
                  vexaArgumentError);
        EXPECT_EQ(vexaGetLastStatus(), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), c.info) << c.status << " " << c.size;
        EXPECT_STREQ(buffer, "untouched");
    }
}

// The pending error does not stem from this call, yet the call returns it as a runtime error. The
// text is complete by then, so a caller can find a valid string in the buffer despite the failing
// status.
TEST_F(StatusTest, ErrorInfoStringReportsAPendingErrorAfterWriting) {
    gpusim::control::setPendingError(cudaErrorInvalidValue);
    char buffer[64] = {};
    EXPECT_EQ(vexaGetErrorInfoString(vexaNoError, 0, buffer, sizeof buffer), vexaRuntimeError);
    EXPECT_EQ(vexaGetErrorInfo(), cudaErrorInvalidValue);
    EXPECT_STREQ(buffer, "No errors");
}

// ---- The catch list -----------------------------------------------------------------

template <class Throw>
std::pair<vexaStatus, int> mapped(Throw&& raise) {
    // Clearing the info first makes a callable that throws nothing come back as {vexaNoError, 0},
    // whatever an earlier test recorded.
    vexa::setErrorInfo(0);
    vexaStatus status = vexaNoError;
    try {
        raise();
    } catch (...) {
        // The translation works on the exception being handled, so it has to be called inside the
        // handler. Catching everything lets through even types outside std::exception, such as the
        // int thrown below.
        status = vexa::statusFromCurrentException();
    }
    return {status, vexa::errorInfo()};
}

TEST_F(StatusTest, CatchListMapsEveryKindOfFailure) {
    using R = std::pair<vexaStatus, int>;
    // Running out of memory gives status 5 with info 0 whether the exception is the CUDA one or
    // std::bad_alloc.
    EXPECT_EQ(mapped([] { throw cudalib::CudaMemoryException("out"); }), R(vexaInsufficientMemory, 0));
    EXPECT_EQ(mapped([] { throw std::bad_alloc(); }), R(vexaInsufficientMemory, 0));
    EXPECT_EQ(mapped([] { throw cudalib::CudaRuntimeException(11); }), R(vexaRuntimeError, 11));
    EXPECT_EQ(mapped([] { throw cudalib::CublasException(13); }), R(vexaBlasError, 13));
    EXPECT_EQ(mapped([] { vexa::throwArgumentError(-5); }), R(vexaArgumentError, -5));
    EXPECT_EQ(mapped([] { vexa::throwDataError(3); }), R(vexaDataError, 3));
    // throwInfoError chooses by sign: a positive info is a data error, while a negative one and
    // also 0 become argument errors.
    EXPECT_EQ(mapped([] { vexa::throwInfoError(0); }), R(vexaArgumentError, 0));
    EXPECT_EQ(mapped([] { vexa::throwInfoError(-2); }), R(vexaArgumentError, -2));
    EXPECT_EQ(mapped([] { vexa::throwInfoError(2); }), R(vexaDataError, 2));
    // checkHostLapackInfo reads the sign differently. A positive value is a data error, but a
    // negative one is a runtime error that keeps its value, so -6 does not appear as the caller's
    // sixth argument. Zero throws nothing.
    EXPECT_EQ(mapped([] { vexa::checkHostLapackInfo(4); }), R(vexaDataError, 4));
    EXPECT_EQ(mapped([] { vexa::checkHostLapackInfo(-6); }), R(vexaRuntimeError, -6));
    EXPECT_EQ(mapped([] { vexa::throwFeatureNotImplemented(); }), R(vexaFeatureNotImplemented, 0));
    // An exception that belongs to no library class is reported with info -1, since it carries no
    // code to pass on.
    EXPECT_EQ(mapped([] { throw std::runtime_error("Failed to get thread id"); }), R(vexaRuntimeError, -1));
    EXPECT_EQ(mapped([] { throw 42; }), R(vexaRuntimeError, -1));
    EXPECT_EQ(mapped([] { vexa::checkHostLapackInfo(0); }), R(vexaNoError, 0));
}

TEST_F(StatusTest, CudaAndCublasResultsBecomeTheirExceptions) {
    using R = std::pair<vexaStatus, int>;
    EXPECT_EQ(mapped([] { cudalib::checkCudaError(cudaErrorMemoryAllocation); }), R(vexaInsufficientMemory, 0));
    EXPECT_EQ(mapped([] { cudalib::checkCudaError(cudaErrorMemoryValueTooLarge); }), R(vexaInsufficientMemory, 0));
    EXPECT_EQ(mapped([] { cudalib::checkCudaError(cudaErrorInvalidValue); }), R(vexaRuntimeError, 11));
    // The braces matter: with parentheses this statement would declare a variable named
    // cudaSuccess and run the default constructor, which looks at the pending error instead.
    EXPECT_EQ(mapped([] { cudalib::CudaErrorCheck{cudaSuccess}; }), R(vexaNoError, 0));
    // An allocation failure inside CUBLAS counts as insufficient memory, status 5, and not as a
    // BLAS error; other CUBLAS failures such as 13 keep their code under status 9.
    EXPECT_EQ(mapped([] { cudalib::checkCublasStatus(CUBLAS_STATUS_ALLOC_FAILED); }), R(vexaInsufficientMemory, 0));
    EXPECT_EQ(mapped([] { cudalib::checkCublasStatus(CUBLAS_STATUS_EXECUTION_FAILED); }), R(vexaBlasError, 13));

    // The pair from mapped carries no message, so the texts are read from the caught exceptions.
    // FAIL covers the case that nothing is thrown.
    try {
        cudalib::checkCudaError(cudaErrorMemoryAllocation);
        FAIL();
    } catch (const cudalib::CudaMemoryException& e) {
        EXPECT_STREQ(e.what(), cudaGetErrorString(cudaErrorMemoryAllocation));
    }
    try {
        cudalib::checkCublasStatus(CUBLAS_STATUS_ALLOC_FAILED);
        FAIL();
    } catch (const cudalib::CudaMemoryException& e) {
        EXPECT_STREQ(e.what(), "CUBLAS Allocation Failure");
    }
    cudalib::CudaRuntimeException e(cudaErrorInvalidDevice);
    EXPECT_STREQ(e.what(), cudaGetErrorString(cudaErrorInvalidDevice));
}

// A guard built without an argument fetches the pending error, and fetching clears it. The first
// guard therefore throws and the second finds nothing. CUDA and CUBLAS each have their own guard
// and pending value.
TEST_F(StatusTest, DefaultGuardsFetchAndClearThePendingError) {
    gpusim::control::setPendingError(cudaErrorLaunchFailure);
    EXPECT_THROW(cudalib::CudaErrorCheck(), cudalib::CudaRuntimeException);
    EXPECT_NO_THROW(cudalib::CudaErrorCheck());
    gpusim::control::setPendingCublasStatus(CUBLAS_STATUS_INVALID_VALUE);
    EXPECT_THROW(cudalib::CublasErrorCheck(), cudalib::CublasException);
    EXPECT_NO_THROW(cudalib::CublasErrorCheck());
}

TEST_F(StatusTest, SyncAndCheckReportsTheCublasErrorFirstAndClearsBoth) {
    gpusim::control::setPendingCublasStatus(CUBLAS_STATUS_MAPPING_ERROR);
    gpusim::control::setPendingError(cudaErrorInvalidValue);
    // Both pending errors have the code 11, so the status alone tells that the CUBLAS one was
    // reported.
    EXPECT_EQ(mapped([] { vexa::syncAndCheck(); }), std::make_pair(vexaBlasError, 11));
    // The CUDA error was fetched too: the next check finds nothing.
    EXPECT_EQ(mapped([] { vexa::syncAndCheck(); }), std::make_pair(vexaNoError, 0));
    EXPECT_EQ(cudaGetLastError(), cudaSuccess);
}

TEST_F(StatusTest, SyncAndCheckTurnsAPendingCublasAllocationFailureIntoStatus5) {
    gpusim::control::setPendingCublasStatus(CUBLAS_STATUS_ALLOC_FAILED);
    EXPECT_EQ(mapped([] { vexa::syncAndCheck(); }), std::make_pair(vexaInsufficientMemory, 0));
}

TEST_F(StatusTest, AFailedCallIsReportedOnceNotAgainByTheNextCheck) {
    // cudaSetDevice of a missing device fails and leaves its error pending in the runtime.
    const cudaError_t result = cudaSetDevice(99);
    ASSERT_NE(result, cudaSuccess);
    // Although the guard is handed the result, it must also remove the copy left pending in the
    // runtime. Otherwise the syncAndCheck below would report the same failure a second time.
    EXPECT_EQ(mapped([&] { cudalib::CudaErrorCheck{result}; }).first, vexaRuntimeError);
    EXPECT_EQ(mapped([] { vexa::syncAndCheck(); }), std::make_pair(vexaNoError, 0));
}

}  // namespace
