# A terminal that stops reading the program's output (a frozen ssh session): the program is
# left blocked in its writes, yet SIGTERM and SIGHUP still end it, within two seconds, with
# exit code 255 and the terminal's modes put back. The terminal is a pty whose other end
# never reads; window size changes make the program draw the whole screen again and again
# until the pty's buffer is full.
source "$(dirname "$0")/lib.sh"

DIR="$WORK/book"
mkdir -p "$DIR"
cp "$HELP" "$DIR/phone.hlp"

for way in TERM HUP; do
  python3 - "$BIN" "$DIR" "$way" "$SANITIZER_DIR/stderr.frozen-$way" <<'PY' || exit 1
import fcntl, os, signal, struct, subprocess, sys, termios, time

binary, directory, way, stderr_path = sys.argv[1:5]
master, slave = os.openpty()

def set_size(rows, columns):
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

def take_terminal():
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)

set_size(25, 80)
modes_before = termios.tcgetattr(slave)
environment = {key: value for key, value in os.environ.items()
               if key in ("PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")}
environment.update(TERM="tmux-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
with open(stderr_path, "wb") as stderr:
    program = subprocess.Popen([binary, "-d", directory], cwd=directory, env=environment, stdin=slave,
                               stdout=slave, stderr=stderr, preexec_fn=take_terminal)

def fail(message):
    program.kill()
    program.wait()
    sys.exit(f"FAIL: {message} (SIG{way})")

def written():
    with open(f"/proc/{program.pid}/io") as f:
        return int(next(line for line in f if line.startswith("wchar:")).split()[1])

# Each resize is a whole screen drawn: a few kilobytes, and the pty holds some tens. Once
# the program has written next to nothing more through a run of resizes, its output is
# stuck.
history = []
for step in range(1000):
    set_size(25, 80 + step % 2)
    time.sleep(0.01)
    if program.poll() is not None:
        fail(f"the program ended early with {program.returncode}")
    history.append(written())
    if len(history) > 30 and history[-1] - history[-30] < 200 and history[-1] > 8000:
        break
else:
    fail("the program's output never stopped")

os.kill(program.pid, getattr(signal, "SIG" + way))
try:
    code = program.wait(timeout=2)
except subprocess.TimeoutExpired:
    fail("still running 2 s after the signal, with the terminal not reading")
if code != 255:
    fail(f"exit code {code}")
if termios.tcgetattr(slave) != modes_before:
    fail("the terminal's modes were not put back")
PY
done
echo "PASS"
