# shellcheck shell=bash
# A private CardDAV server (Radicale) and vdirsyncer pairs for tests, sourced after
# tests/e2e/lib.sh (which gives $WORK, fail and cleanup). Everything lives under
# $WORK/carddav; the server listens on 127.0.0.1 only and is stopped by its pid at exit.
#   start_carddav              starts Radicale on a free port with a test user and waits
#                              until it answers; makes the user's address book
#   stop_carddav               stops it (also done at exit, whatever happened)
#   CARDDAV_URL, CARDDAV_USER, CARDDAV_PASSWORD, CARDDAV_PORT, CARDDAV_PID
#   carddav_curl ARG...        curl with the test user, no proxy, bounded time
#   setup_pairs [DIR] [VIEW]   a vdirsyncer configuration with two pairs on that address
#                              book: "book" with the folder DIR (default $WORK/vdir) and
#                              "view" with the folder VIEW (default $WORK/server-view), a
#                              private status path; runs discover and a first sync of both
#   sync_book, sync_view       vdirsyncer sync of one pair
#   put_on_server FILE         puts the card FILE on the server through the view pair
#   server_contacts            prints "UID<tab>FN" for every card on the server, sorted
#   server_card UID            prints the card with that UID as the server holds it
#   remove_from_server UID     removes that card from the server through the view pair
#   VDIR, SERVER_VIEW          the two folders
# Each step ends the test through fail when it cannot be done; inside $(...) only the
# subshell ends, so check: contacts=$(server_contacts) || fail "...".
CARDDAV_ROOT="$WORK/carddav"
CARDDAV_USER="tester"
CARDDAV_PASSWORD="secret-$$-$RANDOM"
CARDDAV_PORT=""
CARDDAV_PID=""
CARDDAV_URL=""
VDIRSYNCER_CONFIG="$CARDDAV_ROOT/vdirsyncer.conf"
VDIR="$WORK/vdir"
SERVER_VIEW="$WORK/server-view"

# Nothing between the tests and 127.0.0.1.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy="127.0.0.1,localhost" NO_PROXY="127.0.0.1,localhost"

stop_carddav() {
  if [ -n "$CARDDAV_PID" ]; then
    kill "$CARDDAV_PID" 2>/dev/null
    # At most 5 s for a clean end, then no more asking.
    for _ in $(seq 1 50); do
      kill -0 "$CARDDAV_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$CARDDAV_PID" 2>/dev/null
    wait "$CARDDAV_PID" 2>/dev/null
  fi
  CARDDAV_PID=""
}
trap 'stop_carddav; cleanup' EXIT
# A test stopped by a signal still runs the EXIT trap.
trap 'exit 143' TERM INT HUP

carddav_log() { tail -n 20 "$CARDDAV_ROOT/radicale.log" 2>/dev/null; }

