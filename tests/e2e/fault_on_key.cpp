// Loaded into the real binary by the tests (LD_PRELOAD) to make a genuine fault happen at a
// moment the test chooses: when the program reads Ctrl-\ from its terminal, the fault named
// by FAULT_ON_KEY takes place in the program's own process, as a bug would make it happen:
//   segv  a write through a null pointer           bus  a touch past the end of a mapped file
//   fpe   an integer division by zero (x86)        ill  an undefined instruction
//   abrt  abort()                                  stack a recursion without end
// Nothing of this is in the product: the program only reads its terminal as it always does.
#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kTrigger = 0x1c;  // Ctrl-\ (no signal: the program's terminal has ISIG off)

void Segv() {
  // Both volatile: the compiler may not see the write through, nor drop it.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

void Bus() {
  // A shared mapping of an empty file: its first page has no file behind it.
  const int fd = memfd_create("fault_on_key", 0);
  auto* page =
      static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  if (page != MAP_FAILED) page[0] = 1;
}

void Fpe() {
#if defined(__x86_64__) || defined(__i386__)
  // Neither operand known: the division is done (1 / x alone needs none).
  volatile int one = 1, zero = 0;
  volatile int quotient = one / zero;
  (void)quotient;
#else
  raise(SIGFPE);  // elsewhere an integer division by zero does not trap
#endif
}

void Ill() {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("ud2");
#elif defined(__aarch64__)
  asm volatile("udf #0");
#else
  raise(SIGILL);
#endif
}

// Each call takes a page of the stack, until there is none (the compiler cannot tell that
// the recursion has no end).
volatile bool g_deeper = true;
int Deeper(int depth) {
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  return g_deeper ? Deeper(depth + 1) + page[0] : page[0];
}

void FaultIfTriggered(const void* data, ssize_t size) {
  if (size <= 0 || std::memchr(data, kTrigger, static_cast<size_t>(size)) == nullptr) return;
  const char* fault = std::getenv("FAULT_ON_KEY");
  if (fault == nullptr) return;
  if (std::strcmp(fault, "segv") == 0) Segv();
  if (std::strcmp(fault, "bus") == 0) Bus();
  if (std::strcmp(fault, "fpe") == 0) Fpe();
  if (std::strcmp(fault, "ill") == 0) Ill();
  if (std::strcmp(fault, "abrt") == 0) std::abort();
  if (std::strcmp(fault, "stack") == 0) Deeper(0);
}

using ReadCall = ssize_t (*)(int, void*, size_t);
using CheckedReadCall = ssize_t (*)(int, void*, size_t, size_t);

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static const auto next = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "read"));
  const ssize_t n = next(fd, buffer, size);
  if (fd == STDIN_FILENO) FaultIfTriggered(buffer, n);
  return n;
}

// The same read, where the program was built with _FORTIFY_SOURCE.
extern "C" ssize_t __read_chk(int fd, void* buffer, size_t size, size_t buffer_size) {
  static const auto next = reinterpret_cast<CheckedReadCall>(dlsym(RTLD_NEXT, "__read_chk"));
  const ssize_t n = next(fd, buffer, size, buffer_size);
  if (fd == STDIN_FILENO) FaultIfTriggered(buffer, n);
  return n;
}
