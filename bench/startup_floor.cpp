// The floors of the start-up race: programs that write as many bytes as Telvora's first screen
// to the terminal and do nothing else. The bare floor is linked to the C library alone: its
// time is what the exec, the loader and one write of a screen cost on this machine. The
// set-up floor (TELVORA_FLOOR_SETUP) first makes the calls any full-screen program of
// ours makes: the character type from the environment, terminfo's setup for $TERM and the
// terminal's raw mode; it gives the mode back at the end. Each stays a moment for the race
// to see its output rest, then ends.
#include <termios.h>
#include <unistd.h>

#include <cstring>
#ifdef TELVORA_FLOOR_SETUP
#include <term.h>

#include <clocale>
#endif

int main() {
#ifdef TELVORA_FLOOR_SETUP
  std::setlocale(LC_CTYPE, "");
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != 0) return 1;  // 0: curses.h names it OK
  struct termios given;
  if (tcgetattr(STDIN_FILENO, &given) != 0) return 1;
  struct termios raw = given;
  cfmakeraw(&raw);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return 1;
#endif
  static char screen[1598];
  std::memset(screen, 'x', sizeof screen);
  if (write(STDOUT_FILENO, screen, sizeof screen) != static_cast<ssize_t>(sizeof screen)) return 1;
  usleep(300 * 1000);
#ifdef TELVORA_FLOOR_SETUP
  tcsetattr(STDIN_FILENO, TCSANOW, &given);
#endif
  return 0;
}
