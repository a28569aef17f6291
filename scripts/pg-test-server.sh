#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: a cluster in a temporary folder, reachable only
# through a Unix socket in that folder, stopped and removed at the end. No system service.
#
#   scripts/pg-test-server.sh start <info-file>   start one; <info-file> receives the libpq text
#   scripts/pg-test-server.sh stop  <info-file>   stop the one named there and remove its folder
#   scripts/pg-test-server.sh pause <info-file>   stop it, keeping its folder (clients lose their connections)
#   scripts/pg-test-server.sh resume <info-file>  start a paused one again on the same folder
#   scripts/pg-test-server.sh kill <info-file>    stop it at once, as a crash would (immediate mode)
#
# With TOLVIN_PG_DURABLE=1 at start the server writes every commit to disk before it answers
# (fsync and synchronous commit on), as a site's server does; otherwise it runs for speed.
#
# The server refuses to run as root: as root it runs as the system user "tolvinpg" (created when
# missing). The database superuser is "tolvin", trusted on the socket only.
set -euo pipefail

cmd=${1:-}
info=${2:-}
if [ -z "$cmd" ] || [ -z "$info" ]; then
  echo "usage: $0 start|stop|pause|resume|kill <info-file>" >&2
  exit 2
fi

PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$PGBIN" ] || [ ! -x "$PGBIN/initdb" ]; then
  echo "PostgreSQL server binaries not found (install the Debian package postgresql)" >&2
  exit 1
fi

as_server_user() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u tolvinpg -- "$@"
  else
    "$@"
  fi
}

folder_of() {
  sed -n 's/^# folder //p' "$info"
}

run_server() {
  # Speed over durability unless asked at start: the cluster is thrown away after the run.
  local durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  [ -f "$1/durable" ] && durability="-c fsync=on -c synchronous_commit=on -c full_page_writes=on"
  as_server_user "$PGBIN/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 \
    -o "-k $1 -c listen_addresses='' -p 5432 $durability -c max_connections=200" \
    start >/dev/null || { cat "$1/server.log" >&2; exit 1; }
}

stop_server() {
  [ -f "$info" ] || return 0
  local dir
  dir=$(sed -n 's/^# folder //p' "$info")
  if [ -n "$dir" ] && [ -d "$dir/data" ]; then
    as_server_user "$PGBIN/pg_ctl" -D "$dir/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
    # A server that did not go within the wait (a frozen test left it stopped, or a disk too busy
    # to answer) must not outlive the run: end it and its processes outright.
    local pid
    pid=$(head -n 1 "$dir/data/postmaster.pid" 2>/dev/null || true)
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      pkill -KILL -P "$pid" 2>/dev/null || true
      kill -KILL "$pid" 2>/dev/null || true
    fi
  fi
  case "$dir" in /tmp/tolvin-pg.*) rm -rf "$dir" ;; esac
  rm -f "$info"
}

case "$cmd" in
  start)
    stop_server # a server left over from an interrupted run
    if [ "$(id -u)" -eq 0 ] && ! id tolvinpg >/dev/null 2>&1; then
      useradd --system --no-create-home --shell /usr/sbin/nologin tolvinpg
    fi
    dir=$(mktemp -d /tmp/tolvin-pg.XXXXXX)
    chmod 755 "$dir"
    [ "$(id -u)" -eq 0 ] && chown tolvinpg "$dir"
    as_server_user "$PGBIN/initdb" -D "$dir/data" -U tolvin --auth=trust -E UTF8 --locale=C.UTF-8 \
      --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    [ "${TOLVIN_PG_DURABLE:-0}" = 1 ] && touch "$dir/durable"
    run_server "$dir"
    # Once for every test schema (they search "public" after their own).
    "$PGBIN/psql" -q -h "$dir" -p 5432 -U tolvin -d postgres -c 'create extension citext' >/dev/null
    # The site's two roles as a new server gets them; the kiosk tests log in as the kiosk.
    "$PGBIN/psql" -q -h "$dir" -p 5432 -U tolvin -d postgres -v owner=tolvin_owner -v kiosk=tolvin_kiosk \
      -v dbname=tolvin_site -f "$(dirname "$0")/netdb-roles.sql" >/dev/null
    mkdir -p "$(dirname "$info")"
    printf '# folder %s\nhost=%s port=5432 user=tolvin dbname=postgres\n' "$dir" "$dir" >"$info"
    echo "PostgreSQL test server on $dir"
    ;;
  stop)
    stop_server
    ;;
  pause)
    dir=$(folder_of)
    # "fast" ends every connection at once and still writes what was committed: this cluster
    # runs without synchronous commits, which an abrupt stop would lose.
    as_server_user "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
  resume)
    run_server "$(folder_of)"
    ;;
  kill)
    dir=$(folder_of)
    as_server_user "$PGBIN/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
    ;;
  *)
    echo "usage: $0 start|stop|pause|resume|kill <info-file>" >&2
    exit 2
    ;;
esac
