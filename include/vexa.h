/**
 * \file vexa.h
 * \brief The interface of libvexa: management functions, and BLAS and LAPACK routines in
 * host and device form.
 *
 * The header compiles as C99 and as C++. Every function has C linkage. The routines are
 * grouped as the header declares them: \ref vexa_types, \ref vexa_management,
 * \ref vexa_blas and \ref vexa_lapack. The conventions they share (matrices, leading
 * dimensions, option letters, host and device form, statuses) are in \ref vexa_conventions.
 */
#ifndef VEXA_H
#define VEXA_H

#ifdef __cplusplus
extern "C" {
#endif

/** Marks the functions the shared library exports. */
#define VEXA_API __attribute__((visibility("default")))

/**
 * \defgroup vexa_types Types
 * \brief The status code and the complex number types of the interface.
 * @{
 */

/**
 * \brief Status of a call.
 *
 * Every exported function except #vexaShutdown, #vexaFreeBuffers, #vexaGetErrorInfo and
 * #vexaGetStatusString returns one. A 32-bit int; C++ gets the underlying type fixed so
 * that any int converts to it. The text after each value is what #vexaGetStatusString
 * returns for it; what each status means and what to do about it is in \ref vexa_statuses.
 */
#ifdef __cplusplus
typedef enum vexaStatus : int {
#else
typedef enum vexaStatus {
#endif
    vexaNoError = 0,                  /**< "No errors" */
    vexaNotInitialized = 1,           /**< "VEXA is not initialized" */
    vexaNoHardware = 2,               /**< "No hardware is present to run VEXA" */
    vexaUnsupportedRuntime = 3,       /**< "CUDA runtime or driver is not supported" */
    vexaComputeCapabilityTooLow = 4,  /**< "Hardware does not have the required compute capability for this problem" */
    vexaInsufficientMemory = 5,       /**< "Insufficient memory to complete this operation" */
    vexaFeatureNotImplemented = 6,    /**< "A required feature is not yet implemented" */
    vexaArgumentError = 7,            /**< "Argument error; see vexaGetErrorInfo for error code" */
    vexaDataError = 8,                /**< "Data error; see vexaGetErrorInfo for error code" */
    vexaBlasError = 9,                /**< "Blas error, see vexaGetErrorInfo for error code" */
    vexaRuntimeError = 10             /**< "Runtime error, see vexaGetErrorInfo for error code" */
} vexaStatus;

/**
 * \brief A single-precision complex number: real part first, then imaginary part.
 *
 * Complex scalars pass by value, complex arrays as pointers to interleaved pairs (the
 * layout of a C99 `float _Complex` or a C++ `std::complex<float>` array).
 */
typedef struct vexaFloatComplex {
    float re; /**< Real part. */
    float im; /**< Imaginary part. */
} vexaFloatComplex;
/**
 * \brief A double-precision complex number: real part first, then imaginary part.
 *
 * As #vexaFloatComplex, with `double` parts.
 */
typedef struct vexaDoubleComplex {
    double re; /**< Real part. */
    double im; /**< Imaginary part. */
} vexaDoubleComplex;

/** @} */

/**
 * \defgroup vexa_management Management functions
 * \brief Start-up and shut-down per calling thread, GPU choice and information, the last
 * status with its error info, and their texts.
 *
 * Every function here that returns a #vexaStatus stores it as the last status
 * (#vexaGetLastStatus itself excepted) and clears the error info before it starts.
 * #vexaGetDeviceCount, #vexaSelectDevice, #vexaGetDeviceInfo and #vexaGetErrorInfoString
 * work before #vexaInitialize; #vexaGetExecutingDevice returns #vexaNotInitialized before
 * it. Each status-storing function ends by checking for a GPU error left pending by earlier
 * work (of the library or of the program): such an error is reported, once, by the call
 * that finds it (#vexaBlasError or #vexaRuntimeError), even when the call's own work
 * succeeded. #vexaInitialize and #vexaSelectDevice first wait for the calling thread's GPU
 * work; the queries #vexaGetDeviceCount, #vexaGetDeviceInfo, #vexaGetExecutingDevice and
 * #vexaGetErrorInfoString do no GPU work and do not wait.
 *
 * After a fault of the GPU's work, and in a child process forked after the library was
 * initialised (see \ref vexa_threads), the queries answer as usual: status #vexaNoError,
 * error info 0, their outputs written (an error left pending by earlier work is still
 * reported, once, as above; the fault itself is not). #vexaGetLastStatus,
 * #vexaGetErrorInfo and #vexaGetStatusString answer too. #vexaInitialize and
 * #vexaSelectDevice, which use the GPU, return #vexaRuntimeError; #vexaShutdown and
 * #vexaFreeBuffers return.
 *
 * An argument check failing gives #vexaArgumentError with minus the argument's position as
 * error info, and leaves the outputs untouched. See \ref vexa_threads for what these functions
 * do to the process and which of them take a lock.
 * @{
 */
/**
 * \brief Starts the library for the calling thread.
 *
 * Registers the calling thread (also when start-up then fails): it stays registered until
 * it calls #vexaShutdown or ends. The first successful call in the process, or the first
 * after #vexaShutdown has shut the library down, starts the library: it checks the GPU
 * runtime and driver versions (3.2 or later, the driver no older than the runtime),
 * counts the supported GPUs, makes the best of them the current device of the process (by
 * memory size and multiprocessor count times clock rate; a device already made current by
 * the process stays current), starts the device BLAS, records the device's compute
 * capability and whether it computes in double precision, and sets the environment
 * variable `KMP_DUPLICATE_LIB_OK` to `TRUE`. Later calls, from any thread, only register
 * the thread.
 *
 * Every thread that calls numeric routines should call #vexaInitialize first and
 * #vexaShutdown when done: the library stays initialised while any registered thread
 * has neither shut down nor ended (see \ref vexa_threads).
 *
 * \return
 * - #vexaNoError: the library is initialised.
 * - #vexaUnsupportedRuntime: runtime or driver version too old.
 * - #vexaNoHardware: no supported GPU.
 * - #vexaInsufficientMemory: the device BLAS could not allocate its memory.
 * - #vexaRuntimeError: a version query, the device count, a device-property query or the
 *   device selection failed, or a GPU error was pending (error info: the runtime's error
 *   code); -1 as error info: the calling thread could not be identified.
 * - #vexaBlasError: a device BLAS error was pending at the final check.
 * - #vexaRuntimeError with error info 4 (launch failure): the library runs on a GPU whose
 *   work has faulted; the thread is registered all the same. See #vexaShutdown for the
 *   recovery.
 *
 * A start-up that fails leaves the library uninitialised, and calling again retries it; an
 * error that only the final check finds is reported with the library started. In a child
 * process forked after the library was initialised the GPU cannot be used: this call, like
 * every call that needs the GPU, returns #vexaRuntimeError with error info 3 (see
 * \ref vexa_threads).
 */
VEXA_API vexaStatus vexaInitialize(void);

/**
 * \brief Ends the calling thread's use of the library.
 *
 * Releases the calling thread's pooled device buffers (see #vexaFreeBuffers) and
 * unregisters the thread. When no registered thread remains, it also releases the pooled
 * buffers of every other thread, shuts the device BLAS down, resets the device (which
 * clears a fault of the GPU's work, see \ref vexa_threads) and returns the library to the
 * uninitialised state; the next #vexaInitialize starts it afresh. A registered thread
 * that ends without calling #vexaShutdown is unregistered as it ends, but its end shuts
 * nothing down: when it was the last, the next #vexaShutdown, from any thread, does.
 * Does nothing when the library is not initialised. Returns nothing and stores no status.
 *
 * The last registered thread must not shut down while other threads are still inside
 * calls of the library.
 *
 * **Recovery after a fault of the GPU's work.** Every registered thread calls
 * #vexaShutdown, and none calls #vexaInitialize again before all of them have (with
 * several threads, meet at a barrier in between); the last #vexaShutdown resets the
 * device, and #vexaInitialize then starts the library afresh. A thread that calls
 * #vexaInitialize before the others have shut down is registered again while the fault
 * remains (the call returns #vexaRuntimeError with error info 4), and must call
 * #vexaShutdown again before the device can be reset.
 */
VEXA_API void vexaShutdown(void);

/**
 * \brief Releases the device buffers the calling thread keeps between calls.
 *
 * Numeric routines take their device work arrays from a pool per calling thread and keep
 * them for the thread's later calls (see \ref vexa_memory). This releases the calling thread's
 * idle buffers and single-value buffers of every element type; other threads' pools are
 * not touched. Does nothing when the library is not initialised. Returns nothing and
 * stores no status.
 */
VEXA_API void vexaFreeBuffers(void);

/**
 * \brief Makes a GPU the current device of the calling thread.
 *
 * \param device The GPU, 0 to the count of #vexaGetDeviceCount - 1.
 *
 * Needs no #vexaInitialize. The compute capability and double-precision support recorded
 * at start-up are not updated: select the device before #vexaInitialize for the library
 * to work on it. Unlike #vexaInitialize, a device that the process has already made
 * active is a failure here.
 *
 * \return #vexaNoError; #vexaArgumentError with error info -1 for a device out of range;
 * #vexaRuntimeError with the runtime's error code when the runtime refuses the device or
 * the GPU cannot be used (after a fault of its work, in a forked child).
 */
VEXA_API vexaStatus vexaSelectDevice(int device);

/**
 * \brief Number of supported GPUs.
 *
 * \param count Out: the number of GPUs the library can use. A single device that
 *             reports itself as an emulation (compute capability 9999.9999 or major
 *             version 0) is not counted.
 *
 * Needs no #vexaInitialize.
 *
 * \return #vexaNoError, also after a fault of the GPU's work and in a forked child;
 * #vexaArgumentError with error info -1 for a null \p count; #vexaRuntimeError with the
 * runtime's error code when the device query fails.
 */
VEXA_API vexaStatus vexaGetDeviceCount(int* count);

/**
 * \brief Name and memory of a GPU as text.
 *
 * \param device The GPU, 0 to the count of #vexaGetDeviceCount - 1.
 * \param buffer Out: "name (memory)": the name the GPU reports, then its memory with a
 *              binary prefix ("4 GB" for 4 GiB), cut to \p size - 1 characters and
 *              zero-terminated.
 * \param size  Size of \p buffer in bytes, at least 1.
 *
 * Needs no #vexaInitialize.
 *
 * \return #vexaNoError, also after a fault of the GPU's work and in a forked child;
 * #vexaArgumentError with error info -1 (device out of range), -2 (null \p buffer) or -3
 * (\p size below 1), tested in that order.
 */
VEXA_API vexaStatus vexaGetDeviceInfo(int device, char* buffer, int size);

/**
 * \brief The GPU the library works on.
 *
 * \param device Out: the calling thread's current device number.
 *
 * \return #vexaNoError, also after a fault of the GPU's work and in a forked child;
 * #vexaNotInitialized before #vexaInitialize (error info unchanged); #vexaArgumentError
 * with error info -1 for a null \p device.
 */
VEXA_API vexaStatus vexaGetExecutingDevice(int* device);

/**
 * \brief The status of the last status-storing call.
 *
 * The last status is one value for the whole process: with several threads calling the
 * library, it may be another thread's. Stores nothing and needs no #vexaInitialize.
 *
 * \return The last status stored; #vexaNoError at load.
 */
VEXA_API vexaStatus vexaGetLastStatus(void);

/**
 * \brief The error info that goes with the last status.
 *
 * One value for the whole process, like the last status. Its meaning depends on the
 * status (see \ref vexa_statuses):
 * - #vexaArgumentError: minus the position of the first invalid argument (1 is the first
 *   argument).
 * - #vexaDataError: the position the routine reports: the column of a zero pivot, the
 *   position of a zero diagonal element, a count of elements that did not converge, as
 *   each routine's page says.
 * - #vexaBlasError: the device BLAS status.
 * - #vexaRuntimeError: the GPU runtime's error code, a negative info of a host LAPACK step,
 *   or -1 for a failure of no known kind.
 * - otherwise 0.
 *
 * Numeric routines clear it when they start (after the #vexaNotInitialized and
 * #vexaComputeCapabilityTooLow tests, which leave it unchanged). Stores nothing and needs
 * no #vexaInitialize.
 *
 * \return The error info; 0 at load.
 */
VEXA_API int vexaGetErrorInfo(void);

/**
 * \brief The message of a status.
 *
 * \param status Any value.
 *
 * Needs no #vexaInitialize and stores nothing.
 *
 * \return A constant text (see #vexaStatus and \ref vexa_statuses); "Invalid vexaStatus"
 * for a value outside 0 to 10.
 */
VEXA_API const char* vexaGetStatusString(vexaStatus status);

/**
 * \brief A detailed message for a status and its error info.
 *
 * \param status A status, 0 to 10.
 * \param info  Its error info (#vexaGetErrorInfo); only its magnitude is used.
 * \param buffer Out: the message, cut to \p size - 1 characters and zero-terminated:
 *              - #vexaArgumentError: "Argument %d is invalid (see the VEXA Reference
 *                Manual for more information)";
 *              - #vexaDataError: "Data error at pos %d (see the VEXA Reference Manual for
 *                more information)";
 *              - #vexaBlasError: "CUBLAS error: %s" with the device BLAS status's text;
 *              - #vexaRuntimeError: "CUDA Error: %s (see Programmer's Guide)" with the
 *                runtime's text for the error code;
 *              - any other status: its #vexaGetStatusString text.
 * \param size  Size of \p buffer in bytes, at least 1.
 *
 * Needs no #vexaInitialize. Like every status-storing call it clears the error info and
 * stores its own status: read #vexaGetLastStatus and #vexaGetErrorInfo before calling it.
 *
 * \return #vexaNoError, also after a fault of the GPU's work and in a forked child;
 * #vexaArgumentError with error info -1 (\p status outside 0 to 10), -3 (null \p buffer) or
 * -4 (\p size below 1), tested in that order.
 */
VEXA_API vexaStatus vexaGetErrorInfoString(vexaStatus status, int info, char* buffer, int size);

/** @} */

/**
 * \defgroup vexa_blas BLAS routines
 * \brief Matrix products, rank-k updates and triangular solves on the GPU.
 *
 * Each routine exists in host form (`vexa<P><routine>`, arrays in host memory) and device
 * form (`vexaDevice<P><routine>`, arrays in GPU memory), for the precisions P listed on its
 * page, with the same arguments in the same order. The argument positions that error info
 * refers to are the positions in that list. Matrices are column-major with a leading
 * dimension; option letters are accepted in either case; on the real types 'C' means the
 * transpose.
 *
 * Every call is complete when it returns: the device form waits for its GPU work, and the
 * host form has copied its results back. The host form checks the arguments, copies every
 * array it reads to the GPU (the output C of gemm, symm and hemm only when beta is not
 * zero), calls the device form on the copies, copies the outputs back and releases the
 * copies before it returns. See \ref vexa_memory.
 *
 * Statuses common to all of them: #vexaNoError; #vexaNotInitialized before #vexaInitialize
 * and #vexaComputeCapabilityTooLow for the D and Z forms on a GPU without double precision
 * (both with the arguments untouched and the error info unchanged); #vexaArgumentError
 * with minus the position of the first failing check of the routine's page;
 * #vexaInsufficientMemory when device memory runs out; #vexaBlasError (error info: the
 * device BLAS status) and #vexaRuntimeError (error info: the runtime's error code) when the
 * GPU fails. See \ref vexa_statuses.
 */
/**
 * \defgroup vexa_gemm gemm: general matrix product
 * \ingroup vexa_blas
 * \brief C := alpha op(A) op(B) + beta C, in S, D, C and Z.
 *
 * op(X) is X, X^T or X^H as transa or transb is 'N', 'T' or 'C'; op(A) is m x k, op(B)
 * k x n and C m x n. With beta zero C is not read; with k zero C is only scaled by beta.
 * With alpha zero C is only scaled by beta too: the device form leaves A and B unread, and
 * in either form their values (NaN or Inf included) do not reach C. The host form still
 * copies A and B to the GPU, and neither may be null while k is positive.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - transa not 'N', 'T' or 'C': -1
 * - transb not 'N', 'T' or 'C': -2
 * - m, n or k negative: -3, -4, -5
 * - lda below the rows of A (m for transa 'N', else k): -8
 * - ldb below the rows of B (k for transb 'N', else n): -10
 * - ldc below m: -13
 * - m or n zero: no further check, nothing is done.
 * - A or B null while k is positive: -7, -9
 * - C null: -12
 *
 * A leading dimension of 0 is accepted for an operand without rows. The device form runs
 * the same checks.
 *
 * **Host form.** A and B are copied to the GPU (not when m, n or k is zero), C too unless
 * beta is zero (both parts zero for the complex types; -0.0 counts as zero), and C is
 * copied back. Device memory for the call: the copies of A, B and C.
 *
 * **Device form.** A, B and C in GPU memory. Large products are split into several device
 * BLAS calls; no work memory is taken.
 *
 * **Example.** C := A B for two 3 x 3 matrices in host memory, column-major:
 * @code{.c}
 * float a[9] = {4, 1, 0, 1, 4, 1, 0, 1, 4}, b[9] = {1, 0, 0, 0, 2, 0, 0, 0, 3}, c[9];
 * vexaStatus status = vexaSgemm('N', 'N', 3, 3, 3, 1.0f, a, 3, b, 3, 0.0f, c, 3);
 * if (status != vexaNoError) printf("sgemm: %s\n", vexaGetStatusString(status));
 * @endcode
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param transa 'N', 'T' or 'C': op(A) = A, A^T or A^H.
 * \param transb 'N', 'T' or 'C': op(B) = B, B^T or B^H.
 * \param m     Rows of op(A) and C, at least 0.
 * \param n     Columns of op(B) and C, at least 0.
 * \param k     Columns of op(A) and rows of op(B), at least 0.
 * \param alpha Scalar multiplying op(A) op(B).
 * \param a     A: m x k for transa 'N', k x m otherwise.
 * \param lda   Leading dimension of A: at least m for transa 'N', else at least k.
 * \param b     B: k x n for transb 'N', n x k otherwise.
 * \param ldb   Leading dimension of B: at least k for transb 'N', else at least n.
 * \param beta  Scalar multiplying C; zero: C need not be set on entry.
 * \param c     C, m x n; overwritten by the result.
 * \param ldc   Leading dimension of C, at least m.
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaSgemm(char transa, char transb, int m, int n, int k, float alpha, const float* a, int lda,
                              const float* b, int ldb, float beta, float* c, int ldc);

/**
 * \brief Host form, double precision (double).
 * \copydetails vexaSgemm
 */
VEXA_API vexaStatus vexaDgemm(char transa, char transb, int m, int n, int k, double alpha, const double* a,
                              int lda, const double* b, int ldb, double beta, double* c, int ldc);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgemm
 */
VEXA_API vexaStatus vexaCgemm(char transa, char transb, int m, int n, int k, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                              vexaFloatComplex beta, vexaFloatComplex* c, int ldc);

/**
 * \brief Host form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaSgemm
 */
VEXA_API vexaStatus vexaZgemm(char transa, char transb, int m, int n, int k, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                              vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaSgemm
 */
VEXA_API vexaStatus vexaDeviceSgemm(char transa, char transb, int m, int n, int k, float alpha, const float* a,
                                    int lda, const float* b, int ldb, float beta, float* c, int ldc);

/**
 * \brief Device form, double precision (double).
 * \copydetails vexaSgemm
 */
VEXA_API vexaStatus vexaDeviceDgemm(char transa, char transb, int m, int n, int k, double alpha, const double* a,
                                    int lda, const double* b, int ldb, double beta, double* c, int ldc);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgemm
 */
VEXA_API vexaStatus vexaDeviceCgemm(char transa, char transb, int m, int n, int k, vexaFloatComplex alpha,
                                    const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                                    vexaFloatComplex beta, vexaFloatComplex* c, int ldc);

/**
 * \brief Device form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaSgemm
 */
VEXA_API vexaStatus vexaDeviceZgemm(char transa, char transb, int m, int n, int k, vexaDoubleComplex alpha,
                                    const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                                    vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/** @} */

/**
 * \defgroup vexa_gemv gemv: matrix-vector product
 * \ingroup vexa_blas
 * \brief y := alpha op(A) x + beta y, in S, D, C and Z.
 *
 * op(A) is A, A^T or A^H as trans is 'N', 'T' or 'C'; A is m x n. x has n elements for
 * trans 'N' and m otherwise, y m elements for trans 'N' and n otherwise, each stored incx
 * or incy apart; a negative increment walks the vector backwards from its last element,
 * as in the reference BLAS. With m or n zero, or alpha zero and beta one, y is left
 * unchanged.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - trans not 'N', 'T' or 'C': -1
 * - m or n negative: -2, -3
 * - A null (also when m or n is zero): -5
 * - lda below max(1, m): -6
 * - x null: -7
 * - incx zero: -8
 * - y null: -10
 * - incy zero: -11
 *
 * **Host form.** A is copied to the GPU; x is gathered into a contiguous device vector; y is
 * gathered, and scattered back afterwards: only the elements incy apart are written, the
 * ones between them stay untouched. Device memory for the call: the copies of A, x and y.
 *
 * **Device form.** A, x and y in GPU memory. The transposed products with positive
 * increments run the library's own kernel, the others the device BLAS; no work memory is
 * taken.
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param trans 'N', 'T' or 'C': op(A) = A, A^T or A^H.
 * \param m     Rows of A, at least 0.
 * \param n     Columns of A, at least 0.
 * \param alpha Scalar multiplying op(A) x.
 * \param a     A, m x n; not null.
 * \param lda   Leading dimension of A, at least max(1, m).
 * \param x     x: n elements (trans 'N') or m elements, incx apart; not null.
 * \param incx  Increment of x, not zero.
 * \param beta  Scalar multiplying y.
 * \param y     y: m elements (trans 'N') or n elements, incy apart; overwritten by the result;
 *             not null.
 * \param incy  Increment of y, not zero.
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaSgemv(char trans, int m, int n, float alpha, const float* a, int lda, const float* x,
                              int incx, float beta, float* y, int incy);

/**
 * \brief Host form, double precision (double).
 * \copydetails vexaSgemv
 */
VEXA_API vexaStatus vexaDgemv(char trans, int m, int n, double alpha, const double* a, int lda, const double* x,
                              int incx, double beta, double* y, int incy);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgemv
 */
VEXA_API vexaStatus vexaCgemv(char trans, int m, int n, vexaFloatComplex alpha, const vexaFloatComplex* a, int lda,
                              const vexaFloatComplex* x, int incx, vexaFloatComplex beta, vexaFloatComplex* y,
                              int incy);

/**
 * \brief Host form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaSgemv
 */
VEXA_API vexaStatus vexaZgemv(char trans, int m, int n, vexaDoubleComplex alpha, const vexaDoubleComplex* a,
                              int lda, const vexaDoubleComplex* x, int incx, vexaDoubleComplex beta,
                              vexaDoubleComplex* y, int incy);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaSgemv
 */
VEXA_API vexaStatus vexaDeviceSgemv(char trans, int m, int n, float alpha, const float* a, int lda, const float* x,
                                    int incx, float beta, float* y, int incy);

/**
 * \brief Device form, double precision (double).
 * \copydetails vexaSgemv
 */
VEXA_API vexaStatus vexaDeviceDgemv(char trans, int m, int n, double alpha, const double* a, int lda,
                                    const double* x, int incx, double beta, double* y, int incy);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgemv
 */
VEXA_API vexaStatus vexaDeviceCgemv(char trans, int m, int n, vexaFloatComplex alpha, const vexaFloatComplex* a,
                                    int lda, const vexaFloatComplex* x, int incx, vexaFloatComplex beta,
                                    vexaFloatComplex* y, int incy);

/**
 * \brief Device form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaSgemv
 */
VEXA_API vexaStatus vexaDeviceZgemv(char trans, int m, int n, vexaDoubleComplex alpha, const vexaDoubleComplex* a,
                                    int lda, const vexaDoubleComplex* x, int incx, vexaDoubleComplex beta,
                                    vexaDoubleComplex* y, int incy);

/** @} */

/**
 * \defgroup vexa_symm symm: symmetric matrix product
 * \ingroup vexa_blas
 * \brief C := alpha A B + beta C or alpha B A + beta C with A symmetric, in S, D, C and Z.
 *
 * A is square (m x m for side 'L', n x n for side 'R') with only its uplo triangle stored;
 * B and C are m x n. For the complex types A is Hermitian: the triangle not stored is the
 * conjugate transpose of the stored one, so the C and Z forms compute the same product as
 * \ref vexa_hemm "hemm", not a complex-symmetric one.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - side not 'L' or 'R': -1
 * - uplo not 'U' or 'L': -2
 * - m or n negative: -3, -4
 * - lda below the order of A (m for side 'L', else n): -7
 * - ldb below m: -9
 * - ldc below m: -12
 * - m or n zero: no further check, nothing is done.
 * - A, B or C null: -6, -8, -11
 *
 * The device form runs the same checks.
 *
 * **Host form.** A and B are copied to the GPU, C too unless beta is zero (both parts zero
 * for the complex types), and C is copied back. Device memory for the call: the copies of
 * A, B and C.
 *
 * **Device form.** A, B and C in GPU memory. Large products are split into blocks (general
 * products for the off-diagonal blocks); no work memory is taken.
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param side  'L': C := alpha A B + beta C; 'R': C := alpha B A + beta C.
 * \param uplo  'U' or 'L': the triangle of A that is stored; the other one is not read.
 * \param m     Rows of B and C, at least 0.
 * \param n     Columns of B and C, at least 0.
 * \param alpha Scalar multiplying the product.
 * \param a     A: m x m for side 'L', n x n for side 'R'.
 * \param lda   Leading dimension of A, at least its order (m or n).
 * \param b     B, m x n.
 * \param ldb   Leading dimension of B, at least m.
 * \param beta  Scalar multiplying C; zero: C need not be set on entry.
 * \param c     C, m x n; overwritten by the result.
 * \param ldc   Leading dimension of C, at least m.
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaSsymm(char side, char uplo, int m, int n, float alpha, const float* a, int lda,
                              const float* b, int ldb, float beta, float* c, int ldc);

/**
 * \brief Host form, double precision (double).
 * \copydetails vexaSsymm
 */
VEXA_API vexaStatus vexaDsymm(char side, char uplo, int m, int n, double alpha, const double* a, int lda,
                              const double* b, int ldb, double beta, double* c, int ldc);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSsymm
 */
VEXA_API vexaStatus vexaCsymm(char side, char uplo, int m, int n, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                              vexaFloatComplex beta, vexaFloatComplex* c, int ldc);

/**
 * \brief Host form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaSsymm
 */
VEXA_API vexaStatus vexaZsymm(char side, char uplo, int m, int n, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                              vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaSsymm
 */
VEXA_API vexaStatus vexaDeviceSsymm(char side, char uplo, int m, int n, float alpha, const float* a, int lda,
                                    const float* b, int ldb, float beta, float* c, int ldc);

/**
 * \brief Device form, double precision (double).
 * \copydetails vexaSsymm
 */
VEXA_API vexaStatus vexaDeviceDsymm(char side, char uplo, int m, int n, double alpha, const double* a, int lda,
                                    const double* b, int ldb, double beta, double* c, int ldc);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSsymm
 */
VEXA_API vexaStatus vexaDeviceCsymm(char side, char uplo, int m, int n, vexaFloatComplex alpha,
                                    const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                                    vexaFloatComplex beta, vexaFloatComplex* c, int ldc);

/**
 * \brief Device form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaSsymm
 */
VEXA_API vexaStatus vexaDeviceZsymm(char side, char uplo, int m, int n, vexaDoubleComplex alpha,
                                    const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                                    vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/** @} */

/**
 * \defgroup vexa_hemm hemm: Hermitian matrix product
 * \ingroup vexa_blas
 * \brief C := alpha A B + beta C or alpha B A + beta C with A Hermitian, in C and Z.
 *
 * A is square (m x m for side 'L', n x n for side 'R') with only its uplo triangle stored;
 * the other triangle is taken as the conjugate transpose of the stored one, and the
 * imaginary parts of the diagonal are assumed zero. B and C are m x n.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - side not 'L' or 'R': -1
 * - uplo not 'U' or 'L': -2
 * - m or n negative: -3, -4
 * - lda below the order of A (m for side 'L', else n): -7
 * - ldb below m: -9
 * - ldc below m: -12
 * - m or n zero: no further check, nothing is done.
 * - A, B or C null: -6, -8, -11
 *
 * The device form runs the same checks.
 *
 * **Host form.** A and B are copied to the GPU, C too unless beta is zero (both parts zero
 * for the complex types), and C is copied back. Device memory for the call: the copies of
 * A, B and C.
 *
 * **Device form.** A, B and C in GPU memory. Large products are split into blocks (general
 * products for the off-diagonal blocks); no work memory is taken.
 *
 * @{
 */
/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 *
 * \param side  'L': C := alpha A B + beta C; 'R': C := alpha B A + beta C.
 * \param uplo  'U' or 'L': the triangle of A that is stored; the other one is not read.
 * \param m     Rows of B and C, at least 0.
 * \param n     Columns of B and C, at least 0.
 * \param alpha Scalar multiplying the product.
 * \param a     A: m x m for side 'L', n x n for side 'R'.
 * \param lda   Leading dimension of A, at least its order (m or n).
 * \param b     B, m x n.
 * \param ldb   Leading dimension of B, at least m.
 * \param beta  Scalar multiplying C; zero: C need not be set on entry.
 * \param c     C, m x n; overwritten by the result.
 * \param ldc   Leading dimension of C, at least m.
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaChemm(char side, char uplo, int m, int n, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                              vexaFloatComplex beta, vexaFloatComplex* c, int ldc);

/**
 * \brief Host form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaChemm
 */
VEXA_API vexaStatus vexaZhemm(char side, char uplo, int m, int n, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                              vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaChemm
 */
VEXA_API vexaStatus vexaDeviceChemm(char side, char uplo, int m, int n, vexaFloatComplex alpha,
                                    const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                                    vexaFloatComplex beta, vexaFloatComplex* c, int ldc);

/**
 * \brief Device form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaChemm
 */
VEXA_API vexaStatus vexaDeviceZhemm(char side, char uplo, int m, int n, vexaDoubleComplex alpha,
                                    const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                                    vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/** @} */

/**
 * \defgroup vexa_syrk syrk: symmetric rank-k update
 * \ingroup vexa_blas
 * \brief C := alpha A A^T + beta C or alpha A^T A + beta C, in S, D, C and Z.
 *
 * C is n x n symmetric (complex symmetric for C and Z: transposed, not conjugated) and only
 * its uplo triangle is read and written. op(A) is n x k: A for trans 'N', A^T (A k x n) for
 * trans 'T'. With k zero C is only scaled by beta.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - uplo not 'U' or 'L': -1
 * - trans not 'N' or 'T' ('C' is refused, also for S and D): -2
 * - n or k negative: -3, -4
 * - lda below max(1, n) for trans 'N', below max(1, k) otherwise: -7
 * - ldc below max(1, n): -10
 * - n zero: no further check, nothing is done.
 * - A null while k is positive: -6
 * - C null: -9
 *
 * The device form runs the same checks.
 *
 * **Host form.** A and C are copied to the GPU (C whatever beta is), C is copied back.
 * Device memory for the call: the copies of A and C.
 *
 * **Device form.** A and C in GPU memory. Large updates are split into diagonal blocks and
 * general products; no work memory is taken.
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param uplo  'U' or 'L': the triangle of C that is updated.
 * \param trans 'N': C := alpha A A^T + beta C; 'T': C := alpha A^T A + beta C.
 * \param n     Order of C, at least 0.
 * \param k     Columns of A for trans 'N', rows of A otherwise; at least 0.
 * \param alpha Scalar multiplying the product.
 * \param a     A: n x k for trans 'N', k x n otherwise.
 * \param lda   Leading dimension of A: at least max(1, n) for trans 'N', else max(1, k).
 * \param beta  Scalar multiplying C.
 * \param c     C, n x n; its uplo triangle is overwritten by the result.
 * \param ldc   Leading dimension of C, at least max(1, n).
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaSsyrk(char uplo, char trans, int n, int k, float alpha, const float* a, int lda,
                              float beta, float* c, int ldc);

/**
 * \brief Host form, double precision (double).
 * \copydetails vexaSsyrk
 */
VEXA_API vexaStatus vexaDsyrk(char uplo, char trans, int n, int k, double alpha, const double* a, int lda,
                              double beta, double* c, int ldc);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSsyrk
 */
VEXA_API vexaStatus vexaCsyrk(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, vexaFloatComplex beta, vexaFloatComplex* c,
                              int ldc);

/**
 * \brief Host form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaSsyrk
 */
VEXA_API vexaStatus vexaZsyrk(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, vexaDoubleComplex beta, vexaDoubleComplex* c,
                              int ldc);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaSsyrk
 */
VEXA_API vexaStatus vexaDeviceSsyrk(char uplo, char trans, int n, int k, float alpha, const float* a, int lda,
                                    float beta, float* c, int ldc);

/**
 * \brief Device form, double precision (double).
 * \copydetails vexaSsyrk
 */
VEXA_API vexaStatus vexaDeviceDsyrk(char uplo, char trans, int n, int k, double alpha, const double* a, int lda,
                                    double beta, double* c, int ldc);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSsyrk
 */
VEXA_API vexaStatus vexaDeviceCsyrk(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                                    const vexaFloatComplex* a, int lda, vexaFloatComplex beta, vexaFloatComplex* c,
                                    int ldc);

/**
 * \brief Device form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaSsyrk
 */
VEXA_API vexaStatus vexaDeviceZsyrk(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                                    const vexaDoubleComplex* a, int lda, vexaDoubleComplex beta,
                                    vexaDoubleComplex* c, int ldc);

/** @} */

/**
 * \defgroup vexa_herk herk: Hermitian rank-k update
 * \ingroup vexa_blas
 * \brief C := alpha A A^H + beta C or alpha A^H A + beta C with real alpha and beta, in C and Z.
 *
 * C is n x n Hermitian and only its uplo triangle is read and written. op(A) is n x k: A for
 * trans 'N', A^H (A k x n) for trans 'C'. With k zero C is only scaled by beta.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - uplo not 'U' or 'L': -1
 * - trans not 'N' or 'C' ('T' is refused): -2
 * - n or k negative: -3, -4
 * - lda below max(1, n) for trans 'N', below max(1, k) otherwise: -7
 * - ldc below max(1, n): -10
 * - n zero: no further check, nothing is done.
 * - A null while k is positive: -6
 * - C null: -9
 *
 * The device form runs the same checks.
 *
 * **Host form.** A and C are copied to the GPU (C whatever beta is), C is copied back.
 * Device memory for the call: the copies of A and C.
 *
 * **Device form.** A and C in GPU memory. Large updates are split into diagonal blocks and
 * general products; no work memory is taken.
 *
 * @{
 */
/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 *
 * \param uplo  'U' or 'L': the triangle of C that is updated.
 * \param trans 'N': C := alpha A A^H + beta C; 'C': C := alpha A^H A + beta C.
 * \param n     Order of C, at least 0.
 * \param k     Columns of A for trans 'N', rows of A otherwise; at least 0.
 * \param alpha Real scalar multiplying the product.
 * \param a     A: n x k for trans 'N', k x n otherwise.
 * \param lda   Leading dimension of A: at least max(1, n) for trans 'N', else max(1, k).
 * \param beta  Real scalar multiplying C.
 * \param c     C, n x n; its uplo triangle is overwritten by the result.
 * \param ldc   Leading dimension of C, at least max(1, n).
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaCherk(char uplo, char trans, int n, int k, float alpha, const vexaFloatComplex* a, int lda,
                              float beta, vexaFloatComplex* c, int ldc);

/**
 * \brief Host form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaCherk
 */
VEXA_API vexaStatus vexaZherk(char uplo, char trans, int n, int k, double alpha, const vexaDoubleComplex* a,
                              int lda, double beta, vexaDoubleComplex* c, int ldc);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaCherk
 */
VEXA_API vexaStatus vexaDeviceCherk(char uplo, char trans, int n, int k, float alpha, const vexaFloatComplex* a,
                                    int lda, float beta, vexaFloatComplex* c, int ldc);

/**
 * \brief Device form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaCherk
 */
VEXA_API vexaStatus vexaDeviceZherk(char uplo, char trans, int n, int k, double alpha, const vexaDoubleComplex* a,
                                    int lda, double beta, vexaDoubleComplex* c, int ldc);

/** @} */

/**
 * \defgroup vexa_syr2k syr2k: symmetric rank-2k update
 * \ingroup vexa_blas
 * \brief C := alpha A B^T + alpha B A^T + beta C (trans 'N') or alpha A^T B + alpha B^T A + beta C
 * (trans 'T'), in S, D, C and Z.
 *
 * C is n x n and only its uplo triangle is read and written; op(A) and op(B) are n x k (A
 * and B are n x k for trans 'N', k x n for trans 'T'). trans takes 'N' or 'T'. With k zero
 * C is only scaled by beta.
 *
 * For the complex types this is the Hermitian rank-2k update of \ref vexa_her2k "her2k":
 * C := alpha A B^H + conj(alpha) B A^H + Re(beta) C, 'T' meaning the conjugate transpose
 * (A^H B and B^H A); only the real part of beta is used and C is Hermitian.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - uplo not 'U' or 'L': -1
 * - trans not in the routine's letters (above): -2
 * - n or k negative: -3, -4
 * - lda below the rows of A (n for trans 'N', else k): -7
 * - ldb below the rows of B (the same): -9
 * - ldc below n: -12
 * - n zero: no further check, nothing is done.
 * - A or B null while k is positive: -6, -8
 * - C null: -11
 *
 * A leading dimension of 0 is accepted for an operand without rows. The device form runs
 * the same checks.
 *
 * **Host form.** A, B and C are copied to the GPU (C whatever beta is), C is copied back.
 * Device memory for the call: the copies of A, B and C.
 *
 * **Device form.** A, B and C in GPU memory. Large updates are split into diagonal blocks
 * and general products; no work memory is taken.
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param uplo  'U' or 'L': the triangle of C that is updated.
 * \param trans 'N': products A B^T and B A^T; 'T': A^T B and B^T A (conjugate transposes for
 *             the complex types).
 * \param n     Order of C, at least 0.
 * \param k     Columns of A and B for trans 'N', rows otherwise; at least 0.
 * \param alpha Scalar multiplying the products.
 * \param a     A: n x k for trans 'N', k x n otherwise.
 * \param lda   Leading dimension of A: at least n for trans 'N', else at least k.
 * \param b     B, the same shape as A.
 * \param ldb   Leading dimension of B: at least n for trans 'N', else at least k.
 * \param beta  Scalar multiplying C (its real part for the complex types).
 * \param c     C, n x n; its uplo triangle is overwritten by the result.
 * \param ldc   Leading dimension of C, at least n.
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaSsyr2k(char uplo, char trans, int n, int k, float alpha, const float* a, int lda,
                               const float* b, int ldb, float beta, float* c, int ldc);

/**
 * \brief Host form, double precision (double).
 * \copydetails vexaSsyr2k
 */
VEXA_API vexaStatus vexaDsyr2k(char uplo, char trans, int n, int k, double alpha, const double* a, int lda,
                               const double* b, int ldb, double beta, double* c, int ldc);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSsyr2k
 */
VEXA_API vexaStatus vexaCsyr2k(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                               const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                               vexaFloatComplex beta, vexaFloatComplex* c, int ldc);

/**
 * \brief Host form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaSsyr2k
 */
VEXA_API vexaStatus vexaZsyr2k(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                               const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                               vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaSsyr2k
 */
VEXA_API vexaStatus vexaDeviceSsyr2k(char uplo, char trans, int n, int k, float alpha, const float* a, int lda,
                                     const float* b, int ldb, float beta, float* c, int ldc);

/**
 * \brief Device form, double precision (double).
 * \copydetails vexaSsyr2k
 */
VEXA_API vexaStatus vexaDeviceDsyr2k(char uplo, char trans, int n, int k, double alpha, const double* a, int lda,
                                     const double* b, int ldb, double beta, double* c, int ldc);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSsyr2k
 */
VEXA_API vexaStatus vexaDeviceCsyr2k(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                                     const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                                     vexaFloatComplex beta, vexaFloatComplex* c, int ldc);

/**
 * \brief Device form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaSsyr2k
 */
VEXA_API vexaStatus vexaDeviceZsyr2k(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                                     const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                                     vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/** @} */

/**
 * \defgroup vexa_her2k her2k: Hermitian rank-2k update
 * \ingroup vexa_blas
 * \brief C := alpha A B^H + conj(alpha) B A^H + beta C (trans 'N') or
 * alpha A^H B + conj(alpha) B^H A + beta C (trans 'C'), beta real, in C and Z.
 *
 * C is n x n Hermitian and only its uplo triangle is read and written; A and B are n x k for
 * trans 'N', k x n for trans 'C'. trans takes 'N' or 'C'. With k zero C is only scaled by
 * beta.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - uplo not 'U' or 'L': -1
 * - trans not in the routine's letters (above): -2
 * - n or k negative: -3, -4
 * - lda below the rows of A (n for trans 'N', else k): -7
 * - ldb below the rows of B (the same): -9
 * - ldc below n: -12
 * - n zero: no further check, nothing is done.
 * - A or B null while k is positive: -6, -8
 * - C null: -11
 *
 * A leading dimension of 0 is accepted for an operand without rows. The device form runs
 * the same checks.
 *
 * **Host form.** A, B and C are copied to the GPU (C whatever beta is), C is copied back.
 * Device memory for the call: the copies of A, B and C.
 *
 * **Device form.** A, B and C in GPU memory. Large updates are split into diagonal blocks
 * and general products; no work memory is taken.
 *
 * @{
 */
/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 *
 * \param uplo  'U' or 'L': the triangle of C that is updated.
 * \param trans 'N': products A B^H and B A^H; 'C': A^H B and B^H A.
 * \param n     Order of C, at least 0.
 * \param k     Columns of A and B for trans 'N', rows otherwise; at least 0.
 * \param alpha Scalar multiplying the first product (its conjugate the second).
 * \param a     A: n x k for trans 'N', k x n otherwise.
 * \param lda   Leading dimension of A: at least n for trans 'N', else at least k.
 * \param b     B, the same shape as A.
 * \param ldb   Leading dimension of B: at least n for trans 'N', else at least k.
 * \param beta  Real scalar multiplying C.
 * \param c     C, n x n; its uplo triangle is overwritten by the result.
 * \param ldc   Leading dimension of C, at least n.
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaCher2k(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                               const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb, float beta,
                               vexaFloatComplex* c, int ldc);

/**
 * \brief Host form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaCher2k
 */
VEXA_API vexaStatus vexaZher2k(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                               const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                               double beta, vexaDoubleComplex* c, int ldc);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaCher2k
 */
VEXA_API vexaStatus vexaDeviceCher2k(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                                     const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                                     float beta, vexaFloatComplex* c, int ldc);

/**
 * \brief Device form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaCher2k
 */
VEXA_API vexaStatus vexaDeviceZher2k(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                                     const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                                     double beta, vexaDoubleComplex* c, int ldc);

/** @} */

/**
 * \defgroup vexa_trmm trmm: triangular matrix product
 * \ingroup vexa_blas
 * \brief B := alpha op(A) B (side 'L') or B := alpha B op(A) (side 'R'), A triangular, in S, D,
 * C and Z.
 *
 * op(A) is A, A^T or A^H as transa is 'N', 'T' or 'C'; B is m x n.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - side not 'L' or 'R': -1
 * - uplo not 'U' or 'L': -2
 * - transa not 'N', 'T' or 'C': -3
 * - diag not 'U' or 'N': -4
 * - m or n negative: -5, -6
 * - lda below max(1, order of A) (m for side 'L', else n): -9
 * - ldb below max(1, m): -11
 * - m or n zero: no further check, nothing is done.
 * - A or B null: -8, -10
 *
 * The device form runs the same checks.
 *
 * **Host form.** A and B are copied to the GPU, B is copied back; A is never written.
 * Device memory for the call: the copies of A and B.
 *
 * **Device form.** A and B in GPU memory. Large products are split into blocks (general products
 * for the off-diagonal ones); no work memory is taken.
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param side   'L': A on the left of B; 'R': on the right.
 * \param uplo   'U' or 'L': A is upper or lower triangular; the other triangle is not read.
 * \param transa 'N', 'T' or 'C': op(A) = A, A^T or A^H.
 * \param diag   'U': A has a unit diagonal, which is not read; 'N': the diagonal is stored.
 * \param m      Rows of B, at least 0.
 * \param n      Columns of B, at least 0.
 * \param alpha  Scalar multiplying B.
 * \param a      A: m x m for side 'L', n x n for side 'R'.
 * \param lda    Leading dimension of A, at least its order (and at least 1).
 * \param b      B, m x n; overwritten by the result.
 * \param ldb    Leading dimension of B, at least max(1, m).
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaStrmm(char side, char uplo, char transa, char diag, int m, int n, float alpha,
                              const float* a, int lda, float* b, int ldb);

/**
 * \brief Host form, double precision (double).
 * \copydetails vexaStrmm
 */
VEXA_API vexaStatus vexaDtrmm(char side, char uplo, char transa, char diag, int m, int n, double alpha,
                              const double* a, int lda, double* b, int ldb);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaStrmm
 */
VEXA_API vexaStatus vexaCtrmm(char side, char uplo, char transa, char diag, int m, int n, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, vexaFloatComplex* b, int ldb);

/**
 * \brief Host form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaStrmm
 */
VEXA_API vexaStatus vexaZtrmm(char side, char uplo, char transa, char diag, int m, int n, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, vexaDoubleComplex* b, int ldb);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaStrmm
 */
VEXA_API vexaStatus vexaDeviceStrmm(char side, char uplo, char transa, char diag, int m, int n, float alpha,
                                    const float* a, int lda, float* b, int ldb);

/**
 * \brief Device form, double precision (double).
 * \copydetails vexaStrmm
 */
VEXA_API vexaStatus vexaDeviceDtrmm(char side, char uplo, char transa, char diag, int m, int n, double alpha,
                                    const double* a, int lda, double* b, int ldb);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaStrmm
 */
VEXA_API vexaStatus vexaDeviceCtrmm(char side, char uplo, char transa, char diag, int m, int n,
                                    vexaFloatComplex alpha, const vexaFloatComplex* a, int lda,
                                    vexaFloatComplex* b, int ldb);

/**
 * \brief Device form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaStrmm
 */
VEXA_API vexaStatus vexaDeviceZtrmm(char side, char uplo, char transa, char diag, int m, int n,
                                    vexaDoubleComplex alpha, const vexaDoubleComplex* a, int lda,
                                    vexaDoubleComplex* b, int ldb);

/** @} */

/**
 * \defgroup vexa_trsm trsm: triangular solve with several right-hand sides
 * \ingroup vexa_blas
 * \brief Solves op(A) X = alpha B (side 'L') or X op(A) = alpha B (side 'R'); X overwrites B.
 * In S, D, C and Z.
 *
 * op(A) is A, A^T or A^H as transa is 'N', 'T' or 'C'; B and X are m x n. A is not tested
 * for singularity: a zero on its diagonal gives infinities or NaNs, not an error.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - side not 'L' or 'R': -1
 * - uplo not 'U' or 'L': -2
 * - transa not 'N', 'T' or 'C': -3
 * - diag not 'U' or 'N': -4
 * - m or n negative: -5, -6
 * - lda below the order of A (m for side 'L', else n): -9
 * - ldb below m: -11
 * - m or n zero: no further check, nothing is done.
 * - A or B null: -8, -10
 *
 * The device form runs the same checks.
 *
 * **Host form.** A and B are copied to the GPU, B is copied back; A is never written.
 * Device memory for the call: the copies of A and B.
 *
 * **Device form.** A and B in GPU memory. Large solves are split into blocks (general products
 * for the off-diagonal ones); no work memory is taken.
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param side   'L': A on the left of B; 'R': on the right.
 * \param uplo   'U' or 'L': A is upper or lower triangular; the other triangle is not read.
 * \param transa 'N', 'T' or 'C': op(A) = A, A^T or A^H.
 * \param diag   'U': A has a unit diagonal, which is not read; 'N': the diagonal is stored.
 * \param m      Rows of B, at least 0.
 * \param n      Columns of B, at least 0.
 * \param alpha  Scalar multiplying B.
 * \param a      A: m x m for side 'L', n x n for side 'R'.
 * \param lda    Leading dimension of A, at least its order (0 allowed when the order is 0).
 * \param b      B, m x n; overwritten by the result.
 * \param ldb    Leading dimension of B, at least m.
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaStrsm(char side, char uplo, char transa, char diag, int m, int n, float alpha,
                              const float* a, int lda, float* b, int ldb);

/**
 * \brief Host form, double precision (double).
 * \copydetails vexaStrsm
 */
VEXA_API vexaStatus vexaDtrsm(char side, char uplo, char transa, char diag, int m, int n, double alpha,
                              const double* a, int lda, double* b, int ldb);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaStrsm
 */
VEXA_API vexaStatus vexaCtrsm(char side, char uplo, char transa, char diag, int m, int n, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, vexaFloatComplex* b, int ldb);

/**
 * \brief Host form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaStrsm
 */
VEXA_API vexaStatus vexaZtrsm(char side, char uplo, char transa, char diag, int m, int n, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, vexaDoubleComplex* b, int ldb);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaStrsm
 */
VEXA_API vexaStatus vexaDeviceStrsm(char side, char uplo, char transa, char diag, int m, int n, float alpha,
                                    const float* a, int lda, float* b, int ldb);

/**
 * \brief Device form, double precision (double).
 * \copydetails vexaStrsm
 */
VEXA_API vexaStatus vexaDeviceDtrsm(char side, char uplo, char transa, char diag, int m, int n, double alpha,
                                    const double* a, int lda, double* b, int ldb);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaStrsm
 */
VEXA_API vexaStatus vexaDeviceCtrsm(char side, char uplo, char transa, char diag, int m, int n,
                                    vexaFloatComplex alpha, const vexaFloatComplex* a, int lda,
                                    vexaFloatComplex* b, int ldb);

/**
 * \brief Device form, double-precision complex (vexaDoubleComplex).
 * \copydetails vexaStrsm
 */
VEXA_API vexaStatus vexaDeviceZtrsm(char side, char uplo, char transa, char diag, int m, int n,
                                    vexaDoubleComplex alpha, const vexaDoubleComplex* a, int lda,
                                    vexaDoubleComplex* b, int ldb);

/** @} */

/**
 * \defgroup vexa_lapack LAPACK routines
 * \brief LU factorisation and linear solve, QR factorisation, least squares, constrained
 * least squares and singular value decomposition.
 *
 * Each routine exists in host form (`vexa<P><routine>`, arrays in host memory) and device
 * form (`vexaDevice<P><routine>`, arrays in GPU memory), in single precision (S) and
 * single-precision complex (C), with the same arguments in the same order. The argument
 * positions that error info refers to are the positions in that list, counted as LAPACK
 * counts them. Matrices are column-major with a leading dimension; option letters are
 * accepted in either case.
 *
 * The work is hybrid: large steps (products, triangular solves, updates) run on the GPU,
 * small sequential ones (panel factorisations) on the host LAPACK, with copies between the
 * two. Every call is complete when it returns. The host form checks the arguments, copies
 * the arrays the routine reads to the GPU, calls the device form on the copies and copies
 * the arrays the routine writes back, whatever the status: after a data error the caller's
 * arrays hold what the routine left in them. Device work arrays come from the calling
 * thread's buffer pool (see \ref vexa_memory).
 *
 * Statuses common to all of them: #vexaNoError; #vexaNotInitialized before #vexaInitialize
 * (the arguments untouched, the error info unchanged); #vexaArgumentError with minus the
 * position of the first failing check of the routine's page; #vexaDataError as the
 * routine's page says; #vexaInsufficientMemory when device or page-locked memory runs out;
 * #vexaBlasError (error info: the device BLAS status) and #vexaRuntimeError (error info:
 * the runtime's error code, or the negative info of a host LAPACK step) when the GPU or the
 * host LAPACK fails. See \ref vexa_statuses.
 */
/**
 * \defgroup vexa_getrf getrf: LU factorisation
 * \ingroup vexa_lapack
 * \brief A = P L U with partial pivoting of a general m x n matrix, in S and C.
 *
 * L is lower triangular (lower trapezoidal when m > n) with a unit diagonal, U upper
 * triangular (upper trapezoidal when m < n), P a permutation. On return A holds L below the
 * diagonal (its unit diagonal not stored) and U on and above it, as LAPACK's getrf stores
 * them, and ipiv the min(m, n) pivots: row i was interchanged with row ipiv[i - 1]
 * (one-based row numbers, i <= ipiv[i - 1] <= m).
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - m or n negative: -1, -2
 * - lda below max(1, m): -4
 * - m or n zero: no further check, nothing is done.
 * - A null: -3
 * - ipiv null: -5
 *
 * **Data error.** An exactly zero pivot gives #vexaDataError with error info the
 * (one-based) column of the first one; the factorisation is nevertheless completed, A and
 * ipiv hold it, and U is exactly singular.
 *
 * **Host form.** A is copied to the GPU and back, ipiv is copied back (both also after a
 * data error). Device memory for the call: a copy of A with a padded leading dimension and
 * the pivots.
 *
 * **Device form.** A and ipiv in GPU memory (ipiv an int array of min(m, n) elements).
 * Panels of nb columns (64 to 192, by precision and GPU) are factored on the host in a
 * page-locked buffer of nb m elements while the GPU updates the rest; a matrix with
 * min(m, n) <= nb is factored on the host as a whole (in ordinary host memory). Square
 * matrices of order above 512 are factored in transposed form, which takes a device work
 * array of n nb elements besides the page-locked buffer.
 *
 * **Example.** The LU factorisation of a 3 x 3 matrix in host memory:
 * @code{.c}
 * float a[9] = {2, 4, 2, 1, 3, 5, 1, 1, 7};
 * int ipiv[3];
 * vexaStatus status = vexaSgetrf(3, 3, a, 3, ipiv);
 * if (status == vexaDataError) printf("zero pivot in column %d\n", vexaGetErrorInfo());
 * @endcode
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param m    Rows of A, at least 0.
 * \param n    Columns of A, at least 0.
 * \param a    A, m x n; overwritten by L and U.
 * \param lda  Leading dimension of A, at least max(1, m).
 * \param ipiv Out: min(m, n) one-based pivot rows (an int array in the form's memory: host
 *            memory for the host form, GPU memory for the device form).
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaSgetrf(int m, int n, float* a, int lda, int* ipiv);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgetrf
 */
VEXA_API vexaStatus vexaCgetrf(int m, int n, vexaFloatComplex* a, int lda, int* ipiv);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaSgetrf
 */
VEXA_API vexaStatus vexaDeviceSgetrf(int m, int n, float* a, int lda, int* ipiv);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgetrf
 */
VEXA_API vexaStatus vexaDeviceCgetrf(int m, int n, vexaFloatComplex* a, int lda, int* ipiv);

/** @} */

/**
 * \defgroup vexa_gesv gesv: linear system with a general matrix
 * \ingroup vexa_lapack
 * \brief Solves A X = B for an n x n matrix A and nrhs right-hand sides, in S and C.
 *
 * A is factored as by \ref vexa_getrf "getrf" (A = P L U), then X is found by the row
 * interchanges and two triangular solves on the GPU; X overwrites B.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - n negative: -1
 * - nrhs negative: -2
 * - lda below max(1, n): -4
 * - ldb below max(1, n): -7
 * - n zero: no further check, nothing is done.
 * - A null: -3
 * - ipiv null: -5
 * - B null: -6
 *
 * **Data error.** An exactly zero pivot gives #vexaDataError with error info its (one-based)
 * column; A and ipiv hold the complete factorisation and B is unchanged.
 *
 * **Host form.** A and B are copied to the GPU and back, ipiv is copied back. Device memory
 * for the call: copies of A and B with padded leading dimensions and the pivots.
 *
 * **Device form.** A, ipiv (n ints) and B in GPU memory. The factorisation takes what
 * getrf takes (a page-locked panel buffer, and for n above 512 a device work array); the
 * solve takes a small host copy of the pivots.
 *
 * **Example.** A x = b for a 3 x 3 matrix in host memory; x = (1, 1, 1) overwrites b:
 * @code{.c}
 * float a[9] = {4, 1, 0, 1, 4, 1, 0, 1, 4}, b[3] = {5, 6, 5};
 * int ipiv[3];
 * vexaStatus status = vexaSgesv(3, 1, a, 3, ipiv, b, 3);
 * if (status != vexaNoError) printf("sgesv: %s (info %d)\n", vexaGetStatusString(status), vexaGetErrorInfo());
 * @endcode
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param n    Order of A and rows of B, at least 0.
 * \param nrhs Columns of B, at least 0.
 * \param a    A, n x n; overwritten by its factors L and U.
 * \param lda  Leading dimension of A, at least max(1, n).
 * \param ipiv Out: n one-based pivot rows (an int array in the form's memory).
 * \param b    B, n x nrhs; overwritten by X.
 * \param ldb  Leading dimension of B, at least max(1, n).
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaSgesv(int n, int nrhs, float* a, int lda, int* ipiv, float* b, int ldb);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgesv
 */
VEXA_API vexaStatus vexaCgesv(int n, int nrhs, vexaFloatComplex* a, int lda, int* ipiv, vexaFloatComplex* b,
                              int ldb);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaSgesv
 */
VEXA_API vexaStatus vexaDeviceSgesv(int n, int nrhs, float* a, int lda, int* ipiv, float* b, int ldb);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgesv
 */
VEXA_API vexaStatus vexaDeviceCgesv(int n, int nrhs, vexaFloatComplex* a, int lda, int* ipiv, vexaFloatComplex* b,
                                    int ldb);

/** @} */

/**
 * \defgroup vexa_geqrf geqrf: QR factorisation
 * \ingroup vexa_lapack
 * \brief A = Q R of a general m x n matrix, in S and C.
 *
 * Q is a product of min(m, n) elementary reflectors H(i) = I - tau(i) v(i) v(i)^H, R is
 * upper triangular (upper trapezoidal when m < n). On return A holds R on and above the
 * diagonal and the vectors v(i) below it (their unit leading element not stored), and tau
 * their scalar factors, as LAPACK's geqrf stores them.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - m or n negative: -1, -2
 * - lda below max(1, m): -4
 * - m or n zero: no further check, nothing is done.
 * - A null: -3
 * - tau null: -5
 *
 * There is no data error: the factorisation exists for every matrix.
 *
 * **Host form.** A is copied to the GPU and back, tau is copied back. Device memory for
 * the call: a copy of A with a padded leading dimension and tau.
 *
 * **Device form.** A and tau in GPU memory. Panels of nb columns are factored on the host in
 * a page-locked buffer of m nb elements while the GPU applies their block reflectors to the
 * rest; the last columns are factored on the host in ordinary host memory. Work arrays of
 * about (m + n + 2 nb) nb elements come from the calling thread's buffer pool.
 *
 * **Example.** The QR factorisation of a 4 x 3 matrix in host memory:
 * @code{.c}
 * float a[12] = {1, 1, 1, 1, 0, 1, 2, 3, 0, 1, 4, 9}, tau[3];
 * vexaStatus status = vexaSgeqrf(4, 3, a, 4, tau);
 * if (status == vexaNoError) printf("R(1, 1) = %g\n", a[0]);
 * @endcode
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param m   Rows of A, at least 0.
 * \param n   Columns of A, at least 0.
 * \param a   A, m x n; overwritten by R and the reflectors.
 * \param lda Leading dimension of A, at least max(1, m).
 * \param tau Out: min(m, n) scalar factors of the reflectors.
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaSgeqrf(int m, int n, float* a, int lda, float* tau);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgeqrf
 */
VEXA_API vexaStatus vexaCgeqrf(int m, int n, vexaFloatComplex* a, int lda, vexaFloatComplex* tau);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaSgeqrf
 */
VEXA_API vexaStatus vexaDeviceSgeqrf(int m, int n, float* a, int lda, float* tau);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgeqrf
 */
VEXA_API vexaStatus vexaDeviceCgeqrf(int m, int n, vexaFloatComplex* a, int lda, vexaFloatComplex* tau);

/** @} */

/**
 * \defgroup vexa_gels gels: least squares and minimum-norm solutions
 * \ingroup vexa_lapack
 * \brief Solves A X = B (trans 'N') or A^H X = B (trans 'T' or 'C') for a full-rank m x n A,
 * in S and C.
 *
 * Through the QR factorisation of A when m >= n and its LQ factorisation when m < n, which
 * overwrites A. Overdetermined systems get the least-squares solution, underdetermined ones
 * the minimum-norm solution. For the complex types 'T' takes the same path as 'C' (the
 * conjugate transpose). B is max(m, n) x nrhs:
 *
 * - m >= n, trans 'N' (least squares): B holds rows 1 to m on entry; on return rows 1 to
 *   n hold X and rows n + 1 to m components whose squared moduli sum, column by column, to
 *   the squared residual norm.
 * - m >= n, trans 'T' or 'C' (minimum norm): rows 1 to n on entry, X in rows 1 to m on
 *   return.
 * - m < n, trans 'N' (minimum norm): rows 1 to m on entry, X in rows 1 to n on return.
 * - m < n, trans 'T' or 'C' (least squares): rows 1 to n on entry; on return X in rows 1
 *   to m and residual components as above in rows m + 1 to n.
 *
 * When m or n is zero (and nrhs is not), rows 1 to max(m, n) of B are set to zero.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - trans not 'N', 'T' or 'C': -1
 * - m, n or nrhs negative: -2, -3, -4
 * - lda below max(1, m): -6
 * - ldb below max(1, m, n): -8
 * - m, n or nrhs zero: no pointer is checked.
 * - A null: -5
 * - B null: -7
 *
 * **Data error.** Rank is tested only this way: an exactly zero diagonal element of R
 * (m >= n) or L (m < n) gives #vexaDataError with error info its (one-based) position. A
 * then holds the factorisation; B is unchanged where the triangular solve comes first (QR
 * with 'T' or 'C', LQ with 'N') and holds the partly transformed right-hand sides
 * otherwise.
 *
 * **Host form.** A (m x n) and B (max(m, n) x nrhs) are copied to the GPU and back. Device
 * memory for the call: copies of A and B with padded leading dimensions.
 *
 * **Device form.** A and B in GPU memory. Takes what \ref vexa_geqrf "geqrf" (or the LQ
 * factorisation) takes, and the scalar factors of the reflectors and the block reflectors'
 * factors from the calling thread's buffer pool.
 *
 * **Example.** The least-squares line x1 + x2 t through four points (t, y), in host memory; b holds y
 * on entry, x1 and x2 in its first two elements on return:
 * @code{.c}
 * float a[8] = {1, 1, 1, 1, 0, 1, 2, 3}, b[4] = {1, 3, 4, 6};
 * vexaStatus status = vexaSgels('N', 4, 2, 1, a, 4, b, 4);
 * if (status == vexaNoError) printf("y = %g + %g t\n", b[0], b[1]);
 * @endcode
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param trans 'N': solve A X = B; 'T' or 'C': solve A^H X = B (A^T for the real types).
 * \param m     Rows of A, at least 0.
 * \param n     Columns of A, at least 0.
 * \param nrhs  Columns of B and X, at least 0.
 * \param a     A, m x n, of full rank; overwritten by its QR (m >= n) or LQ (m < n)
 *             factorisation.
 * \param lda   Leading dimension of A, at least max(1, m).
 * \param b     B, max(m, n) x nrhs: the right-hand sides on entry, X (and the residual
 *             components) on return, as the table shows.
 * \param ldb   Leading dimension of B, at least max(1, m, n).
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaSgels(char trans, int m, int n, int nrhs, float* a, int lda, float* b, int ldb);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgels
 */
VEXA_API vexaStatus vexaCgels(char trans, int m, int n, int nrhs, vexaFloatComplex* a, int lda, vexaFloatComplex* b,
                              int ldb);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaSgels
 */
VEXA_API vexaStatus vexaDeviceSgels(char trans, int m, int n, int nrhs, float* a, int lda, float* b, int ldb);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgels
 */
VEXA_API vexaStatus vexaDeviceCgels(char trans, int m, int n, int nrhs, vexaFloatComplex* a, int lda,
                                    vexaFloatComplex* b, int ldb);

/** @} */

/**
 * \defgroup vexa_gglse gglse: equality-constrained least squares
 * \ingroup vexa_lapack
 * \brief x minimising the 2-norm of c - A x subject to B x = d, in S and C.
 *
 * A is m x n, B is p x n, c has m and d p elements, x n elements, with p <= n <= m + p. The
 * solution is unique when B has rank p and A stacked over B has rank n. Through the
 * generalized RQ factorisation of (B, A): B Q^H = (0, T12) with T12 p x p upper triangular,
 * and Z^H A Q^H = R, whose leading (n - p) x (n - p) block R11 is upper triangular.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - m or n negative: -1, -2
 * - p negative, above n or below n - m: -3
 * - lda below max(1, m): -5
 * - ldb below max(1, p): -7
 * - n zero: no further check, nothing is done.
 * - A null: -4
 * - B null while p is positive: -6
 * - c null: -8
 * - d null while p is positive: -9
 * - x null: -10
 *
 * **Data errors.** #vexaDataError with error info 1: T12 is exactly singular (B has rank
 * below p); with error info 2: R11 is exactly singular (A over B has rank below n). A, B, c,
 * d and x then hold intermediate values.
 *
 * **Host form.** A, B, c and d are copied to the GPU and back (B and d only when p is
 * positive), x is copied back. Device memory for the call: copies of A and B with padded
 * leading dimensions and of the three vectors.
 *
 * **Device form.** All arrays in GPU memory, vectors with unit stride. The scalar factors
 * of both factorisations and the block reflectors' factors come from the calling thread's
 * buffer pool.
 *
 * **Example.** x closest to c in the 2-norm (A = I, 3 x 3) subject to x1 + x2 + x3 = 1, in host memory:
 * @code{.c}
 * float a[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, b[3] = {1, 1, 1}, c[3] = {1, 2, 3}, d[1] = {1}, x[3];
 * vexaStatus status = vexaSgglse(3, 3, 1, a, 3, b, 1, c, d, x);
 * if (status == vexaNoError) printf("x = (%g, %g, %g)\n", x[0], x[1], x[2]);
 * @endcode
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param m   Rows of A, at least 0.
 * \param n   Columns of A and B, at least 0.
 * \param p   Rows of B: 0 <= p <= n <= m + p.
 * \param a   A, m x n; overwritten: R on and above the diagonal, the reflectors of Z below.
 * \param lda Leading dimension of A, at least max(1, m).
 * \param b   B, p x n; overwritten: T12 in the upper triangle of its last p columns, the
 *           reflectors of Q in the rest.
 * \param ldb Leading dimension of B, at least max(1, p).
 * \param c   c, m elements; overwritten: elements n - p + 1 to m hold the residual
 *           components, whose squared moduli sum to the residual sum of squares.
 * \param d   d, p elements; destroyed.
 * \param x   Out: the solution, n elements.
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaSgglse(int m, int n, int p, float* a, int lda, float* b, int ldb, float* c, float* d,
                               float* x);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgglse
 */
VEXA_API vexaStatus vexaCgglse(int m, int n, int p, vexaFloatComplex* a, int lda, vexaFloatComplex* b, int ldb,
                               vexaFloatComplex* c, vexaFloatComplex* d, vexaFloatComplex* x);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaSgglse
 */
VEXA_API vexaStatus vexaDeviceSgglse(int m, int n, int p, float* a, int lda, float* b, int ldb, float* c, float* d,
                                     float* x);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgglse
 */
VEXA_API vexaStatus vexaDeviceCgglse(int m, int n, int p, vexaFloatComplex* a, int lda, vexaFloatComplex* b,
                                     int ldb, vexaFloatComplex* c, vexaFloatComplex* d, vexaFloatComplex* x);

/** @} */

/**
 * \defgroup vexa_gesvd gesvd: singular value decomposition
 * \ingroup vexa_lapack
 * \brief A = U diag(s) V^H of a general m x n matrix, in S and C.
 *
 * s receives the min(m, n) singular values, non-negative and in decreasing order; U
 * (m x m) and V^H (n x n) are unitary (orthogonal for the real types) and their leading
 * min(m, n) columns (rows of V^H) are the left and right singular vectors. jobu says what
 * is computed of U:
 *
 * - 'A': all m columns into u (ldu >= m);
 * - 'S': the first min(m, n) columns into u (ldu >= m);
 * - 'O': the first min(m, n) columns over the columns of A, u not referenced;
 * - 'N': none, u not referenced;
 *
 * and jobvt likewise of the rows of V^H: 'A' all n rows into vt (ldvt >= n), 'S' the first
 * min(m, n) rows into vt (ldvt >= min(m, n)), 'O' over the rows of A, 'N' none. jobu and
 * jobvt are not both 'O'. Where neither is 'O', A is destroyed.
 *
 * Argument checks, in this order, with the error info a failure gives:
 * - jobu not 'A', 'S', 'O' or 'N': -1
 * - jobvt not 'A', 'S', 'O' or 'N', or both 'O': -2
 * - m or n negative: -3, -4
 * - lda below max(1, m): -6
 * - ldu below 1, or below m for jobu 'A' or 'S': -9
 * - ldvt below 1, or below n for jobvt 'A', or below min(m, n) for jobvt 'S': -11
 * - m or n zero: no further check, nothing is done.
 * - A null: -5
 * - s null: -7
 * - u null for jobu 'A' or 'S': -8
 * - vt null for jobvt 'A' or 'S': -10
 *
 * **Data error.** When the bidiagonal QR iteration does not converge, #vexaDataError with
 * error info the number of off-diagonal elements of the intermediate bidiagonal form that
 * did not converge to zero; s, u, vt and A then hold intermediate values.
 *
 * **Host form.** A is copied to the GPU and back; s is copied back, and so are u and vt
 * where jobu and jobvt ask for them ('A' or 'S'; they are not staged otherwise). Device
 * memory for the call: copies of A, u and vt with padded leading dimensions, and s.
 *
 * **Device form.** All arrays in GPU memory; s is a real array (float for both S and C).
 * The matrix is reduced to bidiagonal form (first to triangular form by QR or LQ when it is
 * much taller than wide or wider than tall) on the GPU with host panels; the bidiagonal QR
 * iteration runs on the host and applies its rotations to the singular vectors on the GPU;
 * the vectors are formed and multiplied on the GPU. Work
 * arrays (up to two of about m n or n n elements, and vectors of min(m, n) elements) come
 * from the calling thread's buffer pool.
 *
 * **Example.** The singular values and the leading singular vectors (jobu and jobvt 'S') of a 4 x 3
 * matrix in host memory:
 * @code{.c}
 * float a[12] = {1, 1, 1, 1, 0, 1, 2, 3, 0, 1, 4, 9}, s[3], u[12], vt[9];
 * vexaStatus status = vexaSgesvd('S', 'S', 4, 3, a, 4, s, u, 4, vt, 3);
 * if (status == vexaNoError) printf("largest singular value %g\n", s[0]);
 * @endcode
 *
 * @{
 */
/**
 * \brief Host form, single precision (float).
 *
 * \param jobu  'A', 'S', 'O' or 'N': what is computed of U (table above).
 * \param jobvt 'A', 'S', 'O' or 'N': what is computed of V^H (table above).
 * \param m     Rows of A, at least 0.
 * \param n     Columns of A, at least 0.
 * \param a     A, m x n; overwritten by U or V^H for jobu or jobvt 'O', destroyed otherwise.
 * \param lda   Leading dimension of A, at least max(1, m).
 * \param s     Out: the min(m, n) singular values, decreasing (real, float).
 * \param u     Out for jobu 'A' (m x m) or 'S' (m x min(m, n)); not referenced otherwise.
 * \param ldu   Leading dimension of u, at least 1; at least m for jobu 'A' or 'S'.
 * \param vt    Out for jobvt 'A' (n x n) or 'S' (min(m, n) x n); not referenced otherwise.
 * \param ldvt  Leading dimension of vt, at least 1; at least n for jobvt 'A', min(m, n)
 *             for 'S'.
 * \return The status: see the checks and errors above, and \ref vexa_statuses.
 */
VEXA_API vexaStatus vexaSgesvd(char jobu, char jobvt, int m, int n, float* a, int lda, float* s, float* u, int ldu,
                               float* vt, int ldvt);

/**
 * \brief Host form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgesvd
 */
VEXA_API vexaStatus vexaCgesvd(char jobu, char jobvt, int m, int n, vexaFloatComplex* a, int lda, float* s,
                               vexaFloatComplex* u, int ldu, vexaFloatComplex* vt, int ldvt);

/**
 * \brief Device form, single precision (float).
 * \copydetails vexaSgesvd
 */
VEXA_API vexaStatus vexaDeviceSgesvd(char jobu, char jobvt, int m, int n, float* a, int lda, float* s, float* u,
                                     int ldu, float* vt, int ldvt);

/**
 * \brief Device form, single-precision complex (vexaFloatComplex).
 * \copydetails vexaSgesvd
 */
VEXA_API vexaStatus vexaDeviceCgesvd(char jobu, char jobvt, int m, int n, vexaFloatComplex* a, int lda, float* s,
                                     vexaFloatComplex* u, int ldu, vexaFloatComplex* vt, int ldvt);

/** @} */

#ifdef __cplusplus
}
#endif

#endif
