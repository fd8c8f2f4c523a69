// Storage for the largest areas, mapped zero-filled when the program starts instead of
// lying in its static data: the pages are the same (touched ones only), but a leak
// checker that reads the whole static data at every exit no longer reads hundreds of
// megabytes of untouched zeros, and an address-space limit too small for them ends the
// run with a message instead of a refused start.
#pragma once

#include <cstddef>
#include <type_traits>

namespace common {

// Maps `bytes` of zero-filled memory; when the system refuses, writes the out-of-memory
// line of error 99 on standard error and ends the process with that status.
void* map_zero_pages(std::size_t bytes);

// An area of type T whose state at start is all zero bytes (as reset_areas leaves it).
template <class T>
T& mapped_area() {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  return *static_cast<T*>(map_zero_pages(sizeof(T)));
}

}  // namespace common
