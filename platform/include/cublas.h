// Simulated GPU BLAS: the legacy interface of the 3.x BLAS library, served on the CPU by
// the host BLAS. Routines return nothing; a failure leaves a status pending for the
// calling host thread, which cublasGetError returns and clears. Work is queued on the
// calling thread's kernel stream (cublasSetKernelStream; the default stream at first).
//
// Conventions of every routine:
//  - option letters in either case; for the real types 'C' means 'T';
//  - scalars by value; with beta = 0 the output (C or y) is written, never read;
//  - an empty operation returns before leading dimensions or pointers are looked at
//    (level 1: n <= 0, and for scal also incx <= 0, is empty, as in the reference BLAS);
//  - a bad argument (tested as the reference BLAS tests it) records
//    CUBLAS_STATUS_INVALID_VALUE and does no work;
//  - a call before cublasInit records CUBLAS_STATUS_NOT_INITIALIZED;
//  - a D or Z call on a device below compute capability 1.3 records
//    CUBLAS_STATUS_ARCH_MISMATCH;
//  - every array must lie inside one live device allocation over the exact extent the
//    call touches; otherwise CUBLAS_STATUS_MAPPING_ERROR is recorded and nothing runs;
//  - work the runtime refuses (after a fault of the device, or in a child forked after
//    the device was in use) records CUBLAS_STATUS_EXECUTION_FAILED, as after a failed
//    launch, and leaves the runtime's error pending; in such a child cublasInit,
//    cublasShutdown and cublasSetKernelStream return CUBLAS_STATUS_NOT_INITIALIZED (the
//    runtime's error left pending too), and no call takes a lock.
// Only the first failure is kept: a status already pending is not overwritten.
#ifndef GPUSIM_CUBLAS_H
#define GPUSIM_CUBLAS_H

#include "cuda_runtime.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned int cublasStatus;

#define CUBLAS_STATUS_SUCCESS 0x00000000U
#define CUBLAS_STATUS_NOT_INITIALIZED 0x00000001U
#define CUBLAS_STATUS_ALLOC_FAILED 0x00000003U
#define CUBLAS_STATUS_INVALID_VALUE 0x00000007U
#define CUBLAS_STATUS_ARCH_MISMATCH 0x00000008U
#define CUBLAS_STATUS_MAPPING_ERROR 0x0000000BU
#define CUBLAS_STATUS_EXECUTION_FAILED 0x0000000DU
#define CUBLAS_STATUS_INTERNAL_ERROR 0x0000000EU

typedef float2 cuComplex;
typedef double2 cuDoubleComplex;

static inline cuComplex make_cuComplex(float r, float i) {
    cuComplex z;
    z.x = r;
    z.y = i;
    return z;
}
static inline cuDoubleComplex make_cuDoubleComplex(double r, double i) {
    cuDoubleComplex z;
    z.x = r;
    z.y = i;
    return z;
}

// Library state. cublasInit and cublasShutdown return their status directly (and leave no
// status pending); cublasGetError returns and clears the calling thread's pending status.
GPUSIM_API cublasStatus cublasInit(void);
GPUSIM_API cublasStatus cublasShutdown(void);
GPUSIM_API cublasStatus cublasGetError(void);
// The stream the calling host thread's BLAS work is queued on (0: the default stream).
GPUSIM_API cublasStatus cublasSetKernelStream(cudaStream_t stream);

// ---- Level 1 ----
GPUSIM_API void cublasScopy(int n, const float* x, int incx, float* y, int incy);
GPUSIM_API void cublasDcopy(int n, const double* x, int incx, double* y, int incy);
GPUSIM_API void cublasCcopy(int n, const cuComplex* x, int incx, cuComplex* y, int incy);
GPUSIM_API void cublasZcopy(int n, const cuDoubleComplex* x, int incx, cuDoubleComplex* y, int incy);

GPUSIM_API void cublasSswap(int n, float* x, int incx, float* y, int incy);
GPUSIM_API void cublasDswap(int n, double* x, int incx, double* y, int incy);
GPUSIM_API void cublasCswap(int n, cuComplex* x, int incx, cuComplex* y, int incy);
GPUSIM_API void cublasZswap(int n, cuDoubleComplex* x, int incx, cuDoubleComplex* y, int incy);

GPUSIM_API void cublasSaxpy(int n, float alpha, const float* x, int incx, float* y, int incy);
GPUSIM_API void cublasDaxpy(int n, double alpha, const double* x, int incx, double* y, int incy);
GPUSIM_API void cublasCaxpy(int n, cuComplex alpha, const cuComplex* x, int incx, cuComplex* y, int incy);
GPUSIM_API void cublasZaxpy(int n, cuDoubleComplex alpha, const cuDoubleComplex* x, int incx, cuDoubleComplex* y,
                            int incy);

