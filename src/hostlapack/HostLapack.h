// The host LAPACK and BLAS bridge: every wrapper, for code that uses several families.
#ifndef VEXA_HOSTLAPACK_HOSTLAPACK_H
#define VEXA_HOSTLAPACK_HOSTLAPACK_H

#include "hostlapack/HostAuxiliary.h"
#include "hostlapack/HostBlas.h"
#include "hostlapack/HostEigen.h"
#include "hostlapack/HostFactor.h"
#include "hostlapack/HostQrFamily.h"
#include "hostlapack/HostReflector.h"

#endif
