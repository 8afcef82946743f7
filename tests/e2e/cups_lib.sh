# A private CUPS scheduler for end-to-end tests, sourced after lib.sh. Everything lives
# under $WORK/cups; the scheduler listens on a socket there and nowhere else.
#   start_cups                 starts the scheduler and a printer listener, waits for both
#   add_default_queue NAME     a raw queue to the listener, made the default destination
#   CUPS_ENV                   the client environment (an array of VAR=VALUE)
#   cups_client CMD ARG...     runs a CUPS client command in that environment
#   wait_queue_empty           waits until no job is left in the queue
#   wait_received N            waits until the listener holds N finished connections
#   received_jobs              prints how many connections the listener has finished
# The listener stores each connection's bytes in $LISTENER_DIR/job-N.bin.
PATH="$PATH:/usr/sbin:/sbin"
unset LPDEST PRINTER

CUPS_ROOT="$WORK/cups"
LISTENER_DIR="$WORK/printer"
CUPSD_PID=""
LISTENER_PID=""
CUPS_ENV=(CUPS_SERVER="$CUPS_ROOT/run/cups.sock" HOME="$WORK/home"
  CUPS_SERVERROOT="$WORK/client")

stop_cups() {
  [ -n "$CUPSD_PID" ] && kill "$CUPSD_PID" 2>/dev/null && wait "$CUPSD_PID" 2>/dev/null
  [ -n "$LISTENER_PID" ] && kill "$LISTENER_PID" 2>/dev/null && wait "$LISTENER_PID" 2>/dev/null
  CUPSD_PID=""
  LISTENER_PID=""
}
trap 'stop_cups; cleanup' EXIT

cups_client() { env "${CUPS_ENV[@]}" "$@"; }

start_cups() {
  command -v cupsd >/dev/null || fail "cupsd is not installed (package cups)"
  command -v lpadmin >/dev/null || fail "lpadmin is not installed (package cups-client)"
  local r=$CUPS_ROOT
  # The backends run as the scheduler's unprivileged user and must reach the spool files.
  chmod 711 "$WORK"
  mkdir -p "$r/etc" "$r/spool/tmp" "$r/cache" "$r/state" "$r/log" "$r/run" "$WORK/home" \
    "$WORK/client" "$LISTENER_DIR"
  cat > "$r/etc/cups-files.conf" <<CONF
ServerRoot $r/etc
RequestRoot $r/spool
TempDir $r/spool/tmp
CacheDir $r/cache
StateDir $r/state
ErrorLog $r/log/error_log
AccessLog $r/log/access_log
PageLog $r/log/page_log
Printcap $r/run/printcap
SystemGroup root
CONF
  cat > "$r/etc/cupsd.conf" <<CONF
LogLevel info
Listen $r/run/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cupsd -t -c "$r/etc/cupsd.conf" -s "$r/etc/cups-files.conf" >"$r/log/check" 2>&1 ||
    fail "cupsd rejects the private configuration: $(cat "$r/log/check")"

  # The printer: each connection's bytes go to a file, renamed once the connection ends.
  cat > "$WORK/listener.py" <<'PY'
import os
import socket
import sys

directory = sys.argv[1]
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(4)
with open(os.path.join(directory, "port.tmp"), "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(os.path.join(directory, "port.tmp"), os.path.join(directory, "port"))
count = 0
while True:
    connection, _ = server.accept()
    count += 1
    part = os.path.join(directory, f"job-{count}.part")
    with open(part, "wb") as out:
        while True:
            data = connection.recv(65536)
            if not data:
                break
            out.write(data)
    connection.close()
    os.rename(part, os.path.join(directory, f"job-{count}.bin"))
PY
  python3 "$WORK/listener.py" "$LISTENER_DIR" &
  LISTENER_PID=$!
  cupsd -f -c "$r/etc/cupsd.conf" -s "$r/etc/cups-files.conf" &
  CUPSD_PID=$!

  for _ in $(seq 1 200); do
    [ -s "$LISTENER_DIR/port" ] &&
      cups_client lpstat -r 2>/dev/null | grep -q "scheduler is running" && return 0
    kill -0 "$CUPSD_PID" 2>/dev/null || fail "cupsd ended: $(tail -5 "$r/log/error_log" 2>/dev/null)"
    kill -0 "$LISTENER_PID" 2>/dev/null || fail "the printer listener ended"
    sleep 0.05
  done
  fail "the scheduler or the listener did not get ready"
}

add_default_queue() {
  local port
  port=$(cat "$LISTENER_DIR/port")
  cups_client lpadmin -p "$1" -E -v "socket://127.0.0.1:$port" 2>/dev/null ||
    fail "lpadmin could not add queue $1"
  cups_client lpadmin -d "$1" || fail "lpadmin could not make $1 the default"
  [ "$(cups_client lpstat -d)" = "system default destination: $1" ] ||
    fail "default destination: $(cups_client lpstat -d 2>&1)"
}

wait_queue_empty() {
  for _ in $(seq 1 200); do
    [ -z "$(cups_client lpstat -o 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  fail "the print queue did not drain: $(cups_client lpstat -o 2>&1)"
}

received_jobs() { find "$LISTENER_DIR" -name 'job-*.bin' | wc -l; }

wait_received() {
  for _ in $(seq 1 200); do
    [ "$(received_jobs)" -ge "$1" ] && return 0
    sleep 0.05
  done
  fail "the printer received $(received_jobs) connections, not $1"
}
