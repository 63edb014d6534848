# shellcheck shell=bash
# Shared shell functions for the scripts that give the app a local photo store: the storage test
# peer (tests/Platform/Services/peers/run-s3rver.js, installed by scripts/setup) on a free
# loopback port with the identity service that hands out its credentials for one pool, and the
# system-images member's role on the test service. Sourced, not run; callers use
# `set -euo pipefail`.
#
#   photostore_serve FOLDER LOGDIR          start the peer, its objects in FOLDER (kept as they
#                                           are when it holds some); sets photostore_pid,
#                                           photostore_url and photostore_identity_url
#   photostore_stop                         stop the peer started here, if any
#   photostore_seed_system_images FOLDER    the system-images member's first role in the
#                                           service's database of the cluster in FOLDER,
#                                           unless it is there
#   photostore_remote_settings VERSION      the remote-settings entries that name the store
#                                           and the system-images member (JSON object
#                                           members, no braces)
#   photostore_deployment_settings          the deployment file's entries that name the store
#                                           and its identity service (the same)
#
# The peer's credentials never leave it and the identity service: the app asks for them.

photostore_peers=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/Platform/Services/peers" && pwd)
photostore_bucket=kelvora-photos
photostore_pool=us-east-2:kelvora-local
# Far above the member numbers the service hands out at sign-up, so no account takes its role.
photostore_system_images_member=999999

# The peer prints its addresses once it serves; they are read from a pipe (no polling) within a
# deadline, and the pipe is drained afterwards. Its input is a pipe this shell holds open: the
# peer ends when it closes, so it never outlives the shell, however that ends.
photostore_serve() {
  local folder=$1 logdir=$2 line="" out
  photostore_url="" photostore_identity_url=""
  [[ -d "$photostore_peers/node_modules/s3rver" ]] ||
    { echo "the storage peer is not installed: run scripts/setup" >&2; return 1; }
  rm -f "$logdir/store.in" "$logdir/store.out"
  mkfifo "$logdir/store.in" "$logdir/store.out"
  node "$photostore_peers/run-s3rver.js" "$folder" "$photostore_bucket" "$photostore_pool" \
    <"$logdir/store.in" >"$logdir/store.out" 2>"$logdir/store.log" &
  photostore_pid=$!
  exec {photostore_fd}>"$logdir/store.in"
  exec {out}<"$logdir/store.out"
  IFS= read -r -t 60 line <&"$out" || true
  cat <&"$out" >/dev/null {photostore_fd}>&- &
  exec {out}<&-
  if [[ $line =~ ^listening\ ([0-9]+)\ identity\ ([0-9]+)$ ]]; then
    photostore_url="http://127.0.0.1:${BASH_REMATCH[1]}"
    photostore_identity_url="http://127.0.0.1:${BASH_REMATCH[2]}/"
    return 0
  fi
  echo "the storage peer did not start:" >&2
  cat "$logdir/store.log" >&2
  return 1
}

photostore_stop() {
  [[ -n "${photostore_pid:-}" ]] || return 0
  exec {photostore_fd}>&-
  kill "$photostore_pid" 2>/dev/null || true
  wait "$photostore_pid" 2>/dev/null || true
  photostore_pid=""
}

# Every column that must have a value gets its type's empty one (no text, zero, false, now);
# the role is active. The service has made the tables by the time it listens.
photostore_seed_system_images() {
  local role=$((photostore_system_images_member * 100))
  psql -X -q -v ON_ERROR_STOP=1 -h "$1" -U devservice -d kelvora <<SQL
DO \$seed\$
DECLARE
  names text;
  vals text;
BEGIN
  SELECT string_agg(quote_ident(column_name), ', ' ORDER BY ordinal_position),
         string_agg(CASE
                      WHEN column_name = 'memberroleid' THEN '$role'
                      WHEN column_name = 'status' THEN '1'
                      WHEN data_type = 'text' THEN ''''''
                      WHEN data_type = 'boolean' THEN 'false'
                      WHEN data_type LIKE 'timestamp%' THEN 'now()'
                      ELSE '0'
                    END, ', ' ORDER BY ordinal_position)
    INTO names, vals
    FROM information_schema.columns
   WHERE table_schema = current_schema() AND table_name = 'mrm' AND is_nullable = 'NO';
  EXECUTE format('INSERT INTO mrm (%s) VALUES (%s) ON CONFLICT DO NOTHING', names, vals);
END
\$seed\$;
SQL
}

photostore_remote_settings() {
  printf '  "S3PhotoBucket-%s": "%s",\n  "S3IdentityPoolId-%s": "%s",\n  "SystemImagesMember-%s": %s' \
    "$1" "$photostore_bucket" "$1" "$photostore_pool" "$1" "$photostore_system_images_member"
}

photostore_deployment_settings() {
  printf '  "S3Endpoint": "%s",\n  "S3IdentityEndpoint": "%s"' "$photostore_url" "$photostore_identity_url"
}
