/* libvexa demo: the GPUs the library sees, the one it works on, its status texts,
   matrix products through the BLAS functions in host form and device form, linear
   systems solved through gesv in host form, least-squares problems and a singular value
   decomposition. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <cuda_runtime.h>

/* OpenBLAS's thread count, the one setting of the host BLAS a program makes. */
void openblas_set_num_threads(int threads);

#include "vexa.h"
#include "demo_least_squares.h"
#include "demo_svd.h"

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

/* n real numbers in [-1, 1] (a complex number is two of them). */
static void fillRandom(void* x, size_t n) {
    float* v = x;
    size_t i;
    for (i = 0; i < n; ++i) v[i] = 2.0f * (float)rand() / (float)RAND_MAX - 1.0f;
}
static void fillRandomDouble(void* x, size_t n) {
    double* v = x;
    size_t i;
    for (i = 0; i < n; ++i) v[i] = 2.0 * (double)rand() / (double)RAND_MAX - 1.0;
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
static double scaledDifference(const void* x, const void* y, size_t n, int k, double eps, double scale) {
    const float *u = x, *v = y;
    double d = 0.0;
    size_t i;
    for (i = 0; i < n; ++i)
        if (fabs((double)u[i] - (double)v[i]) > d) d = fabs((double)u[i] - (double)v[i]);
    return d / ((double)k * eps * scale);
}
static double scaledDifferenceDouble(const void* x, const void* y, size_t n, int k, double eps, double scale) {
    const double *u = x, *v = y;
    double d = 0.0;
    size_t i;
    for (i = 0; i < n; ++i)
        if (fabs(u[i] - v[i]) > d) d = fabs(u[i] - v[i]);
    return d / ((double)k * eps * scale);
}

/* One product shown in host form and device form against plain loops: its element, how
   its operands are filled, the loops, both forms and how far two results may be apart. */
typedef struct {
    const char* hostName;
    const char* hostLabel;
    const char* deviceName;
    size_t elementSize, realsPerElement;
    void (*fill)(void* x, size_t reals);
    void (*loops)(int n, const void* a, const void* b, void* c);
    vexaStatus (*hostForm)(int n, const void* a, const void* b, void* c);
    vexaStatus (*deviceForm)(int n, const void* a, const void* b, void* c);
    double (*difference)(const void* x, const void* y, size_t reals, int k, double eps, double scale);
    double eps, scale;
} GemmDemo;

/* sgemm C := 1.5 A B - 0.5 C. */
static const float sAlpha = 1.5f, sBeta = -0.5f;
static void sgemmLoops(int n, const void* a, const void* b, void* c) { referenceSgemm(n, n, n, sAlpha, a, b, sBeta, c); }
static vexaStatus sgemmHost(int n, const void* a, const void* b, void* c) {
    return vexaSgemm('N', 'N', n, n, n, sAlpha, a, n, b, n, sBeta, c, n);
}
static vexaStatus sgemmDevice(int n, const void* a, const void* b, void* c) {
    return vexaDeviceSgemm('N', 'N', n, n, n, sAlpha, a, n, b, n, sBeta, c, n);
}

/* zgemm C := alpha A^H B + beta C. */
static const vexaDoubleComplex zAlpha = {0.5, -1.0}, zBeta = {0.25, 0.75};
static void zgemmLoops(int n, const void* a, const void* b, void* c) {
    referenceZgemmConjugate(n, n, n, zAlpha, a, b, zBeta, c);
}
static vexaStatus zgemmHost(int n, const void* a, const void* b, void* c) {
    return vexaZgemm('C', 'N', n, n, n, zAlpha, a, n, b, n, zBeta, c, n);
}
static vexaStatus zgemmDevice(int n, const void* a, const void* b, void* c) {
    return vexaDeviceZgemm('C', 'N', n, n, n, zAlpha, a, n, b, n, zBeta, c, n);
}

static const GemmDemo sgemmDemo = {"vexaSgemm", "vexaSgemm", "vexaDeviceSgemm", sizeof(float), 1,
                                   fillRandom, sgemmLoops, sgemmHost, sgemmDevice, scaledDifference,
                                   FLT_EPSILON, 2.0};
static const GemmDemo zgemmDemo = {"vexaZgemm", "vexaZgemm ('C')", "vexaDeviceZgemm", sizeof(vexaDoubleComplex), 2,
                                   fillRandomDouble, zgemmLoops, zgemmHost, zgemmDevice, scaledDifferenceDouble,
                                   DBL_EPSILON, 6.0};

/* The product of order n, host form then device form, against the plain loops. */
static int demoGemm(const GemmDemo* d, int n) {
    const size_t count = (size_t)n * n, bytes = count * d->elementSize, reals = count * d->realsPerElement;
    void* a = malloc(bytes);
    void* b = malloc(bytes);
    void* c0 = malloc(bytes);
    void* c = malloc(bytes);
    void* ref = malloc(bytes);
    void *dA = NULL, *dB = NULL, *dC = NULL;
    double t, tHost, tDevice, tLoops;
    int failed = 0;
    if (!a || !b || !c0 || !c || !ref) {
        fprintf(stderr, "out of host memory\n");
        failed = 1;
        goto done;
    }
    d->fill(a, reals);
    d->fill(b, reals);
    d->fill(c0, reals);

    memcpy(ref, c0, bytes);
    t = seconds();
    d->loops(n, a, b, ref);
    tLoops = seconds() - t;

    memcpy(c, c0, bytes);
    t = seconds();
    if ((failed = report(d->hostName, d->hostForm(n, a, b, c)))) goto done;
    tHost = seconds() - t;
    printf("  %-16s n = %d: %8.4f s, residual %.2f (plain loops %.4f s)\n", d->hostLabel, n, tHost,
           d->difference(c, ref, reals, n, d->eps, d->scale), tLoops);

    if (cudaMalloc(&dA, bytes) != cudaSuccess || cudaMalloc(&dB, bytes) != cudaSuccess ||
        cudaMalloc(&dC, bytes) != cudaSuccess) {
        fprintf(stderr, "cudaMalloc failed\n");
        failed = 1;
        goto done;
    }
    cudaMemcpy(dA, a, bytes, cudaMemcpyHostToDevice);
    cudaMemcpy(dB, b, bytes, cudaMemcpyHostToDevice);
    cudaMemcpy(dC, c0, bytes, cudaMemcpyHostToDevice);
    t = seconds();
    if ((failed = report(d->deviceName, d->deviceForm(n, dA, dB, dC)))) goto done;
    tDevice = seconds() - t;
    cudaMemcpy(c, dC, bytes, cudaMemcpyDeviceToHost);
    printf("  %-16s n = %d: %8.4f s, residual %.2f\n", d->deviceName, n, tDevice,
           d->difference(c, ref, reals, n, d->eps, d->scale));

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

/* One linear system solver in host form: its element and how its residual is formed. */
typedef struct {
    const char* name;
    size_t elementSize, realsPerElement;
    vexaStatus (*solve)(int n, int nrhs, void* a, int* ipiv, void* b);
    double (*residual)(int n, int nrhs, const void* a, const void* x, const void* b);
} GesvDemo;

static vexaStatus sgesv(int n, int nrhs, void* a, int* ipiv, void* b) { return vexaSgesv(n, nrhs, a, n, ipiv, b, n); }
static vexaStatus cgesv(int n, int nrhs, void* a, int* ipiv, void* b) { return vexaCgesv(n, nrhs, a, n, ipiv, b, n); }
static double sgesvResidual(int n, int nrhs, const void* a, const void* x, const void* b) {
    return solveResidual(n, nrhs, a, x, b);
}
static double cgesvResidual(int n, int nrhs, const void* a, const void* x, const void* b) {
    return solveResidualComplex(n, nrhs, a, x, b);
}

static const GesvDemo sgesvDemo = {"vexaSgesv", sizeof(float), 1, sgesv, sgesvResidual};
static const GesvDemo cgesvDemo = {"vexaCgesv", sizeof(vexaFloatComplex), 2, cgesv, cgesvResidual};

/* A X = B of order n with nrhs right-hand sides in host form. */
static int demoGesv(const GesvDemo* d, int n, int nrhs) {
    const size_t count = (size_t)n * n, rhs = (size_t)n * nrhs;
    void* a = malloc(count * d->elementSize);
    void* lu = malloc(count * d->elementSize);
    void* b = malloc(rhs * d->elementSize);
    void* x = malloc(rhs * d->elementSize);
    int* ipiv = malloc((size_t)n * sizeof(int));
    double t;
    int failed = 0;
    if (!a || !lu || !b || !x || !ipiv) {
        fprintf(stderr, "out of host memory\n");
        failed = 1;
        goto done;
    }
    fillRandom(a, count * d->realsPerElement);
    fillRandom(b, rhs * d->realsPerElement);
    memcpy(lu, a, count * d->elementSize);
    memcpy(x, b, rhs * d->elementSize);
    t = seconds();
    if ((failed = report(d->name, d->solve(n, nrhs, lu, ipiv, x)))) goto done;
    t = seconds() - t;
    printf("  %-16s n = %d, nrhs = %d: %8.4f s, residual %.2f\n", d->name, n, nrhs, t, d->residual(n, nrhs, a, x, b));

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
    /* The library's host steps run this program's OpenBLAS at the count it sets: one
       thread, so that they do not fight the simulated GPU's threads for the cores. */
    openblas_set_num_threads(1);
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
    if (demoGemm(&sgemmDemo, 300) || demoGemm(&zgemmDemo, 200)) {
        vexaShutdown();
        return 1;
    }

    /* Linear systems, with residuals max|A X - B| / (n eps max|A| max|X|). */
    printf("\nLinear systems A X = B (residual: max |A X - B| / (n eps max|A| max|X|), a few units is right):\n");
    if (demoGesv(&sgesvDemo, 400, 4) || demoGesv(&cgesvDemo, 300, 2)) {
        vexaShutdown();
        return 1;
    }

    if (demoLeastSquares()) {
        vexaShutdown();
        return 1;
    }

    /* Singular value decomposition, with the residual max|A - U S V^T| / (max(m, n) eps max|A|). */
    printf("\nSingular value decomposition (residual: a few units is right):\n");
    if (demoSvd(600, 400)) {
        vexaShutdown();
        return 1;
    }

    vexaShutdown();
    return 0;
}
