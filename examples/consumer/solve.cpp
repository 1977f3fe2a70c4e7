// The public header from C++: a product through vexaSgemm (host form), checked here.
#include <cmath>
#include <cstdio>
#include <vector>

#include <vexa.h>

int main() {
    const int n = 32;
    if (vexaInitialize() != vexaNoError) return 1;
    std::vector<float> a(n * n), c(n * n, 0.0f);
    for (int i = 0; i < n * n; ++i) a[i] = static_cast<float>((i * 7) % 11) - 5.0f;
    const vexaStatus status = vexaSgemm('N', 'T', n, n, n, 1.0f, a.data(), n, a.data(), n, 0.0f, c.data(), n);
    // C(1,1) of A A^T is the squared norm of the first row: exact in float for these integers.
    double row = 0.0;
    for (int j = 0; j < n; ++j) row += double(a[j * n]) * a[j * n];
    const bool ok = status == vexaNoError && c[0] == static_cast<float>(row);
    std::printf("C++ consumer: status %d, C(1,1) = %g (expected %g): %s\n", int(status), double(c[0]), row,
                ok ? "OK" : "FAILED");
    vexaShutdown();
    return ok ? 0 : 1;
}