GPUSIM_API void cublasSscal(int n, float alpha, float* x, int incx);
GPUSIM_API void cublasDscal(int n, double alpha, double* x, int incx);
GPUSIM_API void cublasCscal(int n, cuComplex alpha, cuComplex* x, int incx);
GPUSIM_API void cublasZscal(int n, cuDoubleComplex alpha, cuDoubleComplex* x, int incx);
GPUSIM_API void cublasCsscal(int n, float alpha, cuComplex* x, int incx);
GPUSIM_API void cublasZdscal(int n, double alpha, cuDoubleComplex* x, int incx);

// Plane rotation with real cosine c and sine s: (x, y) := (c x + s y, c y - s x).
GPUSIM_API void cublasSrot(int n, float* x, int incx, float* y, int incy, float c, float s);
GPUSIM_API void cublasDrot(int n, double* x, int incx, double* y, int incy, double c, double s);
GPUSIM_API void cublasCsrot(int n, cuComplex* x, int incx, cuComplex* y, int incy, float c, float s);
GPUSIM_API void cublasZdrot(int n, cuDoubleComplex* x, int incx, cuDoubleComplex* y, int incy, double c, double s);

// Dot products return their value to the host: they wait for the work queued before them.
// On a failure they return 0 and leave the status pending.
GPUSIM_API float cublasSdot(int n, const float* x, int incx, const float* y, int incy);
GPUSIM_API double cublasDdot(int n, const double* x, int incx, const double* y, int incy);
GPUSIM_API cuComplex cublasCdotu(int n, const cuComplex* x, int incx, const cuComplex* y, int incy);
GPUSIM_API cuComplex cublasCdotc(int n, const cuComplex* x, int incx, const cuComplex* y, int incy);
GPUSIM_API cuDoubleComplex cublasZdotu(int n, const cuDoubleComplex* x, int incx, const cuDoubleComplex* y, int incy);
GPUSIM_API cuDoubleComplex cublasZdotc(int n, const cuDoubleComplex* x, int incx, const cuDoubleComplex* y, int incy);

// ---- Level 2 ----
GPUSIM_API void cublasSgemv(char trans, int m, int n, float alpha, const float* A, int lda, const float* x, int incx,
                            float beta, float* y, int incy);
GPUSIM_API void cublasDgemv(char trans, int m, int n, double alpha, const double* A, int lda, const double* x,
                            int incx, double beta, double* y, int incy);
GPUSIM_API void cublasCgemv(char trans, int m, int n, cuComplex alpha, const cuComplex* A, int lda,
                            const cuComplex* x, int incx, cuComplex beta, cuComplex* y, int incy);
GPUSIM_API void cublasZgemv(char trans, int m, int n, cuDoubleComplex alpha, const cuDoubleComplex* A, int lda,
                            const cuDoubleComplex* x, int incx, cuDoubleComplex beta, cuDoubleComplex* y, int incy);

GPUSIM_API void cublasSsymv(char uplo, int n, float alpha, const float* A, int lda, const float* x, int incx,
                            float beta, float* y, int incy);
GPUSIM_API void cublasDsymv(char uplo, int n, double alpha, const double* A, int lda, const double* x, int incx,
                            double beta, double* y, int incy);
GPUSIM_API void cublasChemv(char uplo, int n, cuComplex alpha, const cuComplex* A, int lda, const cuComplex* x,
                            int incx, cuComplex beta, cuComplex* y, int incy);
GPUSIM_API void cublasZhemv(char uplo, int n, cuDoubleComplex alpha, const cuDoubleComplex* A, int lda,
                            const cuDoubleComplex* x, int incx, cuDoubleComplex beta, cuDoubleComplex* y, int incy);

GPUSIM_API void cublasSger(int m, int n, float alpha, const float* x, int incx, const float* y, int incy, float* A,
                           int lda);
GPUSIM_API void cublasDger(int m, int n, double alpha, const double* x, int incx, const double* y, int incy,
                           double* A, int lda);
GPUSIM_API void cublasCgeru(int m, int n, cuComplex alpha, const cuComplex* x, int incx, const cuComplex* y,
                            int incy, cuComplex* A, int lda);
GPUSIM_API void cublasCgerc(int m, int n, cuComplex alpha, const cuComplex* x, int incx, const cuComplex* y,
                            int incy, cuComplex* A, int lda);
