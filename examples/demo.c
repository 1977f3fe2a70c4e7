/* libvexa demo: the GPUs the library sees, the one it works on, its status texts,
   matrix products through the BLAS functions in host form and device form, and linear
   systems solved through gesv in host form. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <cuda_runtime.h>

#include "vexa.h"

static int report(const char* what, vexaStatus status) {
    if (status != vexaNoError) {
        char detail[256];
        int info = vexaGetErrorInfo();
        vexaGetErrorInfoString(status, info, detail, (int)sizeof detail);
        fprintf(stderr, "%s failed: %s (status %d, info %d): %s\n", what, vexaGetStatusString(status), (int)status,
                info, detail);
        return 1;
    }
    return 0;
}


/* ---- Matrix products ------------------------------------------------------------------- */

static double seconds(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

/* Entries in [-1, 1]; for complex matrices n counts the real numbers. */
static void fillRandom(float* x, size_t n) {
    size_t i;
    for (i = 0; i < n; ++i) x[i] = 2.0f * (float)rand() / (float)RAND_MAX - 1.0f;
}
static void fillRandomDouble(double* x, size_t n) {
    size_t i;
    for (i = 0; i < n; ++i) x[i] = 2.0 * (double)rand() / (double)RAND_MAX - 1.0;
}

/* C := alpha A B + beta C by plain loops (column-major, leading dimension = rows). */
static void referenceSgemm(int m, int n, int k, float alpha, const float* a, const float* b, float beta, float* c) {
    int i, j, l;
    for (j = 0; j < n; ++j)
        for (i = 0; i < m; ++i) {
            double sum = 0.0;
            for (l = 0; l < k; ++l) sum += (double)a[i + (size_t)m * l] * b[l + (size_t)k * j];
            c[i + (size_t)m * j] = (float)(alpha * sum + beta * c[i + (size_t)m * j]);
        }
}

/* C := alpha A^H B + beta C, A k x m, B k x n, complex numbers as (re, im) pairs. */
static void referenceZgemmConjugate(int m, int n, int k, vexaDoubleComplex alpha, const vexaDoubleComplex* a,
                                    const vexaDoubleComplex* b, vexaDoubleComplex beta, vexaDoubleComplex* c) {
    int i, j, l;
    for (j = 0; j < n; ++j)
        for (i = 0; i < m; ++i) {
            double re = 0.0, im = 0.0;
            vexaDoubleComplex* cij = &c[i + (size_t)m * j];
            double cre = cij->re, cim = cij->im;
            for (l = 0; l < k; ++l) {
                const vexaDoubleComplex x = a[l + (size_t)k * i], y = b[l + (size_t)k * j];
                re += x.re * y.re + x.im * y.im; /* conj(x) y */
                im += x.re * y.im - x.im * y.re;
            }
            cij->re = alpha.re * re - alpha.im * im + beta.re * cre - beta.im * cim;
            cij->im = alpha.re * im + alpha.im * re + beta.re * cim + beta.im * cre;
        }
}

/* max |x - y| / (k eps max(|entries|)) over n real numbers: a few units for a correct product. */
static double scaledDifference(const float* x, const float* y, size_t n, int k, double eps, double scale) {
    double d = 0.0;
    size_t i;
    for (i = 0; i < n; ++i)
        if (fabs((double)x[i] - (double)y[i]) > d) d = fabs((double)x[i] - (double)y[i]);
    return d / ((double)k * eps * scale);
}
static double scaledDifferenceDouble(const double* x, const double* y, size_t n, int k, double eps, double scale) {
    double d = 0.0;
    size_t i;
    for (i = 0; i < n; ++i)
        if (fabs(x[i] - y[i]) > d) d = fabs(x[i] - y[i]);
    return d / ((double)k * eps * scale);
}

/* sgemm of order n, host form then device form, against the plain loops. */
static int demoSgemm(int n) {
    const size_t count = (size_t)n * n;
    const float alpha = 1.5f, beta = -0.5f;
    float* a = malloc(count * sizeof(float));
    float* b = malloc(count * sizeof(float));
    float* c0 = malloc(count * sizeof(float));
    float* c = malloc(count * sizeof(float));
    float* ref = malloc(count * sizeof(float));
    float *dA = NULL, *dB = NULL, *dC = NULL;
    double t, tHost, tDevice, tLoops;
    int failed = 0;
    if (!a || !b || !c0 || !c || !ref) {
        fprintf(stderr, "out of host memory\n");
        failed = 1;
        goto done;
    }
    fillRandom(a, count);
    fillRandom(b, count);
    fillRandom(c0, count);

    memcpy(ref, c0, count * sizeof(float));
    t = seconds();
    referenceSgemm(n, n, n, alpha, a, b, beta, ref);
    tLoops = seconds() - t;

    memcpy(c, c0, count * sizeof(float));
    t = seconds();
    if ((failed = report("vexaSgemm", vexaSgemm('N', 'N', n, n, n, alpha, a, n, b, n, beta, c, n)))) goto done;
    tHost = seconds() - t;
    printf("  vexaSgemm        n = %d: %8.4f s, residual %.2f (plain loops %.4f s)\n", n, tHost,
           scaledDifference(c, ref, count, n, FLT_EPSILON, 2.0), tLoops);

    if (cudaMalloc((void**)&dA, count * sizeof(float)) != cudaSuccess ||
        cudaMalloc((void**)&dB, count * sizeof(float)) != cudaSuccess ||
        cudaMalloc((void**)&dC, count * sizeof(float)) != cudaSuccess) {
        fprintf(stderr, "cudaMalloc failed\n");
        failed = 1;
        goto done;
    }
    cudaMemcpy(dA, a, count * sizeof(float), cudaMemcpyHostToDevice);
    cudaMemcpy(dB, b, count * sizeof(float), cudaMemcpyHostToDevice);
    cudaMemcpy(dC, c0, count * sizeof(float), cudaMemcpyHostToDevice);
    t = seconds();
    if ((failed = report("vexaDeviceSgemm", vexaDeviceSgemm('N', 'N', n, n, n, alpha, dA, n, dB, n, beta, dC, n))))
        goto done;
    tDevice = seconds() - t;
    cudaMemcpy(c, dC, count * sizeof(float), cudaMemcpyDeviceToHost);
    printf("  vexaDeviceSgemm  n = %d: %8.4f s, residual %.2f\n", n, tDevice,
           scaledDifference(c, ref, count, n, FLT_EPSILON, 2.0));

done:
    cudaFree(dA);
    cudaFree(dB);
    cudaFree(dC);
    free(a);
    free(b);
    free(c0);
    free(c);
    free(ref);
    return failed;
}

/* zgemm C := alpha A^H B + beta C of order n, host form then device form. */
static int demoZgemm(int n) {
    const size_t count = (size_t)n * n;
    const vexaDoubleComplex alpha = {0.5, -1.0}, beta = {0.25, 0.75};
    vexaDoubleComplex* a = malloc(count * sizeof *a);
    vexaDoubleComplex* b = malloc(count * sizeof *b);
    vexaDoubleComplex* c0 = malloc(count * sizeof *c0);
    vexaDoubleComplex* c = malloc(count * sizeof *c);
    vexaDoubleComplex* ref = malloc(count * sizeof *ref);
    vexaDoubleComplex *dA = NULL, *dB = NULL, *dC = NULL;
    double t, tHost, tDevice, tLoops;
    int failed = 0;
    if (!a || !b || !c0 || !c || !ref) {
        fprintf(stderr, "out of host memory\n");
        failed = 1;
        goto done;
    }
    fillRandomDouble((double*)a, 2 * count);
    fillRandomDouble((double*)b, 2 * count);
    fillRandomDouble((double*)c0, 2 * count);

    memcpy(ref, c0, count * sizeof *ref);
    t = seconds();
    referenceZgemmConjugate(n, n, n, alpha, a, b, beta, ref);
    tLoops = seconds() - t;

    memcpy(c, c0, count * sizeof *c);
    t = seconds();
    if ((failed = report("vexaZgemm", vexaZgemm('C', 'N', n, n, n, alpha, a, n, b, n, beta, c, n)))) goto done;
    tHost = seconds() - t;
    printf("  vexaZgemm ('C')  n = %d: %8.4f s, residual %.2f (plain loops %.4f s)\n", n, tHost,
           scaledDifferenceDouble((double*)c, (double*)ref, 2 * count, n, DBL_EPSILON, 6.0), tLoops);

    if (cudaMalloc((void**)&dA, count * sizeof *a) != cudaSuccess ||
        cudaMalloc((void**)&dB, count * sizeof *b) != cudaSuccess ||
        cudaMalloc((void**)&dC, count * sizeof *c) != cudaSuccess) {
        fprintf(stderr, "cudaMalloc failed\n");
        failed = 1;
        goto done;
    }
    cudaMemcpy(dA, a, count * sizeof *a, cudaMemcpyHostToDevice);
    cudaMemcpy(dB, b, count * sizeof *b, cudaMemcpyHostToDevice);
    cudaMemcpy(dC, c0, count * sizeof *c0, cudaMemcpyHostToDevice);
    t = seconds();
    if ((failed = report("vexaDeviceZgemm", vexaDeviceZgemm('C', 'N', n, n, n, alpha, dA, n, dB, n, beta, dC, n))))
        goto done;
    tDevice = seconds() - t;
    cudaMemcpy(c, dC, count * sizeof *c, cudaMemcpyDeviceToHost);
    printf("  vexaDeviceZgemm  n = %d: %8.4f s, residual %.2f\n", n, tDevice,
           scaledDifferenceDouble((double*)c, (double*)ref, 2 * count, n, DBL_EPSILON, 6.0));

done:
    cudaFree(dA);
    cudaFree(dB);
    cudaFree(dC);
    free(a);
    free(b);
    free(c0);
    free(c);
    free(ref);
    return failed;
}

/* ---- Linear systems -------------------------------------------------------------------- */

/* max |A X - B| / (n eps max|A| max|X|) for real matrices of order n with nrhs columns. */
static double solveResidual(int n, int nrhs, const float* a, const float* x, const float* b) {
    double r = 0.0, na = 0.0, nx = 0.0;
    int i, j, l;
    for (i = 0; i < n * n; ++i) na = fmax(na, fabs((double)a[i]));
    for (i = 0; i < n * nrhs; ++i) nx = fmax(nx, fabs((double)x[i]));
    for (j = 0; j < nrhs; ++j)
        for (i = 0; i < n; ++i) {
            double sum = -(double)b[i + (size_t)n * j];
            for (l = 0; l < n; ++l) sum += (double)a[i + (size_t)n * l] * x[l + (size_t)n * j];
            r = fmax(r, fabs(sum));
        }
    return r / ((double)n * FLT_EPSILON * na * nx);
}

/* The same for complex matrices, magnitudes taken as |re| + |im|. */
static double solveResidualComplex(int n, int nrhs, const vexaFloatComplex* a, const vexaFloatComplex* x,
                                   const vexaFloatComplex* b) {
    double r = 0.0, na = 0.0, nx = 0.0;
    int i, j, l;
    for (i = 0; i < n * n; ++i) na = fmax(na, fabs(a[i].re) + fabs(a[i].im));
    for (i = 0; i < n * nrhs; ++i) nx = fmax(nx, fabs(x[i].re) + fabs(x[i].im));
    for (j = 0; j < nrhs; ++j)
        for (i = 0; i < n; ++i) {
            double re = -(double)b[i + (size_t)n * j].re, im = -(double)b[i + (size_t)n * j].im;
            for (l = 0; l < n; ++l) {
                const vexaFloatComplex p = a[i + (size_t)n * l], q = x[l + (size_t)n * j];
                re += (double)p.re * q.re - (double)p.im * q.im;
                im += (double)p.re * q.im + (double)p.im * q.re;
            }
            r = fmax(r, fabs(re) + fabs(im));
        }
    return r / ((double)n * FLT_EPSILON * na * nx);
}

/* A X = B of order n with nrhs right-hand sides through sgesv in host form. */
static int demoSgesv(int n, int nrhs) {
    const size_t count = (size_t)n * n, rhs = (size_t)n * nrhs;
    float* a = malloc(count * sizeof(float));
    float* lu = malloc(count * sizeof(float));
    float* b = malloc(rhs * sizeof(float));
    float* x = malloc(rhs * sizeof(float));
    int* ipiv = malloc((size_t)n * sizeof(int));
    double t;
    int failed = 0;
    if (!a || !lu || !b || !x || !ipiv) {
        fprintf(stderr, "out of host memory\n");
        failed = 1;
        goto done;
    }
    fillRandom(a, count);
    fillRandom(b, rhs);
    memcpy(lu, a, count * sizeof(float));
    memcpy(x, b, rhs * sizeof(float));
    t = seconds();
    if ((failed = report("vexaSgesv", vexaSgesv(n, nrhs, lu, n, ipiv, x, n)))) goto done;
    t = seconds() - t;
    printf("  vexaSgesv        n = %d, nrhs = %d: %8.4f s, residual %.2f\n", n, nrhs, t,
           solveResidual(n, nrhs, a, x, b));

done:
    free(a);
    free(lu);
    free(b);
    free(x);
    free(ipiv);
    return failed;
}

/* The complex system through cgesv in host form. */
static int demoCgesv(int n, int nrhs) {
    const size_t count = (size_t)n * n, rhs = (size_t)n * nrhs;
    vexaFloatComplex* a = malloc(count * sizeof *a);
    vexaFloatComplex* lu = malloc(count * sizeof *lu);
    vexaFloatComplex* b = malloc(rhs * sizeof *b);
    vexaFloatComplex* x = malloc(rhs * sizeof *x);
    int* ipiv = malloc((size_t)n * sizeof(int));
    double t;
    int failed = 0;
    if (!a || !lu || !b || !x || !ipiv) {
        fprintf(stderr, "out of host memory\n");
        failed = 1;
        goto done;
    }
    fillRandom((float*)a, 2 * count);
    fillRandom((float*)b, 2 * rhs);
    memcpy(lu, a, count * sizeof *a);
    memcpy(x, b, rhs * sizeof *b);
    t = seconds();
    if ((failed = report("vexaCgesv", vexaCgesv(n, nrhs, lu, n, ipiv, x, n)))) goto done;
    t = seconds() - t;
    printf("  vexaCgesv        n = %d, nrhs = %d: %8.4f s, residual %.2f\n", n, nrhs, t,
           solveResidualComplex(n, nrhs, a, x, b));

done:
    free(a);
    free(lu);
    free(b);
    free(x);
    free(ipiv);
    return failed;
}

int main(void) {
    int count = 0;
    int device = -1;
    int i;
    char info[256];

    printf("libvexa demo\n\n");
    /* Start-up first: it chooses the device before anything else uses one. */
    if (report("vexaInitialize", vexaInitialize())) return 1;
    if (report("vexaGetDeviceCount", vexaGetDeviceCount(&count))) return 1;
    printf("Devices: %d\n", count);
    for (i = 0; i < count; ++i) {
        if (report("vexaGetDeviceInfo", vexaGetDeviceInfo(i, info, (int)sizeof info))) return 1;
        printf("  %d: %s\n", i, info);
    }

    if (report("vexaGetExecutingDevice", vexaGetExecutingDevice(&device))) return 1;
    if (report("vexaGetDeviceInfo", vexaGetDeviceInfo(device, info, (int)sizeof info))) return 1;
    printf("Working on device %d: %s\n\n", device, info);

    printf("Status texts:\n");
    for (i = 0; i <= 10; ++i) printf("  %2d  %s\n", i, vexaGetStatusString((vexaStatus)i));
    printf("  %2d  %s\n\n", 11, vexaGetStatusString((vexaStatus)11));

    printf("Error-info texts:\n");
    {
        static const struct { vexaStatus status; int info; } samples[] = {
            {vexaArgumentError, -4}, {vexaDataError, 3}, {vexaBlasError, 3}, {vexaRuntimeError, 2},
        };
        size_t k;
        for (k = 0; k < sizeof samples / sizeof samples[0]; ++k) {
            if (report("vexaGetErrorInfoString",
                       vexaGetErrorInfoString(samples[k].status, samples[k].info, info, (int)sizeof info)))
                return 1;
            printf("  (%d, %d)  %s\n", (int)samples[k].status, samples[k].info, info);
        }
    }

    /* A refused argument: the last status and its error info. */
    vexaSelectDevice(count);
    printf("\nvexaSelectDevice(%d): status %d, info %d\n", count, (int)vexaGetLastStatus(), vexaGetErrorInfo());

    /* Matrix products, with residuals max|C - C_loops| / (n eps max|terms|). */
    printf("\nMatrix products (residual: max |C - C_loops| / (n eps scale), a few units is right):\n");
    srand(1);
    if (demoSgemm(300) || demoZgemm(200)) {
        vexaShutdown();
        return 1;
    }

    /* Linear systems, with residuals max|A X - B| / (n eps max|A| max|X|). */
    printf("\nLinear systems A X = B (residual: max |A X - B| / (n eps max|A| max|X|), a few units is right):\n");
    if (demoSgesv(400, 4) || demoCgesv(300, 2)) {
        vexaShutdown();
        return 1;
    }

    vexaShutdown();
    return 0;
}
