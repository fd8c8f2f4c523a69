// Bringing in the pages of a large area about to be written, in one system call.
#pragma once

#include <cstdint>

#include <sys/mman.h>

namespace common {

// Maps in the pages of the first N elements of A at once: one system call in place of a
// page fault per page, which costs most on virtual machines. Only a matter of speed:
// where the system cannot, the pages come in as they are touched.
template <class T>
void map_in(T* A, long N) {
  if (N <= 0) return;
  const std::uintptr_t page = 4096;
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(A) & ~(page - 1);
  const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(A + N);
  madvise(reinterpret_cast<void*>(a), b - a, MADV_POPULATE_WRITE);
}

}  // namespace common
