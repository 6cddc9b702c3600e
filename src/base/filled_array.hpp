// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace nutrilog {

// Pages of their own for `bytes` bytes, and their return (map_pages throws
// std::bad_alloc when none are to be had).
void* map_pages(std::size_t bytes);
void unmap_pages(void* pages, std::size_t bytes) noexcept;

// An allocator that leaves the new elements of a vector unset where it is not
// given a value for them: an array sized first and then filled in whole (on
// several threads, each touching its own pages first) is not written twice.
// A large array has pages of its own, which go back as soon as it goes,
// whichever thread frees it and whatever the heap's own rules for giving
// memory back.
template <typename T>
struct LeftUnset : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = LeftUnset<U>;
    };
    LeftUnset() = default;
    template <typename U>
    LeftUnset(const LeftUnset<U>&) noexcept {}
    static constexpr std::size_t kMappedBytes = std::size_t{1} << 20;
    T* allocate(std::size_t n) {
        if (n * sizeof(T) < kMappedBytes) return std::allocator<T>::allocate(n);
        return static_cast<T*>(map_pages(n * sizeof(T)));
    }
    void deallocate(T* at, std::size_t n) noexcept {
        if (n * sizeof(T) < kMappedBytes) std::allocator<T>::deallocate(at, n);
        else unmap_pages(at, n * sizeof(T));
    }
    template <typename U>
    void construct(U* at) noexcept {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
template <typename T>
using FilledArray = std::vector<T, LeftUnset<T>>;

}  // namespace nutrilog
