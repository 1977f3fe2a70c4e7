/* libvexa demo, least squares: an overdetermined system through vexaSgels and a
   constrained least-squares problem through vexaSgglse, both in host form, with their
   times and scaled residuals. */
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "vexa.h"

#include "demo_least_squares.h"

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

static int failed(const char* what, vexaStatus status) {
    if (status == vexaNoError) return 0;
    fprintf(stderr, "%s failed: %s (status %d, info %d)\n", what, vexaGetStatusString(status), (int)status,
            vexaGetErrorInfo());
    return 1;
}

static void fillUniform(float* x, size_t n) {
    size_t i;
    for (i = 0; i < n; ++i) x[i] = 2.0f * (float)rand() / (float)RAND_MAX - 1.0f;
}

static double maxAbs(const float* x, size_t n) {
    double r = 0;
    size_t i;
    for (i = 0; i < n; ++i)
        if (fabs(x[i]) > r) r = fabs(x[i]);
    return r;
}

/* r = y - A x for the rows x cols column-major matrix A. */
static void residual(int rows, int cols, const float* a, const float* x, const float* y, double* r) {
    int i, j;
    for (i = 0; i < rows; ++i) r[i] = y[i];
    for (j = 0; j < cols; ++j)
        for (i = 0; i < rows; ++i) r[i] -= (double)a[i + (size_t)j * rows] * x[j];
}

/* min |b - A x| for a random m x n A: the residual is orthogonal to the columns of A,
   max |A^T (b - A x)| / (m eps max|A| (max|b| + n max|A| max|x|)). */
static int demoGels(int m, int n) {
    float* a = malloc((size_t)m * n * sizeof(float));
    float* f = malloc((size_t)m * n * sizeof(float));
    float* b = malloc((size_t)m * sizeof(float));
    float* x = malloc((size_t)m * sizeof(float));
    double* r = malloc((size_t)m * sizeof(double));
    double t, worst = 0, scale;
    int i, j, bad = 1;
    if (!a || !f || !b || !x || !r) goto done;
    fillUniform(a, (size_t)m * n);
    fillUniform(b, (size_t)m);
    memcpy(f, a, (size_t)m * n * sizeof(float));
    memcpy(x, b, (size_t)m * sizeof(float));
    t = now();
    if (failed("vexaSgels", vexaSgels('N', m, n, 1, f, m, x, m))) goto done;
    t = now() - t;
    residual(m, n, a, x, b, r);
    for (j = 0; j < n; ++j) {
        double g = 0;
        for (i = 0; i < m; ++i) g += (double)a[i + (size_t)j * m] * r[i];
        if (fabs(g) > worst) worst = fabs(g);
    }
    scale = m * FLT_EPSILON * maxAbs(a, (size_t)m * n) *
            (maxAbs(b, (size_t)m) + n * maxAbs(a, (size_t)m * n) * maxAbs(x, (size_t)n));
    printf("  %-12s %d x %d: %8.4f s, residual %.3f\n", "vexaSgels", m, n, t, worst / scale);
    bad = 0;
done:
    free(a), free(f), free(b), free(x), free(r);
    return bad;
}

/* min |c - A x| subject to B x = d, A m x n and B p x n random: the constraint residual
   max |B x - d| / (n eps (n max|B| max|x| + max|d|)). */
static int demoGglse(int m, int n, int p) {
    float* a = malloc((size_t)m * n * sizeof(float));
    float* b = malloc((size_t)p * n * sizeof(float));
    float* bf = malloc((size_t)p * n * sizeof(float));
    float* c = malloc((size_t)m * sizeof(float));
    float* d = malloc((size_t)p * sizeof(float));
    float* dw = malloc((size_t)p * sizeof(float));
    float* x = malloc((size_t)n * sizeof(float));
    double* r = malloc((size_t)p * sizeof(double));
    double t, scale;
    int bad = 1;
    if (!a || !b || !bf || !c || !d || !dw || !x || !r) goto done;
    fillUniform(a, (size_t)m * n);
    fillUniform(b, (size_t)p * n);
    fillUniform(c, (size_t)m);
    fillUniform(d, (size_t)p);
    memcpy(bf, b, (size_t)p * n * sizeof(float));
    memcpy(dw, d, (size_t)p * sizeof(float));
    t = now();
    if (failed("vexaSgglse", vexaSgglse(m, n, p, a, m, bf, p, c, dw, x))) goto done;
    t = now() - t;
    residual(p, n, b, x, d, r);
    {
        double worst = 0;
        int i;
        for (i = 0; i < p; ++i)
            if (fabs(r[i]) > worst) worst = fabs(r[i]);
        scale = n * FLT_EPSILON * (n * maxAbs(b, (size_t)p * n) * maxAbs(x, (size_t)n) + maxAbs(d, (size_t)p));
        printf("  %-12s %d x %d, %d constraints: %8.4f s, constraint residual %.3f\n", "vexaSgglse", m, n, p, t,
               worst / scale);
    }
    bad = 0;
done:
    free(a), free(b), free(bf), free(c), free(d), free(dw), free(x), free(r);
    return bad;
}

int demoLeastSquares(void) {
    printf("\nLeast squares (scaled residuals, a few units is right):\n");
    return demoGels(600, 200) || demoGglse(300, 100, 20);
}
