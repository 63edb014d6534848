# shellcheck shell=bash
# Shared shell functions for the scripts that start a PostgreSQL 15 cluster (unix socket only,
# trust sign-in) with DevService in front of it. Sourced, not run; callers use `set -euo pipefail`.
#
#   devcluster_init FOLDER [--throwaway]    initdb into FOLDER/data (log in FOLDER/initdb.log)
#   devcluster_start FOLDER [--throwaway]   start it, socket in FOLDER (log in FOLDER/server.log)
#   devcluster_stop FOLDER                  stop it, if it runs
#   devcluster_create_database FOLDER       the service's role and database
#   devcluster_serve SERVICE FOLDER LOGDIR  start DevService on a free loopback port; sets
#                                           devcluster_service_pid and devcluster_url
#   devcluster_stop_service                 stop the DevService started here, if any
#
# PostgreSQL refuses to run as root, so as root every cluster command runs as the postgres user.
# "--throwaway" trades durability for speed (no fsync), for clusters removed at the end.

devcluster_bin=/usr/lib/postgresql/15/bin
devcluster_as_postgres=()
[[ $(id -u) -eq 0 ]] && devcluster_as_postgres=(runuser -u postgres --)

devcluster_init() {
  local folder=$1 sync=()
  [[ ${2:-} == --throwaway ]] && sync=(--no-sync)
  [[ $(id -u) -eq 0 ]] && chown postgres: "$folder"
  "${devcluster_as_postgres[@]}" "$devcluster_bin/initdb" -D "$folder/data" -A trust -U postgres -E UTF8 \
    --locale=C "${sync[@]}" --no-instructions >"$folder/initdb.log" 2>&1 ||
    { cat "$folder/initdb.log" >&2; return 1; }
}

devcluster_start() {
  local folder=$1 options="-c listen_addresses='' -k $1 -c unix_socket_permissions=0700"
  [[ ${2:-} == --throwaway ]] &&
    options+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c shared_buffers=16MB"
  "${devcluster_as_postgres[@]}" "$devcluster_bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w \
    -o "$options" start >/dev/null || { cat "$folder/server.log" >&2; return 1; }
}

devcluster_running() {
  "${devcluster_as_postgres[@]}" "$devcluster_bin/pg_ctl" -D "$1/data" status >/dev/null 2>&1
}

devcluster_stop() {
  [[ -f "$1/data/postmaster.pid" ]] || return 0
  "${devcluster_as_postgres[@]}" "$devcluster_bin/pg_ctl" -D "$1/data" -m fast -w stop >/dev/null 2>&1 || true
}

devcluster_create_database() {
  local psql=(psql -X -q -v ON_ERROR_STOP=1 -h "$1" -U postgres -d postgres)
  "${psql[@]}" -c "CREATE ROLE devservice LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE"
  "${psql[@]}" -c "CREATE DATABASE kelvora OWNER devservice ENCODING 'UTF8' TEMPLATE template0"
}

# The service prints its address once it serves; it is read from a pipe (no polling), and the
# pipe is drained afterwards so the service never blocks on a full one.
devcluster_serve() {
  local service=$1 folder=$2 logdir=$3 line
  devcluster_url=""
  rm -f "$logdir/service.out"
  mkfifo "$logdir/service.out"
  "$service" --db "host=$folder dbname=kelvora user=devservice" --port 0 >"$logdir/service.out" 2>"$logdir/service.log" &
  devcluster_service_pid=$!
  exec {devcluster_fd}<"$logdir/service.out"
  while IFS= read -r line <&"$devcluster_fd"; do
    if [[ $line =~ ^DevService\ listening\ on\ (http:[^ ]*)$ ]]; then devcluster_url=${BASH_REMATCH[1]}; break; fi
  done
  cat <&"$devcluster_fd" >/dev/null &
  exec {devcluster_fd}<&-
  [[ -n "$devcluster_url" ]] || { echo "DevService did not start:" >&2; cat "$logdir/service.log" >&2; return 1; }
}

devcluster_stop_service() {
  [[ -n "${devcluster_service_pid:-}" ]] || return 0
  kill "$devcluster_service_pid" 2>/dev/null || true
  wait "$devcluster_service_pid" 2>/dev/null || true
  devcluster_service_pid=""
}
