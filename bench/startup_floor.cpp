// The floor of the start-up race: a program linked to the C library alone that writes as
// many bytes as Telvora's first screen to the terminal and does nothing else. Its time is
// what the exec, the loader and one write of a screen cost on this machine; it stays a
// moment for the race to see its output rest, then ends.
#include <unistd.h>

#include <cstring>

int main() {
  static char screen[1598];
  std::memset(screen, 'x', sizeof screen);
  if (write(STDOUT_FILENO, screen, sizeof screen) != static_cast<ssize_t>(sizeof screen)) return 1;
  usleep(300 * 1000);
  return 0;
}
