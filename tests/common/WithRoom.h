// Copies with room around them for the calls a test makes to the host BLAS and LAPACK
// itself: the host BLAS's complex kernels may read a little past their operands (one
// element past a vector, for instance), and past an exactly sized array that read can
// leave mapped memory. The arrays a test hands to the library stay exactly sized, so that
// a read past them is caught there; only the test's own reference calls run on copies.
// This folder holds headers only: it is not a test program of its own.
#ifndef VEXA_TESTS_COMMON_WITHROOM_H
#define VEXA_TESTS_COMMON_WITHROOM_H

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vexatest {

// Spare elements on either side of a copy, beyond one stride of its operand.
inline constexpr std::size_t kRoom = 64;

// Elements spanned by a column-major rows x cols operand with leading dimension ld, and
// by a vector of `count` elements at stride inc.
inline std::size_t matrixExtent(int rows, int cols, int ld) {
    return rows <= 0 || cols <= 0 ? 0 : std::size_t(ld) * std::size_t(cols - 1) + std::size_t(rows);
}
inline std::size_t vectorExtent(int count, int inc) {
    return count <= 0 ? 0 : std::size_t(count - 1) * std::size_t(std::abs(inc)) + 1;
}

// A copy of `size` elements with zeros before and after them: one `stride` of the operand
// and kRoom elements more on either side. The kernels read up to one stride past a
// vector's last element, and a row of a matrix has the leading dimension as its stride,
// so a matrix's copy has a spare column. Made from writable elements, the copy is written
// back over them when it goes; made from read-only ones, it is an input only.
template <class T>
class RoomyCopy {
public:
    RoomyCopy(const T* data, std::size_t size, std::size_t stride = 1)
        : room_(kRoom + stride), values_(size + 2 * room_, T(0)) {
        std::copy_n(data, size, values_.begin() + std::ptrdiff_t(room_));
    }
    RoomyCopy(T* data, std::size_t size, std::size_t stride = 1)
        : RoomyCopy(static_cast<const T*>(data), size, stride) {
        back_ = data;
    }
    ~RoomyCopy() {
        if (back_) std::copy(values_.begin() + std::ptrdiff_t(room_), values_.end() - std::ptrdiff_t(room_), back_);
    }
    RoomyCopy(const RoomyCopy&) = delete;
    RoomyCopy& operator=(const RoomyCopy&) = delete;

    T* data() { return values_.data() + room_; }

private:
    std::size_t room_;
    T* back_ = nullptr;
    std::vector<T> values_;
};

// Runs call(p) with p[i] a roomy copy of operands[i] (its pointer and its size in
// elements), then writes the copies back over the operands.
template <class T, class F>
void withRoom(std::initializer_list<std::pair<T*, std::size_t>> operands, F&& call) {
    std::deque<RoomyCopy<T>> copies;
    std::vector<T*> p;
    for (const auto& [data, size] : operands) p.push_back(copies.emplace_back(data, size).data());
    call(p.data());
}

}  // namespace vexatest

#endif