GPUSIM_API void cublasZgeru(int m, int n, cuDoubleComplex alpha, const cuDoubleComplex* x, int incx,
                            const cuDoubleComplex* y, int incy, cuDoubleComplex* A, int lda);
GPUSIM_API void cublasZgerc(int m, int n, cuDoubleComplex alpha, const cuDoubleComplex* x, int incx,
                            const cuDoubleComplex* y, int incy, cuDoubleComplex* A, int lda);

GPUSIM_API void cublasSsyr2(char uplo, int n, float alpha, const float* x, int incx, const float* y, int incy,
                            float* A, int lda);
GPUSIM_API void cublasDsyr2(char uplo, int n, double alpha, const double* x, int incx, const double* y, int incy,
                            double* A, int lda);
GPUSIM_API void cublasCher2(char uplo, int n, cuComplex alpha, const cuComplex* x, int incx, const cuComplex* y,
                            int incy, cuComplex* A, int lda);
GPUSIM_API void cublasZher2(char uplo, int n, cuDoubleComplex alpha, const cuDoubleComplex* x, int incx,
                            const cuDoubleComplex* y, int incy, cuDoubleComplex* A, int lda);

GPUSIM_API void cublasStrmv(char uplo, char trans, char diag, int n, const float* A, int lda, float* x, int incx);
GPUSIM_API void cublasDtrmv(char uplo, char trans, char diag, int n, const double* A, int lda, double* x, int incx);
GPUSIM_API void cublasCtrmv(char uplo, char trans, char diag, int n, const cuComplex* A, int lda, cuComplex* x,
                            int incx);
GPUSIM_API void cublasZtrmv(char uplo, char trans, char diag, int n, const cuDoubleComplex* A, int lda,
                            cuDoubleComplex* x, int incx);

GPUSIM_API void cublasStbsv(char uplo, char trans, char diag, int n, int k, const float* A, int lda, float* x,
                            int incx);
GPUSIM_API void cublasDtbsv(char uplo, char trans, char diag, int n, int k, const double* A, int lda, double* x,
                            int incx);
GPUSIM_API void cublasCtbsv(char uplo, char trans, char diag, int n, int k, const cuComplex* A, int lda,
                            cuComplex* x, int incx);
GPUSIM_API void cublasZtbsv(char uplo, char trans, char diag, int n, int k, const cuDoubleComplex* A, int lda,
                            cuDoubleComplex* x, int incx);

// ---- Level 3 ----
GPUSIM_API void cublasSgemm(char transa, char transb, int m, int n, int k, float alpha, const float* A, int lda,
                            const float* B, int ldb, float beta, float* C, int ldc);
GPUSIM_API void cublasDgemm(char transa, char transb, int m, int n, int k, double alpha, const double* A, int lda,
                            const double* B, int ldb, double beta, double* C, int ldc);
GPUSIM_API void cublasCgemm(char transa, char transb, int m, int n, int k, cuComplex alpha, const cuComplex* A,
                            int lda, const cuComplex* B, int ldb, cuComplex beta, cuComplex* C, int ldc);
GPUSIM_API void cublasZgemm(char transa, char transb, int m, int n, int k, cuDoubleComplex alpha,
                            const cuDoubleComplex* A, int lda, const cuDoubleComplex* B, int ldb,
                            cuDoubleComplex beta, cuDoubleComplex* C, int ldc);

GPUSIM_API void cublasSsymm(char side, char uplo, int m, int n, float alpha, const float* A, int lda, const float* B,
                            int ldb, float beta, float* C, int ldc);
GPUSIM_API void cublasDsymm(char side, char uplo, int m, int n, double alpha, const double* A, int lda,
                            const double* B, int ldb, double beta, double* C, int ldc);
GPUSIM_API void cublasCsymm(char side, char uplo, int m, int n, cuComplex alpha, const cuComplex* A, int lda,
                            const cuComplex* B, int ldb, cuComplex beta, cuComplex* C, int ldc);
GPUSIM_API void cublasZsymm(char side, char uplo, int m, int n, cuDoubleComplex alpha, const cuDoubleComplex* A,
                            int lda, const cuDoubleComplex* B, int ldb, cuDoubleComplex beta, cuDoubleComplex* C,
                            int ldc);
GPUSIM_API void cublasChemm(char side, char uplo, int m, int n, cuComplex alpha, const cuComplex* A, int lda,
                            const cuComplex* B, int ldb, cuComplex beta, cuComplex* C, int ldc);