carddav_curl() {
  curl --silent --show-error --noproxy '*' --max-time 10 \
    --user "$CARDDAV_USER:$CARDDAV_PASSWORD" "$@"
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Starts Radicale once on a port just found free; false when it ended before answering
# (another process took the port in between).
start_radicale_once() {
  CARDDAV_PORT=$(free_port)
  cat > "$CARDDAV_ROOT/radicale.conf" <<CONF
[server]
hosts = 127.0.0.1:$CARDDAV_PORT
ssl = False
[auth]
type = htpasswd
htpasswd_filename = $CARDDAV_ROOT/users
htpasswd_encryption = plain
delay = 0
[rights]
type = owner_only
[storage]
filesystem_folder = $CARDDAV_ROOT/storage
[web]
type = none
[logging]
level = warning
CONF
  # The server dies with this shell even if the shell is killed outright.
  setpriv --pdeathsig KILL radicale --config "$CARDDAV_ROOT/radicale.conf" \
    >"$CARDDAV_ROOT/radicale.log" 2>&1 </dev/null &
  CARDDAV_PID=$!
  # Ready when it knows the test user: another server that took the port first would not.
  # The user's first request also makes the user's home collection.
  local code deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    code=$(carddav_curl --max-time 2 -o /dev/null -w '%{http_code}' -X PROPFIND \
      -H 'Depth: 0' "http://127.0.0.1:$CARDDAV_PORT/$CARDDAV_USER/" 2>/dev/null)
    [ "$code" = 207 ] && return 0
    if ! kill -0 "$CARDDAV_PID" 2>/dev/null; then
      wait "$CARDDAV_PID" 2>/dev/null
      CARDDAV_PID=""
      return 1
    fi
    sleep 0.1
  done
  fail "Radicale did not answer on 127.0.0.1:$CARDDAV_PORT in 10 s: $(carddav_log)"
}

start_carddav() {
  command -v radicale >/dev/null || fail "radicale is not installed (package radicale)"
  command -v vdirsyncer >/dev/null || fail "vdirsyncer is not installed (package vdirsyncer)"
  command -v curl >/dev/null || fail "curl is not installed (package curl)"
  mkdir -p "$CARDDAV_ROOT/storage"
  printf '%s:%s\n' "$CARDDAV_USER" "$CARDDAV_PASSWORD" > "$CARDDAV_ROOT/users"
  local try
  for try in 1 2 3; do
    start_radicale_once && break
    [ "$try" = 3 ] && fail "Radicale ended at start: $(carddav_log)"
  done

  local code
  CARDDAV_URL="http://127.0.0.1:$CARDDAV_PORT/$CARDDAV_USER/contacts/"
  code=$(carddav_curl -o /dev/null -w '%{http_code}' -X MKCOL \
    -H 'Content-Type: application/xml; charset=utf-8' --data-binary @- "$CARDDAV_URL" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
  <D:set><D:prop>
    <D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>
    <D:displayname>contacts</D:displayname>
  </D:prop></D:set>
</D:mkcol>
XML
  ) || fail "MKCOL $CARDDAV_URL failed: $(carddav_log)"
  [ "$code" = 201 ] || fail "MKCOL $CARDDAV_URL answered $code: $(carddav_log)"
}

vdirsyncer_run() {
  local out
  out=$(timeout 30 vdirsyncer -c "$VDIRSYNCER_CONFIG" "$@" </dev/null 2>&1) ||
    fail "vdirsyncer $*: $out"
}

setup_pairs() {
  [ -n "$CARDDAV_URL" ] || fail "setup_pairs before start_carddav"
  VDIR=${1:-$VDIR}
  SERVER_VIEW=${2:-$SERVER_VIEW}
  mkdir -p "$VDIR" "$SERVER_VIEW" "$CARDDAV_ROOT/status"
  local pair folder
  {
    printf '[general]\nstatus_path = "%s/"\n' "$CARDDAV_ROOT/status"
    for pair in book view; do
      folder=$VDIR
      [ "$pair" = view ] && folder=$SERVER_VIEW
      cat <<CONF

[pair $pair]
a = "${pair}_folder"
b = "${pair}_server"
collections = null

[storage ${pair}_folder]
type = "filesystem"
path = "$folder/"
fileext = ".vcf"

[storage ${pair}_server]
type = "carddav"
url = "$CARDDAV_URL"
username = "$CARDDAV_USER"
password = "$CARDDAV_PASSWORD"
CONF
    done
  } > "$VDIRSYNCER_CONFIG"
  vdirsyncer_run discover
  vdirsyncer_run sync
}

sync_book() { vdirsyncer_run sync book; }
sync_view() { vdirsyncer_run sync view; }

# The file in FOLDER that holds the card UID (none printed when there is none).
card_file() {
  local file
  for file in "$1"/*.vcf; do
    [ -e "$file" ] || continue
    if tr -d '\r' < "$file" | grep -qxF "UID:$2"; then
      echo "$file"
      return 0
    fi
  done
}

put_on_server() {
  local name
  name=$(basename "$1")
  cp "$1" "$SERVER_VIEW/${name%.vcf}.vcf"
  sync_view
}

server_contacts() {
  sync_view
  local file
  for file in "$SERVER_VIEW"/*.vcf; do
    [ -e "$file" ] || continue
    # Unfolded (a continuation line starts with a blank), CRLF or LF.
    tr -d '\r' < "$file" | sed -e ':a' -e '$!N' -e 's/\n[ \t]//' -e 'ta' -e 'P' -e 'D' |
      awk '# The value of a text property, its escapes undone.
           function value(line,   out, c, i) {
             sub(/^[^:]*:/, "", line)
             for (i = 1; i <= length(line); i++) {
               c = substr(line, i, 1)
               if (c == "\\" && i < length(line)) {
                 c = substr(line, ++i, 1)
                 if (c == "n" || c == "N") c = " "
               }
               out = out c
             }
             return out
           }
           /^UID[:;]/ { uid = value($0) }
           /^FN[:;]/ { fn = value($0) }
           END { printf "%s\t%s\n", uid, fn }'
  done | sort
}

server_card() {
  sync_view
  local file
  file=$(card_file "$SERVER_VIEW" "$1")
  [ -n "$file" ] || fail "no card with UID $1 on the server"
  cat "$file"
}

remove_from_server() {
  local file
  file=$(card_file "$SERVER_VIEW" "$1")
  [ -n "$file" ] || fail "no card with UID $1 in $SERVER_VIEW"
  rm -f "$file"
  sync_view
}
