/* One singular value decomposition A = U diag(s) V^T through vexaSgesvd in host form:
   the largest singular values, the residual max |A - U diag(s) V^T| / (max(m, n) eps
   max|A|) by plain loops (a few units is right), and the time. */
#include "demo_svd.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "vexa.h"

/* Reads the monotonic clock, so setting the system time cannot distort a difference of two
   readings. */
static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

/* Expects tightly packed column-major arrays: a is m x n, u is m x k and vt is k x n, with k =
   min(m, n). */
static double reconstructionResidual(int m, int n, const float* a, const float* u, const float* s, const float* vt) {
    const int k = m < n ? m : n;
    double worst = 0, norm = 0;
    int i, j, l;
    for (j = 0; j < n; ++j)
        for (i = 0; i < m; ++i) {
            double sum = 0;
            /* Summing in double keeps the check's own rounding well below the float error being
               measured. */
            for (l = 0; l < k; ++l) sum += (double)u[i + (size_t)l * m] * s[l] * vt[l + (size_t)j * k];
            if (fabs(a[i + (size_t)j * m] - sum) > worst) worst = fabs(a[i + (size_t)j * m] - sum);
            if (fabs(a[i + (size_t)j * m]) > norm) norm = fabs(a[i + (size_t)j * m]);
        }
    /* For 600 x 400 the divisor is 600 * FLT_EPSILON * max|A|, about 7.2e-5 max|A|; an all-zero A
       would make it zero. */
    return worst / ((m > n ? m : n) * (double)FLT_EPSILON * norm);
}

int demoSvd(int m, int n) {
    const int k = m < n ? m : n;
    float* a = malloc(sizeof(float) * (size_t)m * n);
    float* work = malloc(sizeof(float) * (size_t)m * n);
    float* u = malloc(sizeof(float) * (size_t)m * k);
    float* vt = malloc(sizeof(float) * (size_t)k * n);
    float* s = malloc(sizeof(float) * (size_t)k);
    int failed = 1;
    if (a && work && u && vt && s) {
        size_t i;
        double t;
        vexaStatus status;
        /* Both arrays get the same values: the solver may overwrite work, while the residual needs
           the original a. */
        for (i = 0; i < (size_t)m * n; ++i) work[i] = a[i] = 2.0f * (float)rand() / (float)RAND_MAX - 1.0f;
        t = now();
        /* 'S' asks for the thin factors, k columns of U and k rows of V^T, hence the leading
           dimensions m and k. */
        status = vexaSgesvd('S', 'S', m, n, work, m, s, u, m, vt, k);
        t = now() - t;
        if (status != vexaNoError) {
            fprintf(stderr, "vexaSgesvd failed: %s (info %d)\n", vexaGetStatusString(status), vexaGetErrorInfo());
        } else {
            printf("  vexaSgesvd       %d x %d: %8.4f s, residual %.2f\n", m, n, t,
                   reconstructionResidual(m, n, a, u, s, vt));
            printf("  largest singular values:");
            for (i = 0; i < 5 && i < (size_t)k; ++i) printf(" %.4f", s[i]);
            printf("\n");
            failed = 0;
        }
    } else {
        fprintf(stderr, "out of host memory\n");
    }
    /* Reached on every path; free accepts the null pointers a failed allocation leaves. */
    free(a);
    free(work);
    free(u);
    free(vt);
    free(s);
    return failed;
}
