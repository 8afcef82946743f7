// Memory set aside at the start for the way out of an out-of-memory stop: the stop's line,
// the terminal put back, phone.sav, the words under it all allocate a little. The first
// allocation that fails gives the reserve back and fails all the same (std::bad_alloc), so
// that the program stops there with room left to end properly.
#pragma once

#include <cstddef>

namespace telvora {

// Maps `bytes` of address space (untouched: no resident memory) and installs the new-handler
// that releases them. False where they cannot be had: the program could not even end an
// out-of-memory stop then (throwing std::bad_alloc takes memory too, the C++ runtime's own
// emergency room being missing as well), and refuses to start.
bool SetAsideMemoryReserve(size_t bytes);

// What the program sets aside: the largest way out, a changed book kept in phone.sav (the
// book's image twice over while it grows), with room to spare; no less than the heap's
// least growth (a request and 128 KiB more).
constexpr size_t kMemoryReserveBytes = 1024 * 1024;

}  // namespace telvora
