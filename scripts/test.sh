#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests with the services they need:
# a private D-Bus session with an unlocked Secret Service keyring (credential store).
# Usage: scripts/test.sh [extra ctest arguments, e.g. -L unit]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$root/build}

"$root/scripts/install-deps.sh"

# Clones in other folders share the compiler cache.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Debug}" -DQUORVEL_BUILD_SERVER=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"

# Everything the services write goes to a scratch folder, removed at the end.
scratch=$(mktemp -d /tmp/quorvel-test.XXXXXX)
cleanup() {
  # The keyring daemon belongs to the private session; make sure it does not outlive it.
  pkill -f "gnome-keyring-daemon.*$scratch" 2>/dev/null || true
  if [[ -f $scratch/keyring.pid ]]; then kill "$(cat "$scratch/keyring.pid")" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export XDG_DATA_HOME=$scratch/data XDG_RUNTIME_DIR=$scratch/runtime
export QUORVEL_REQUIRE_KEYRING=1
export QUORVEL_BUILD="$build" QUORVEL_SCRATCH="$scratch"

dbus-run-session -- bash -c '
  set -euo pipefail
  # Creates the "login" keyring with this password on first use and unlocks it.
  eval "$(printf quorvel-test | gnome-keyring-daemon --unlock --components=secrets)"
  pgrep -n -u "$(id -u)" gnome-keyring-d > "$QUORVEL_SCRATCH/keyring.pid" || true
  ctest --test-dir "$QUORVEL_BUILD" --output-on-failure "$@"
' ctest-session "$@"
