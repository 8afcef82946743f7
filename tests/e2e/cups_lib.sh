# A private CUPS scheduler for end-to-end tests, sourced after lib.sh. Everything lives
# under $WORK/cups; the scheduler listens on a socket there and nowhere else.
#   start_cups                 starts the scheduler and a printer listener, waits for both
#   add_default_queue NAME [DRIVER]  a queue to the listener, made the default destination:
#                              raw, or with the driver whose description is DRIVER
#   start_silent_scheduler     a listener on 127.0.0.1 that takes connections and never
#                              answers; SILENT_ENV is the client environment that points there
#   silent_connections         prints how many connections it has taken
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

SILENT_DIR="$WORK/silent"
SILENT_PID=""
SILENT_ENV=()

stop_cups() {
  [ -n "$CUPSD_PID" ] && kill "$CUPSD_PID" 2>/dev/null && wait "$CUPSD_PID" 2>/dev/null
  [ -n "$LISTENER_PID" ] && kill "$LISTENER_PID" 2>/dev/null && wait "$LISTENER_PID" 2>/dev/null
  [ -n "$SILENT_PID" ] && kill "$SILENT_PID" 2>/dev/null && wait "$SILENT_PID" 2>/dev/null
  CUPSD_PID=""
  LISTENER_PID=""
  SILENT_PID=""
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
  local port model=()
  port=$(cat "$LISTENER_DIR/port")
  if [ $# -gt 1 ]; then
    local name
    name=$(cups_client lpinfo -m 2>/dev/null | awk -v wanted="$2" \
      '{ name = $1; $1 = ""; if (substr($0, 2) == wanted) { print name; exit } }')
    [ -n "$name" ] || fail "no driver \"$2\" (package cups-filters)"
    model=(-m "$name")
  fi
  # No SNMP queries of the listener: a queue with a driver waits 4 s for their answers.
  cups_client lpadmin -p "$1" -E -v "socket://127.0.0.1:$port/?snmp=false" "${model[@]}" \
    2>/dev/null ||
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

start_silent_scheduler() {
  mkdir -p "$SILENT_DIR" "$WORK/home" "$WORK/client"
  cat > "$WORK/silent.py" <<'PY'
import os
import selectors
import socket
import sys

directory = sys.argv[1]
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(8)
with open(os.path.join(directory, "port.tmp"), "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(os.path.join(directory, "port.tmp"), os.path.join(directory, "port"))
chooser = selectors.DefaultSelector()
chooser.register(server, selectors.EVENT_READ)
count = 0
while True:
    for key, _ in chooser.select():
        if key.fileobj is server:
            connection, _ = server.accept()
            chooser.register(connection, selectors.EVENT_READ)
            count += 1
            with open(os.path.join(directory, "count.tmp"), "w") as f:
                f.write(str(count))
            os.rename(os.path.join(directory, "count.tmp"), os.path.join(directory, "count"))
        elif not key.fileobj.recv(65536):  # what is sent is read and never answered
            chooser.unregister(key.fileobj)
            key.fileobj.close()
PY
  python3 "$WORK/silent.py" "$SILENT_DIR" &
  SILENT_PID=$!
  for _ in $(seq 1 200); do
    if [ -s "$SILENT_DIR/port" ]; then
      SILENT_ENV=(CUPS_SERVER="127.0.0.1:$(cat "$SILENT_DIR/port")" HOME="$WORK/home"
        CUPS_SERVERROOT="$WORK/client")
      return 0
    fi
    kill -0 "$SILENT_PID" 2>/dev/null || fail "the silent listener ended"
    sleep 0.05
  done
  fail "the silent listener did not get ready"
}

silent_connections() { cat "$SILENT_DIR/count" 2>/dev/null || echo 0; }
