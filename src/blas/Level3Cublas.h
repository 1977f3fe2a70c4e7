// The device BLAS overload set now lives with the other device services.
#include "cudalib/DeviceBlas.h"
