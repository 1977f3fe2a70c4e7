/* The demo's section on a routine libvexa.so does not export (the symmetric eigensolver),
   linked with the library's objects. */
#include <stdio.h>

#include "demo_eigen.h"
#include "vexa.h"

int main(void) {
    int failed;
    if (vexaInitialize() != vexaNoError) return 1;
    /* A symmetric eigenproblem, with the residual max|A Z - Z diag(w)| / (n eps max|A|). */
    printf("Symmetric eigenproblem A Z = Z diag(w) (residual: max |A Z - Z diag(w)| / (n eps max|A|)):\n");
    failed = demoEigen();
    vexaShutdown();
    return failed;
}
