// Status texts, the process-wide status values, the catch list and the two exported
// text functions.
#include "runtime/Status.h"

#include "runtime/Exceptions.h"

#include <cublas.h>
#include <cuda_runtime.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <new>

namespace vexa {
namespace {

// Indexed directly by the numeric status, so the order is fixed: insufficient memory is entry 5
// and a runtime error entry 10. A new text has to sit at the position of its status value.
const char* const kStatusMessages[] = {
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
// Derived from the table, 11 at present. Adding a text therefore also widens the range that
// isValidStatus accepts.
constexpr unsigned kStatusCount = sizeof(kStatusMessages) / sizeof(kStatusMessages[0]);

// Two separate atomics: a reader can see the status of one call next to the info of another,
// because relaxed accesses neither join nor order the pair.
std::atomic<int> lastStatusValue{0};
std::atomic<int> errorInfoValue{0};

// The cast folds both bounds into one comparison: -1 becomes the largest unsigned value and fails
// the test just as 11 does.
bool isValidStatus(int status) { return static_cast<unsigned>(status) < kStatusCount; }

// Text of a cuBLAS status in the detailed message.
const char* cublasStatusText(long long status) {
    // Receives the magnitude of the info, so 7 and -7 give the same text. Numbers without a case
    // of their own fall to "unknown".
    switch (status) {
    case 0: return "call cudaGetErrorInfo() to determine this error with specificity";
    case 1: return "not initialized";
    case 3: return "allocation failure";
    case 7: return "Invalid argument value";
    case 8: return "architecture mismatch";
    case 11: return "mapping error";
    case 13: return "execution failed";
    case 14: return "internal error";
    default: return "unknown";
    }
}

// The runtime's text for a CUDA error code; a code beyond int (only |INT_MIN|) is no
// code the runtime knows and gets the text of an unknown error.
const char* cudaErrorText(long long code) {
    if (code > INT_MAX) code = cudaErrorUnknown;
    return cudaGetErrorString(static_cast<cudaError_t>(code));
}

// Formats the detailed message of `status` with the magnitude `a` of its info into
// buffer[0, size), always zero-terminated.
void formatErrorInfo(int status, long long a, char* buffer, int size) {
    // Needs size >= 1, which vexaGetErrorInfoString checks beforehand; with 0 the final write
    // would land outside the buffer. Longer texts are cut: "No errors" needs size 10, and size 6
    // leaves "No er".
    const std::size_t n = static_cast<std::size_t>(size);
    switch (status) {
    case vexaArgumentError:
        std::snprintf(buffer, n, "Argument %lld is invalid (see the VEXA Reference Manual for more information)", a);
        break;
    case vexaDataError:
        std::snprintf(buffer, n, "Data error at pos %lld (see the VEXA Reference Manual for more information)", a);
        break;
    case vexaBlasError:
        std::snprintf(buffer, n, "CUBLAS error: %s", cublasStatusText(a));
        break;
    case vexaRuntimeError:
        std::snprintf(buffer, n, "CUDA Error: %s (see Programmer's Guide)", cudaErrorText(a));
        break;
    default:
        // The remaining statuses ignore the magnitude. The text goes through "%s", so a percent
        // sign in it would not be read as a format.
        std::snprintf(buffer, n, "%s", statusMessage(status));
        break;
    }
    buffer[n - 1] = '\0';
}

}  // namespace

const char* statusMessage(int status) {
    return isValidStatus(status) ? kStatusMessages[status] : "Invalid vexaStatus";
}

vexaStatus lastStatus() { return static_cast<vexaStatus>(lastStatusValue.load(std::memory_order_relaxed)); }
void setLastStatus(vexaStatus status) { lastStatusValue.store(status, std::memory_order_relaxed); }
int errorInfo() { return errorInfoValue.load(std::memory_order_relaxed); }
void setErrorInfo(int info) { errorInfoValue.store(info, std::memory_order_relaxed); }

vexaStatus statusFromCurrentException() {
    try {
        // Rethrows the exception being handled so that the typed handlers below can sort it; with
        // none in flight, the program terminates. Handlers are tried from top to bottom, so a
        // derived type must stay ahead of its bases.
        throw;
    } catch (const cudalib::CudaMemoryException&) {
        return vexaInsufficientMemory;
    } catch (const std::bad_alloc&) {
        return vexaInsufficientMemory;
    } catch (const cudalib::CudaRuntimeException& e) {
        setErrorInfo(e.error());
        return vexaRuntimeError;
    } catch (const cudalib::CublasException& e) {
        setErrorInfo(e.status());
        return vexaBlasError;
    } catch (const InfoException& e) {
        setErrorInfo(e.info());
        // The exception chooses its own status, which is cast without a range check.
        return static_cast<vexaStatus>(e.status());
    } catch (const FeatNotImplException&) {
        return vexaFeatureNotImplemented;
    } catch (...) {
        setErrorInfo(-1);
        return vexaRuntimeError;
    }
}

}  // namespace vexa

extern "C" {

VEXA_API const char* vexaGetStatusString(vexaStatus status) { return vexa::statusMessage(status); }

VEXA_API vexaStatus vexaGetErrorInfoString(vexaStatus status, int info, char* buffer, int size) {
    // Cleared first because runMapped leaves the info alone on success, and a stale value would
    // otherwise survive this call.
    vexa::clearErrorInfo();
    const vexaStatus result = vexa::runMapped([&] {
        // The codes are negated argument positions: status is 1, buffer 3 and size 4. Position 2,
        // info, has no check because every int is accepted.
        if (!vexa::isValidStatus(status)) vexa::throwArgumentError(-1);
        if (buffer == nullptr) vexa::throwArgumentError(-3);
        if (size < 1) vexa::throwArgumentError(-4);
        // The magnitude in 64 bits: |INT_MIN| does not fit an int.
        const long long a = info < 0 ? -static_cast<long long>(info) : static_cast<long long>(info);
        vexa::formatErrorInfo(status, a, buffer, size);
        // Runs after the text is written, so if it throws, the buffer is already filled although
        // an error status is returned.
        vexa::checkPendingErrors();
    });
    return vexa::storeStatus(result);
}

}  // extern "C"
