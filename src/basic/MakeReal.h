// Clears the imaginary part of one complex device element (the beta a reflector
// generation leaves behind) so that it can be used as a real number.
#ifndef VEXA_BASIC_MAKEREAL_H
#define VEXA_BASIC_MAKEREAL_H

// Complex T: Im(x[0]) = 0 with the real part untouched, by one kernel of one thread on
// the default stream. Real T: nothing is launched and x is not touched, so code written
// over the element type calls it unconditionally (with or without template arguments).
template <class T>
void MakeRealSingle(T* x);

inline void MakeRealSingle(float*) {}
inline void MakeRealSingle(double*) {}

#endif
