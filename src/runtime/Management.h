// Internal pieces of the management functions.
#ifndef VEXA_RUNTIME_MANAGEMENT_H
#define VEXA_RUNTIME_MANAGEMENT_H

namespace vexa {

// The caller's complex array (public complex type, device or host memory) as the
// library's own element type, at the same address.
template <class Element, class Public>
Element* castDevicePointer(Public* pointer) {
    return reinterpret_cast<Element*>(pointer);
}
template <class Element, class Public>
const Element* castDevicePointer(const Public* pointer) {
    return reinterpret_cast<const Element*>(pointer);
}

}  // namespace vexa

#endif
