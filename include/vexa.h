/* libvexa: dense linear algebra on the GPU through a C interface. */
#ifndef VEXA_H
#define VEXA_H

#ifdef __cplusplus
extern "C" {
#endif

#define VEXA_API __attribute__((visibility("default")))

#ifdef __cplusplus
}
#endif

#endif
