# shellcheck shell=bash
# Shared shell functions for the scripts that give the app a local photo store: the storage test
# peer (tests/Platform/Services/peers/run-s3rver.js, installed by scripts/setup) on a free
# loopback port with the identity service that hands out its credentials for one pool, and
# KelvoraSeed's options for the system-images member. Sourced, not run; callers use
# `set -euo pipefail`.
#
#   photostore_serve FOLDER LOGDIR          start the peer, its objects in FOLDER (kept as they
#                                           are when it holds some); sets photostore_pid,
#                                           photostore_url and photostore_identity_url
#   photostore_stop                         stop the peer started here, if any
#   photostore_seed_options                 sets photostore_seed_args: KelvoraSeed's options
#                                           that write the system-images member's first role,
#                                           the default photo row (key 1) and its picture in
#                                           the store (after photostore_serve)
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

# KelvoraSeed's options that write the system-images member's role, the default photo row and
# its picture into the store started here (call after photostore_serve).
photostore_seed_options() {
  photostore_seed_args=(--system-images-member "$photostore_system_images_member"
    --photo-bucket "$photostore_bucket" --photo-pool "$photostore_pool"
    --photo-store "$photostore_url" --photo-identity "$photostore_identity_url")
}

photostore_remote_settings() {
  printf '  "S3PhotoBucket-%s": "%s",\n  "S3IdentityPoolId-%s": "%s",\n  "SystemImagesMember-%s": %s' \
    "$1" "$photostore_bucket" "$1" "$photostore_pool" "$1" "$photostore_system_images_member"
}

photostore_deployment_settings() {
  printf '  "S3Endpoint": "%s",\n  "S3IdentityEndpoint": "%s"' "$photostore_url" "$photostore_identity_url"
}
