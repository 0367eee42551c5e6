#!/usr/bin/env bash
# Runs the station against the bundled reference server with its sample data.
# The server keeps its data (and its CA) in $QUORVEL_DEMO_DATA (default ~/.local/share/quorvel-demo);
# QUORVEL_DEMO_RESET=1 recreates the sample data. Sign in as demo@quorvel.example / quorvel-demo.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVEL_BUILD_DIR:-$root/build}
data=${QUORVEL_DEMO_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/quorvel-demo}
port=${QUORVEL_DEMO_PORT:-8443}

"$root/scripts/install-deps.sh"

# Clones in other folders share the compiler cache.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DQUORVEL_BUILD_SERVER=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target quorvel-checkin quorvel-server

mkdir -p "$data"
log=$data/server.log
reset=()
[[ ${QUORVEL_DEMO_RESET:-0} == 1 ]] && reset=(--reset)
"$build/bin/quorvel-server" --data "$data" --port "$port" "${reset[@]}" >"$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; wait $server 2>/dev/null || true' EXIT

for _ in $(seq 100); do
  grep -q '^Listening:' "$log" && break
  kill -0 "$server" 2>/dev/null || { cat "$log" >&2; echo "demo: the reference server did not start" >&2; exit 1; }
  sleep 0.1
done
ca=$(sed -n 's/^CA: //p' "$log" | head -n 1)
echo "demo: reference server on https://localhost:$port/ (log: $log, CA: $ca)"
echo "demo: sign in as demo@quorvel.example / quorvel-demo (two-factor user: tfa@quorvel.example, code 123456)"

station=("$build/bin/quorvel-checkin" --server "https://localhost:$port/" --extra-ca "$ca" "$@")
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "demo: no display found; running the station in a virtual X display (xvfb-run)"
  xvfb-run -a -s "-screen 0 1280x800x24" "${station[@]}"
else
  "${station[@]}"
fi
