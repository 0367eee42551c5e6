#!/usr/bin/env bash
# Installs what is missing, builds everything and runs all tests with the services they need:
# a private D-Bus session with an unlocked Secret Service keyring (credential store).
# Usage: scripts/test.sh [--sanitize] [extra ctest arguments, e.g. -L unit]
#   --sanitize  builds the unit and UI tests in build-asan with AddressSanitizer and
#               UndefinedBehaviorSanitizer (gcc) and runs them; any report fails its test, leaks
#               included (scripts/lsan.supp and ubsan.supp name the few reports from inside
#               third-party libraries and headers). The reference server and the end-to-end
#               tests are left out: they would double a build that already takes the longest.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

sanitize=false
if [[ ${1:-} == --sanitize ]]; then
  sanitize=true
  shift
fi

"$root/scripts/install-deps.sh"

# Clones in other folders share the compiler cache.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1

if $sanitize; then
  build=${QUORVEL_BUILD_DIR:-$root/build-asan}
  flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Debug}" -DQUORVEL_BUILD_SERVER=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
  # A report ends the process with a failure, so the test that caused it fails. The slow unwinder
  # for allocations: Qt's libraries have no frame pointers, and the suppressions name functions
  # deep in their stacks.
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_init_order=1:fast_unwind_on_malloc=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$root/scripts/ubsan.supp
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
else
  build=${QUORVEL_BUILD_DIR:-$root/build}
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-Debug}" -DQUORVEL_BUILD_SERVER=ON >/dev/null
fi
# QUORVEL_TARGETS="tst_a tst_b" builds only those (with -R to run only their tests).
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$(nproc)" ${QUORVEL_TARGETS:+--target $QUORVEL_TARGETS}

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
