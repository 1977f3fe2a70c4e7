/* The eigenvalue section of the demo: it calls an entry point that libvexa.so does not
   export, so it is built only into the demo linked with the library's objects. */
#ifndef VEXA_DEMO_EIGEN_H
#define VEXA_DEMO_EIGEN_H

/* Eigenvalues and eigenvectors of one random symmetric matrix; 0 on success. */
int demoEigen(void);

#endif
