/* Solves one linear system with vexaSgesv (host form) and multiplies two matrices in GPU
   memory with vexaDeviceSgemm; exits with 1 unless both results check out. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <cuda_runtime.h>
#include <vexa.h>

enum { N = 64 };

static int failed(const char* what, vexaStatus status) {
    if (status == vexaNoError) return 0;
    fprintf(stderr, "%s: %s (info %d)\n", what, vexaGetStatusString(status), vexaGetErrorInfo());
    return 1;
}

int main(void) {
    static float a[N * N], lu[N * N], x[N], b[N];
    static int ipiv[N];
    float *dA = NULL, *dC = NULL;
    double residual = 0.0, norm = 0.0;
    int i, j, ok = 1;

    if (failed("vexaInitialize", vexaInitialize())) return 1;

    /* A diagonally dominant matrix and b = A * ones: the solution is all ones. */
    for (j = 0; j < N; ++j)
        for (i = 0; i < N; ++i) a[i + j * N] = (i == j) ? (float)N : 1.0f / (float)(1 + i + j);
    for (i = 0; i < N; ++i) {
        b[i] = 0.0f;
        for (j = 0; j < N; ++j) b[i] += a[i + j * N];
        x[i] = b[i];
    }
    for (i = 0; i < N * N; ++i) lu[i] = a[i];
    if (failed("vexaSgesv", vexaSgesv(N, 1, lu, N, ipiv, x, N))) return 1;
    for (i = 0; i < N; ++i) {
        residual = fmax(residual, fabs((double)x[i] - 1.0));
        norm = fmax(norm, fabs((double)b[i]));
    }
    printf("sgesv n=%d: max |x - 1| = %.2e\n", N, residual);
    ok = ok && residual < 100.0 * N * FLT_EPSILON;

    /* C = A * A in GPU memory, checked against one entry computed here. */
    if (cudaMalloc((void**)&dA, sizeof a) != cudaSuccess || cudaMalloc((void**)&dC, sizeof a) != cudaSuccess ||
        cudaMemcpy(dA, a, sizeof a, cudaMemcpyHostToDevice) != cudaSuccess)
        return 1;
    if (failed("vexaDeviceSgemm", vexaDeviceSgemm('N', 'N', N, N, N, 1.0f, dA, N, dA, N, 0.0f, dC, N))) return 1;
    if (cudaMemcpy(lu, dC, sizeof a, cudaMemcpyDeviceToHost) != cudaSuccess) return 1;
    {
        double c00 = 0.0;
        for (j = 0; j < N; ++j) c00 += (double)a[j * N] * a[j];
        printf("device sgemm n=%d: C(1,1) = %.6g (expected %.6g)\n", N, lu[0], c00);
        ok = ok && fabs(lu[0] - c00) <= 10.0 * N * FLT_EPSILON * fabs(c00);
    }
    cudaFree(dA);
    cudaFree(dC);
    vexaShutdown();
    puts(ok ? "consumer: OK" : "consumer: FAILED");
    return ok ? 0 : 1;
}