GPUSIM_API void cublasZhemm(char side, char uplo, int m, int n, cuDoubleComplex alpha, const cuDoubleComplex* A,
                            int lda, const cuDoubleComplex* B, int ldb, cuDoubleComplex beta, cuDoubleComplex* C,
                            int ldc);

GPUSIM_API void cublasSsyrk(char uplo, char trans, int n, int k, float alpha, const float* A, int lda, float beta,
                            float* C, int ldc);
GPUSIM_API void cublasDsyrk(char uplo, char trans, int n, int k, double alpha, const double* A, int lda,
                            double beta, double* C, int ldc);
GPUSIM_API void cublasCsyrk(char uplo, char trans, int n, int k, cuComplex alpha, const cuComplex* A, int lda,
                            cuComplex beta, cuComplex* C, int ldc);
GPUSIM_API void cublasZsyrk(char uplo, char trans, int n, int k, cuDoubleComplex alpha, const cuDoubleComplex* A,
                            int lda, cuDoubleComplex beta, cuDoubleComplex* C, int ldc);
// Hermitian rank-k update: alpha and beta are real.
GPUSIM_API void cublasCherk(char uplo, char trans, int n, int k, float alpha, const cuComplex* A, int lda,
                            float beta, cuComplex* C, int ldc);
GPUSIM_API void cublasZherk(char uplo, char trans, int n, int k, double alpha, const cuDoubleComplex* A, int lda,
                            double beta, cuDoubleComplex* C, int ldc);

GPUSIM_API void cublasSsyr2k(char uplo, char trans, int n, int k, float alpha, const float* A, int lda,
                             const float* B, int ldb, float beta, float* C, int ldc);
GPUSIM_API void cublasDsyr2k(char uplo, char trans, int n, int k, double alpha, const double* A, int lda,
                             const double* B, int ldb, double beta, double* C, int ldc);
GPUSIM_API void cublasCsyr2k(char uplo, char trans, int n, int k, cuComplex alpha, const cuComplex* A, int lda,
                             const cuComplex* B, int ldb, cuComplex beta, cuComplex* C, int ldc);
GPUSIM_API void cublasZsyr2k(char uplo, char trans, int n, int k, cuDoubleComplex alpha, const cuDoubleComplex* A,
                             int lda, const cuDoubleComplex* B, int ldb, cuDoubleComplex beta, cuDoubleComplex* C,
                             int ldc);
// Hermitian rank-2k update: alpha complex, beta real.
GPUSIM_API void cublasCher2k(char uplo, char trans, int n, int k, cuComplex alpha, const cuComplex* A, int lda,
                             const cuComplex* B, int ldb, float beta, cuComplex* C, int ldc);
GPUSIM_API void cublasZher2k(char uplo, char trans, int n, int k, cuDoubleComplex alpha, const cuDoubleComplex* A,
                             int lda, const cuDoubleComplex* B, int ldb, double beta, cuDoubleComplex* C, int ldc);

GPUSIM_API void cublasStrmm(char side, char uplo, char transa, char diag, int m, int n, float alpha, const float* A,
                            int lda, float* B, int ldb);
GPUSIM_API void cublasDtrmm(char side, char uplo, char transa, char diag, int m, int n, double alpha,
                            const double* A, int lda, double* B, int ldb);
GPUSIM_API void cublasCtrmm(char side, char uplo, char transa, char diag, int m, int n, cuComplex alpha,
                            const cuComplex* A, int lda, cuComplex* B, int ldb);
GPUSIM_API void cublasZtrmm(char side, char uplo, char transa, char diag, int m, int n, cuDoubleComplex alpha,
                            const cuDoubleComplex* A, int lda, cuDoubleComplex* B, int ldb);

GPUSIM_API void cublasStrsm(char side, char uplo, char transa, char diag, int m, int n, float alpha, const float* A,
                            int lda, float* B, int ldb);
GPUSIM_API void cublasDtrsm(char side, char uplo, char transa, char diag, int m, int n, double alpha,
                            const double* A, int lda, double* B, int ldb);
GPUSIM_API void cublasCtrsm(char side, char uplo, char transa, char diag, int m, int n, cuComplex alpha,
                            const cuComplex* A, int lda, cuComplex* B, int ldb);
GPUSIM_API void cublasZtrsm(char side, char uplo, char transa, char diag, int m, int n, cuDoubleComplex alpha,
                            const cuDoubleComplex* A, int lda, cuDoubleComplex* B, int ldb);

#ifdef __cplusplus
}
#endif

#endif
