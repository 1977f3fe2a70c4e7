// The buffer type of the library: a handle to rows x columns x depth elements whose
// storage an allocator obtains, copies and releases. Handles are cheap to copy; all
// copies share one record by reference count, and the storage goes with the last
// handle. A buffer may also view memory it does not own (external storage).
#ifndef VEXA_CUDALIB_MANAGEDMEMORY_H
#define VEXA_CUDALIB_MANAGEDMEMORY_H

#include "cudalib/Sizes.h"

#include <boost/shared_ptr.hpp>

#include <cuda_runtime.h>

#include <cstdint>

namespace cudalib {

// Allocator names an allocator template (CudaAllocator, PageLockedAllocator,
// vexa::BlasAllocator); the record holds one Allocator<T> by value.
template <class T, template <class> class Allocator>
class ManagedMemory {
public:
    using AllocatorType = Allocator<T>;

    // An empty buffer.
    ManagedMemory() : record_(new Record) {}

    // n elements as (n, 1, 1); empty for n <= 0.
    explicit ManagedMemory(int n) : ManagedMemory() {
        if (n > 0) reallocate(dim3(static_cast<unsigned>(n), 1, 1), false);
    }

    // rows x columns x depth elements; empty when one extent is 0.
    explicit ManagedMemory(dim3 size) : ManagedMemory() {
        if (!isEmptySize(size)) reallocate(size, false);
    }

    // assign((n, 1, 1), data, external); empty for n <= 0.
    ManagedMemory(int n, T* data, bool external) : ManagedMemory() {
        assign(n > 0 ? dim3(static_cast<unsigned>(n), 1, 1) : dim3(0, 0, 0), data, external);
    }

    // Gives this handle a new record of `size`: a view of src when external, otherwise
    // fresh storage into which src (when not null) is copied. Other handles of the old
    // record keep it. A failed allocation leaves this handle empty.
    void assign(dim3 size, const T* src, bool external) {
        if (isEmptySize(size)) {
            record_.reset(new Record);
            return;
        }
        elementCount(size);  // refuses a count that cannot be served before anything changes
        // Let go of the old storage before allocating the new; until the new storage is
        // in place the handle holds an empty record of its own.
        Record* fresh = new Record;
        record_.reset(fresh);
        if (external) {
            fresh->data = const_cast<T*>(src);
        } else {
            fresh->data = fresh->allocator.allocate(size);
        }
        fresh->size = size;
        fresh->external = external;
        if (src != nullptr && !external) fresh->allocator.copyIn(fresh->data, src, size);
    }

    // assign without a source: fresh uninitialised storage, or a view of nothing.
    void reallocate(dim3 size, bool external) { assign(size, nullptr, external); }

    T* data() const { return record_->data; }
    dim3 size() const { return record_->size; }
    unsigned rows() const { return record_->size.x; }
    unsigned cols() const { return record_->size.y; }
    unsigned depth() const { return record_->size.z; }
    std::uint64_t count() const { return isEmptySize(record_->size) ? 0 : elementCount(record_->size); }
    bool empty() const { return isEmptySize(record_->size); }
    bool external() const { return record_->external; }
    std::uint64_t leadingDimension() const { return record_->allocator.leadingDimension(record_->size); }
    AllocatorType& allocator() const { return record_->allocator; }
    // Number of handles sharing the record (a pooled buffer is idle at 1).
    long useCount() const { return record_.use_count(); }

private:
    struct Record {
        Record() = default;
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;
        ~Record() {
            if (data != nullptr && !external) allocator.deallocate(data);
        }

        T* data = nullptr;
        dim3 size{0, 0, 0};
        bool external = false;
        AllocatorType allocator;
    };

    boost::shared_ptr<Record> record_;
};

}  // namespace cudalib

#endif
