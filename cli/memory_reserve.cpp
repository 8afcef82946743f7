#include "cli/memory_reserve.h"

#include <sys/mman.h>

#include <new>

namespace telvora {
namespace {

// A new-handler takes no context: the reserve is process-wide, as the handler is.
void* g_reserve = nullptr;
size_t g_reserve_bytes = 0;

void ReleaseReserve() {
  if (g_reserve != nullptr) ::munmap(g_reserve, g_reserve_bytes);
  g_reserve = nullptr;
  // Later failures throw at once: the reserve is the way out's.
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

bool SetAsideMemoryReserve(size_t bytes) {
  if (g_reserve != nullptr) return true;
  void* reserve =
      ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (reserve == MAP_FAILED) return false;
  g_reserve = reserve;
  g_reserve_bytes = bytes;
  std::set_new_handler(ReleaseReserve);
  return true;
}

}  // namespace telvora
