/* libvexa: dense linear algebra on the GPU through a C interface. */
#ifndef VEXA_H
#define VEXA_H

#ifdef __cplusplus
extern "C" {
#endif

#define VEXA_API __attribute__((visibility("default")))

/* Status of a call. A 32-bit int; C++ gets the underlying type fixed so that any int
   converts to it. */
#ifdef __cplusplus
typedef enum vexaStatus : int {
#else
typedef enum vexaStatus {
#endif
    vexaNoError = 0,
    vexaNotInitialized = 1,
    vexaNoHardware = 2,
    vexaUnsupportedRuntime = 3,
    vexaComputeCapabilityTooLow = 4,
    vexaInsufficientMemory = 5,
    vexaFeatureNotImplemented = 6,
    vexaArgumentError = 7,
    vexaDataError = 8,
    vexaBlasError = 9,
    vexaRuntimeError = 10
} vexaStatus;

/* ---- Complex numbers --------------------------------------------------------------- */

/* A complex number at the C interface: real part first, then imaginary part. Complex
   scalars pass by value, complex arrays as pointers to interleaved pairs. */
typedef struct vexaFloatComplex {
    float re;
    float im;
} vexaFloatComplex;
typedef struct vexaDoubleComplex {
    double re;
    double im;
} vexaDoubleComplex;

/* ---- Management ------------------------------------------------------------------ */

/* Starts the library for the calling thread (registers it); the first successful call
   chooses the GPU and starts the device BLAS. */
VEXA_API vexaStatus vexaInitialize(void);
/* Ends the calling thread's use; the last registered thread shuts the library down. */
VEXA_API void vexaShutdown(void);
/* Releases the calling thread's pooled device buffers. */
VEXA_API void vexaFreeBuffers(void);

/* Makes `device` (0 to count - 1) the current GPU. */
VEXA_API vexaStatus vexaSelectDevice(int device);
/* Number of supported GPUs. */
VEXA_API vexaStatus vexaGetDeviceCount(int* count);
/* "name (memory)" of a GPU, cut to size - 1 characters and zero-terminated. */
VEXA_API vexaStatus vexaGetDeviceInfo(int device, char* buffer, int size);
/* The GPU the library works on (needs vexaInitialize). */
VEXA_API vexaStatus vexaGetExecutingDevice(int* device);

/* The status of the last status-storing call, and the error info that goes with it. */
VEXA_API vexaStatus vexaGetLastStatus(void);
VEXA_API int vexaGetErrorInfo(void);

/* The message of a status ("Invalid vexaStatus" outside 0 to 10). */
VEXA_API const char* vexaGetStatusString(vexaStatus status);
/* A detailed message for a status and its error info, cut to size - 1 characters and
   zero-terminated. */
VEXA_API vexaStatus vexaGetErrorInfoString(vexaStatus status, int info, char* buffer, int size);

/* ---- BLAS --------------------------------------------------------------------------- */
/* Each routine in two forms with the same arguments: vexa<P><routine> takes host arrays,
   which it copies to the GPU and back; vexaDevice<P><routine> takes GPU arrays. Matrices are
   column-major with a leading dimension; option letters are accepted in either case. */

/* gemm: C := alpha op(A) op(B) + beta C, op(X) = X, X^T or X^H ('N', 'T', 'C'); C is m x n. */
VEXA_API vexaStatus vexaSgemm(char transa, char transb, int m, int n, int k, float alpha, const float* a, int lda,
                              const float* b, int ldb, float beta, float* c, int ldc);
VEXA_API vexaStatus vexaDgemm(char transa, char transb, int m, int n, int k, double alpha, const double* a,
                              int lda, const double* b, int ldb, double beta, double* c, int ldc);
VEXA_API vexaStatus vexaCgemm(char transa, char transb, int m, int n, int k, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                              vexaFloatComplex beta, vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaZgemm(char transa, char transb, int m, int n, int k, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                              vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceSgemm(char transa, char transb, int m, int n, int k, float alpha, const float* a,
                                    int lda, const float* b, int ldb, float beta, float* c, int ldc);
VEXA_API vexaStatus vexaDeviceDgemm(char transa, char transb, int m, int n, int k, double alpha, const double* a,
                                    int lda, const double* b, int ldb, double beta, double* c, int ldc);
VEXA_API vexaStatus vexaDeviceCgemm(char transa, char transb, int m, int n, int k, vexaFloatComplex alpha,
                                    const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                                    vexaFloatComplex beta, vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceZgemm(char transa, char transb, int m, int n, int k, vexaDoubleComplex alpha,
                                    const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                                    vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/* gemv: y := alpha op(A) x + beta y, op(A) = A, A^T or A^H; A is m x n. */
VEXA_API vexaStatus vexaSgemv(char trans, int m, int n, float alpha, const float* a, int lda, const float* x,
                              int incx, float beta, float* y, int incy);
VEXA_API vexaStatus vexaDgemv(char trans, int m, int n, double alpha, const double* a, int lda, const double* x,
                              int incx, double beta, double* y, int incy);
VEXA_API vexaStatus vexaCgemv(char trans, int m, int n, vexaFloatComplex alpha, const vexaFloatComplex* a, int lda,
                              const vexaFloatComplex* x, int incx, vexaFloatComplex beta, vexaFloatComplex* y,
                              int incy);
VEXA_API vexaStatus vexaZgemv(char trans, int m, int n, vexaDoubleComplex alpha, const vexaDoubleComplex* a,
                              int lda, const vexaDoubleComplex* x, int incx, vexaDoubleComplex beta,
                              vexaDoubleComplex* y, int incy);
VEXA_API vexaStatus vexaDeviceSgemv(char trans, int m, int n, float alpha, const float* a, int lda, const float* x,
                                    int incx, float beta, float* y, int incy);
VEXA_API vexaStatus vexaDeviceDgemv(char trans, int m, int n, double alpha, const double* a, int lda,
                                    const double* x, int incx, double beta, double* y, int incy);
VEXA_API vexaStatus vexaDeviceCgemv(char trans, int m, int n, vexaFloatComplex alpha, const vexaFloatComplex* a,
                                    int lda, const vexaFloatComplex* x, int incx, vexaFloatComplex beta,
                                    vexaFloatComplex* y, int incy);
VEXA_API vexaStatus vexaDeviceZgemv(char trans, int m, int n, vexaDoubleComplex alpha, const vexaDoubleComplex* a,
                                    int lda, const vexaDoubleComplex* x, int incx, vexaDoubleComplex beta,
                                    vexaDoubleComplex* y, int incy);

/* symm: C := alpha A B + beta C (side 'L') or alpha B A + beta C (side 'R'), A symmetric with its
   uplo triangle stored; for C and Z, A is Hermitian (the same product as hemm). */
VEXA_API vexaStatus vexaSsymm(char side, char uplo, int m, int n, float alpha, const float* a, int lda,
                              const float* b, int ldb, float beta, float* c, int ldc);
VEXA_API vexaStatus vexaDsymm(char side, char uplo, int m, int n, double alpha, const double* a, int lda,
                              const double* b, int ldb, double beta, double* c, int ldc);
VEXA_API vexaStatus vexaCsymm(char side, char uplo, int m, int n, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                              vexaFloatComplex beta, vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaZsymm(char side, char uplo, int m, int n, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                              vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceSsymm(char side, char uplo, int m, int n, float alpha, const float* a, int lda,
                                    const float* b, int ldb, float beta, float* c, int ldc);
VEXA_API vexaStatus vexaDeviceDsymm(char side, char uplo, int m, int n, double alpha, const double* a, int lda,
                                    const double* b, int ldb, double beta, double* c, int ldc);
VEXA_API vexaStatus vexaDeviceCsymm(char side, char uplo, int m, int n, vexaFloatComplex alpha,
                                    const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                                    vexaFloatComplex beta, vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceZsymm(char side, char uplo, int m, int n, vexaDoubleComplex alpha,
                                    const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                                    vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/* hemm: As symm with a Hermitian A. */
VEXA_API vexaStatus vexaChemm(char side, char uplo, int m, int n, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                              vexaFloatComplex beta, vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaZhemm(char side, char uplo, int m, int n, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                              vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceChemm(char side, char uplo, int m, int n, vexaFloatComplex alpha,
                                    const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                                    vexaFloatComplex beta, vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceZhemm(char side, char uplo, int m, int n, vexaDoubleComplex alpha,
                                    const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                                    vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/* syrk: C := alpha A A^T + beta C (trans 'N') or alpha A^T A + beta C; C is n x n symmetric, only its
   uplo triangle is referenced (complex symmetric for C and Z). */
VEXA_API vexaStatus vexaSsyrk(char uplo, char trans, int n, int k, float alpha, const float* a, int lda,
                              float beta, float* c, int ldc);
VEXA_API vexaStatus vexaDsyrk(char uplo, char trans, int n, int k, double alpha, const double* a, int lda,
                              double beta, double* c, int ldc);
VEXA_API vexaStatus vexaCsyrk(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, vexaFloatComplex beta, vexaFloatComplex* c,
                              int ldc);
VEXA_API vexaStatus vexaZsyrk(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, vexaDoubleComplex beta, vexaDoubleComplex* c,
                              int ldc);
VEXA_API vexaStatus vexaDeviceSsyrk(char uplo, char trans, int n, int k, float alpha, const float* a, int lda,
                                    float beta, float* c, int ldc);
VEXA_API vexaStatus vexaDeviceDsyrk(char uplo, char trans, int n, int k, double alpha, const double* a, int lda,
                                    double beta, double* c, int ldc);
VEXA_API vexaStatus vexaDeviceCsyrk(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                                    const vexaFloatComplex* a, int lda, vexaFloatComplex beta, vexaFloatComplex* c,
                                    int ldc);
VEXA_API vexaStatus vexaDeviceZsyrk(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                                    const vexaDoubleComplex* a, int lda, vexaDoubleComplex beta,
                                    vexaDoubleComplex* c, int ldc);

/* herk: C := alpha A A^H + beta C (trans 'N') or alpha A^H A + beta C, alpha and beta real; C Hermitian. */
VEXA_API vexaStatus vexaCherk(char uplo, char trans, int n, int k, float alpha, const vexaFloatComplex* a, int lda,
                              float beta, vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaZherk(char uplo, char trans, int n, int k, double alpha, const vexaDoubleComplex* a,
                              int lda, double beta, vexaDoubleComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceCherk(char uplo, char trans, int n, int k, float alpha, const vexaFloatComplex* a,
                                    int lda, float beta, vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceZherk(char uplo, char trans, int n, int k, double alpha, const vexaDoubleComplex* a,
                                    int lda, double beta, vexaDoubleComplex* c, int ldc);

/* syr2k: C := alpha A B^T + alpha B A^T + beta C (trans 'N'), or with A^T B and B^T A; for C and Z this
   is the Hermitian rank-2k update of her2k ('T' means the conjugate transpose, only the real part
   of beta is used). */
VEXA_API vexaStatus vexaSsyr2k(char uplo, char trans, int n, int k, float alpha, const float* a, int lda,
                               const float* b, int ldb, float beta, float* c, int ldc);
VEXA_API vexaStatus vexaDsyr2k(char uplo, char trans, int n, int k, double alpha, const double* a, int lda,
                               const double* b, int ldb, double beta, double* c, int ldc);
VEXA_API vexaStatus vexaCsyr2k(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                               const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                               vexaFloatComplex beta, vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaZsyr2k(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                               const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                               vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceSsyr2k(char uplo, char trans, int n, int k, float alpha, const float* a, int lda,
                                     const float* b, int ldb, float beta, float* c, int ldc);
VEXA_API vexaStatus vexaDeviceDsyr2k(char uplo, char trans, int n, int k, double alpha, const double* a, int lda,
                                     const double* b, int ldb, double beta, double* c, int ldc);
VEXA_API vexaStatus vexaDeviceCsyr2k(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                                     const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                                     vexaFloatComplex beta, vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceZsyr2k(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                                     const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                                     vexaDoubleComplex beta, vexaDoubleComplex* c, int ldc);

/* her2k: C := alpha A B^H + conj(alpha) B A^H + beta C (trans 'N'), or with A^H B and B^H A; beta real. */
VEXA_API vexaStatus vexaCher2k(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                               const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb, float beta,
                               vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaZher2k(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                               const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                               double beta, vexaDoubleComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceCher2k(char uplo, char trans, int n, int k, vexaFloatComplex alpha,
                                     const vexaFloatComplex* a, int lda, const vexaFloatComplex* b, int ldb,
                                     float beta, vexaFloatComplex* c, int ldc);
VEXA_API vexaStatus vexaDeviceZher2k(char uplo, char trans, int n, int k, vexaDoubleComplex alpha,
                                     const vexaDoubleComplex* a, int lda, const vexaDoubleComplex* b, int ldb,
                                     double beta, vexaDoubleComplex* c, int ldc);

/* trmm: B := alpha op(A) B (side 'L') or alpha B op(A) (side 'R'), A triangular (uplo, diag 'N'/'U'). */
VEXA_API vexaStatus vexaStrmm(char side, char uplo, char transa, char diag, int m, int n, float alpha,
                              const float* a, int lda, float* b, int ldb);
VEXA_API vexaStatus vexaDtrmm(char side, char uplo, char transa, char diag, int m, int n, double alpha,
                              const double* a, int lda, double* b, int ldb);
VEXA_API vexaStatus vexaCtrmm(char side, char uplo, char transa, char diag, int m, int n, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, vexaFloatComplex* b, int ldb);
VEXA_API vexaStatus vexaZtrmm(char side, char uplo, char transa, char diag, int m, int n, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, vexaDoubleComplex* b, int ldb);
VEXA_API vexaStatus vexaDeviceStrmm(char side, char uplo, char transa, char diag, int m, int n, float alpha,
                                    const float* a, int lda, float* b, int ldb);
VEXA_API vexaStatus vexaDeviceDtrmm(char side, char uplo, char transa, char diag, int m, int n, double alpha,
                                    const double* a, int lda, double* b, int ldb);
VEXA_API vexaStatus vexaDeviceCtrmm(char side, char uplo, char transa, char diag, int m, int n,
                                    vexaFloatComplex alpha, const vexaFloatComplex* a, int lda,
                                    vexaFloatComplex* b, int ldb);
VEXA_API vexaStatus vexaDeviceZtrmm(char side, char uplo, char transa, char diag, int m, int n,
                                    vexaDoubleComplex alpha, const vexaDoubleComplex* a, int lda,
                                    vexaDoubleComplex* b, int ldb);

/* trsm: Solves op(A) X = alpha B (side 'L') or X op(A) = alpha B (side 'R'); X overwrites B. */
VEXA_API vexaStatus vexaStrsm(char side, char uplo, char transa, char diag, int m, int n, float alpha,
                              const float* a, int lda, float* b, int ldb);
VEXA_API vexaStatus vexaDtrsm(char side, char uplo, char transa, char diag, int m, int n, double alpha,
                              const double* a, int lda, double* b, int ldb);
VEXA_API vexaStatus vexaCtrsm(char side, char uplo, char transa, char diag, int m, int n, vexaFloatComplex alpha,
                              const vexaFloatComplex* a, int lda, vexaFloatComplex* b, int ldb);
VEXA_API vexaStatus vexaZtrsm(char side, char uplo, char transa, char diag, int m, int n, vexaDoubleComplex alpha,
                              const vexaDoubleComplex* a, int lda, vexaDoubleComplex* b, int ldb);
VEXA_API vexaStatus vexaDeviceStrsm(char side, char uplo, char transa, char diag, int m, int n, float alpha,
                                    const float* a, int lda, float* b, int ldb);
VEXA_API vexaStatus vexaDeviceDtrsm(char side, char uplo, char transa, char diag, int m, int n, double alpha,
                                    const double* a, int lda, double* b, int ldb);
VEXA_API vexaStatus vexaDeviceCtrsm(char side, char uplo, char transa, char diag, int m, int n,
                                    vexaFloatComplex alpha, const vexaFloatComplex* a, int lda,
                                    vexaFloatComplex* b, int ldb);
VEXA_API vexaStatus vexaDeviceZtrsm(char side, char uplo, char transa, char diag, int m, int n,
                                    vexaDoubleComplex alpha, const vexaDoubleComplex* a, int lda,
                                    vexaDoubleComplex* b, int ldb);

/* ---- Linear solvers ---------------------------------------------------------------- */

/* getrf: LU factorisation with partial pivoting A = P L U of the m x n matrix A; L (unit,
   not stored) below the diagonal and U on and above it overwrite A, ipiv receives
   min(m, n) one-based pivot rows. An exactly zero pivot gives status 8 with its column
   as error info, A and ipiv holding the complete factorisation. */
VEXA_API vexaStatus vexaSgetrf(int m, int n, float* a, int lda, int* ipiv);
VEXA_API vexaStatus vexaCgetrf(int m, int n, vexaFloatComplex* a, int lda, int* ipiv);
VEXA_API vexaStatus vexaDeviceSgetrf(int m, int n, float* a, int lda, int* ipiv);
VEXA_API vexaStatus vexaDeviceCgetrf(int m, int n, vexaFloatComplex* a, int lda, int* ipiv);

/* gesv: solves A X = B for the n x n matrix A and nrhs right-hand sides: A is factored as
   by getrf, X overwrites B. A zero pivot gives status 8 with B unchanged. */
VEXA_API vexaStatus vexaSgesv(int n, int nrhs, float* a, int lda, int* ipiv, float* b, int ldb);
VEXA_API vexaStatus vexaCgesv(int n, int nrhs, vexaFloatComplex* a, int lda, int* ipiv, vexaFloatComplex* b,
                              int ldb);
VEXA_API vexaStatus vexaDeviceSgesv(int n, int nrhs, float* a, int lda, int* ipiv, float* b, int ldb);
VEXA_API vexaStatus vexaDeviceCgesv(int n, int nrhs, vexaFloatComplex* a, int lda, int* ipiv, vexaFloatComplex* b,
                                    int ldb);

/* ---- Orthogonal factorisations ------------------------------------------------------- */

/* geqrf: QR factorisation A = Q R of the m x n matrix A: R overwrites A on and above the
   diagonal, the Householder vectors of Q (unit leading element not stored) below it, and
   tau receives their min(m, n) scalar factors. */
VEXA_API vexaStatus vexaSgeqrf(int m, int n, float* a, int lda, float* tau);
VEXA_API vexaStatus vexaCgeqrf(int m, int n, vexaFloatComplex* a, int lda, vexaFloatComplex* tau);
VEXA_API vexaStatus vexaDeviceSgeqrf(int m, int n, float* a, int lda, float* tau);
VEXA_API vexaStatus vexaDeviceCgeqrf(int m, int n, vexaFloatComplex* a, int lda, vexaFloatComplex* tau);

/* gels: least-squares (overdetermined) or minimum-norm (underdetermined) solution of
   A X = B (trans 'N') or A^H X = B (trans 'T' or 'C') for the full-rank m x n matrix A,
   through its QR (m >= n) or LQ (m < n) factorisation, which overwrites A. B is
   max(m, n) x nrhs (ldb >= max(1, m, n)) and receives X in its first n (trans 'N') or
   m rows; below X, when the system is overdetermined, the components whose squares sum
   to the squared residual norm. An exactly zero diagonal element of the triangular
   factor is status 8 with its position as error info. */
VEXA_API vexaStatus vexaSgels(char trans, int m, int n, int nrhs, float* a, int lda, float* b, int ldb);
VEXA_API vexaStatus vexaCgels(char trans, int m, int n, int nrhs, vexaFloatComplex* a, int lda, vexaFloatComplex* b,
                              int ldb);
VEXA_API vexaStatus vexaDeviceSgels(char trans, int m, int n, int nrhs, float* a, int lda, float* b, int ldb);
VEXA_API vexaStatus vexaDeviceCgels(char trans, int m, int n, int nrhs, vexaFloatComplex* a, int lda,
                                    vexaFloatComplex* b, int ldb);

/* gglse: x (n elements) minimising the 2-norm of c - A x subject to B x = d, for the
   m x n matrix A and the p x n matrix B, p <= n <= m + p. A and B receive their
   generalized RQ factors, c (m elements) receives the transformed right-hand side whose
   elements n - p + 1 to m hold the residual components, d (p elements) is destroyed.
   Status 8 with error info 1: B has rank below p; with 2: A stacked over B has rank
   below n. */
VEXA_API vexaStatus vexaSgglse(int m, int n, int p, float* a, int lda, float* b, int ldb, float* c, float* d,
                               float* x);
VEXA_API vexaStatus vexaCgglse(int m, int n, int p, vexaFloatComplex* a, int lda, vexaFloatComplex* b, int ldb,
                               vexaFloatComplex* c, vexaFloatComplex* d, vexaFloatComplex* x);
VEXA_API vexaStatus vexaDeviceSgglse(int m, int n, int p, float* a, int lda, float* b, int ldb, float* c, float* d,
                                     float* x);
VEXA_API vexaStatus vexaDeviceCgglse(int m, int n, int p, vexaFloatComplex* a, int lda, vexaFloatComplex* b,
                                     int ldb, vexaFloatComplex* c, vexaFloatComplex* d, vexaFloatComplex* x);

/* ---- Singular value decomposition ---------------------------------------------------- */

/* gesvd: A = U diag(s) V^H for the m x n matrix A. s receives the min(m, n) singular
   values, non-negative and decreasing. jobu: 'A' all m columns of U into u, 'S' the first
   min(m, n), 'O' the first min(m, n) over the columns of A, 'N' none (u not referenced);
   jobvt likewise for the rows of V^H in vt ('O': over the rows of A); not both 'O'.
   Otherwise A is destroyed. A bidiagonal QR iteration that does not converge gives
   status 8 with info the number of off-diagonal elements left. */
VEXA_API vexaStatus vexaSgesvd(char jobu, char jobvt, int m, int n, float* a, int lda, float* s, float* u, int ldu,
                               float* vt, int ldvt);
VEXA_API vexaStatus vexaCgesvd(char jobu, char jobvt, int m, int n, vexaFloatComplex* a, int lda, float* s,
                               vexaFloatComplex* u, int ldu, vexaFloatComplex* vt, int ldvt);
VEXA_API vexaStatus vexaDeviceSgesvd(char jobu, char jobvt, int m, int n, float* a, int lda, float* s, float* u,
                                     int ldu, float* vt, int ldvt);
VEXA_API vexaStatus vexaDeviceCgesvd(char jobu, char jobvt, int m, int n, vexaFloatComplex* a, int lda, float* s,
                                     vexaFloatComplex* u, int ldu, vexaFloatComplex* vt, int ldvt);

#ifdef __cplusplus
}
#endif

#endif
