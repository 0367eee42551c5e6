#!/usr/bin/env bash
# Benchmarks, run on demand (never as tests, never in CI). Each prints its figures in one table.
# Usage: scripts/bench.sh BENCHMARK [COUNT]   (no argument: this list)
#   start  process start until the door is ready for the first scan: the station (Release build,
#          signed in, against the reference server on loopback) and, in the same run, a bare Qt
#          Quick Controls window (bench_bare_window) under the same virtual display; RUNS starts of
#          each (7 by default), interleaved, median, fastest and slowest, and the ratio of the
#          medians. Both report the age of their process when their first frame with a focused
#          field is shown (the kernel's start time, 10 ms steps), so library loading counts too.
#          Resident memory (VmRSS) of each is read right after that line, and the difference of
#          the medians is checked against 45 MB; exits non-zero beyond 2 x the bare window's
#          time or 45 MB more memory.
#   latency  a scan's time at round trips of 0, 50 and 100 ms (a delay proxy in front of the
#          reference server): SCANS scans per round trip (50 by default) on the real check-in page,
#          offscreen, from Enter to the result; median, p90, max, the time beyond the two round
#          trips and the TLS connections opened; exits non-zero beyond 2 x round trip + 15 ms or
#          with other than one connection per run (bench_scan_latency).
#   search  a large event's guest search (20,000 guests): the reference server's answer, reading,
#          sorting, filling the list and the first frame of rows (bench_guest_search, Google
#          Benchmark's table).
#   badge  badge in hand: LABELS name tags per round trip (20 by default) at round trips of 0 and
#          50 ms, auto print on the real check-in page to a label printer on loopback (62 x 29 mm);
#          from Enter to the label's last byte at the printer, and the station's own part (the
#          label document in hand to its last byte: rendering, raster, sending) apart; exits
#          non-zero when that part's p90 passes 100 ms (bench_badge_in_hand).
#   doors  the reference server under load: DOORS doors (4, 16 and 64 by default) each scanning
#          about once a second without waiting for the previous answer (lookup, then check-in),
#          20 s each, without and with one station searching the 20,000-guest event (9,999 per
#          page) back to back; check-ins per second, p50 and p99 of all scans, the worst door's
#          p99 and the slowest scan (bench_doors, a client of its own; Release build of the
#          server on its own).
#   soak   a day at the door: SCANS scans in a row (10000 by default; fewer for a quick check) on
#          the real check-in page, offscreen, against the reference server, each check-in printing
#          its name tag to PRINT: a label printer on loopback (label, the default), a private CUPS
#          queue (cups) or nowhere (none); resident memory, descriptors, sockets, the log's growth
#          per scan, the latency at the start and the end, and the user-interface thread's stalls
#          (a timer due every 5 ms: its lateness, p99 and max); exits non-zero when memory or
#          descriptors grow or a stall reaches 50 ms (bench_scan_soak).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVEL_BENCH_BUILD_DIR:-$root/build-release}
what=${1:-}
runs=${2:-7}

usage() {
  cat <<'EOF'
Usage: scripts/bench.sh BENCHMARK [COUNT] [PRINT]
  start [RUNS]     start until ready for the first scan, station against a bare window (7 runs)
  latency [SCANS]  scan latency at round trips of 0, 50 and 100 ms, TLS connections (50 scans each)
  badge [LABELS]   Enter to the name tag's last byte at a label printer, 0 and 50 ms (20 labels each)
  search           a 20,000-guest event's search: server answer, reading, sorting, list, first frame
  doors [N...]     doors scanning once a second against the server, with and without a big search
  soak [SCANS] [label|cups|none]
                   a day of scans with auto print: memory, descriptors, sockets, log, latency,
                   interface stalls (10000 scans, label printer)
EOF
}
if [[ $what == -h || $what == --help ]]; then
  usage
  exit 0
fi
[[ -n $what ]] || { usage >&2; exit 2; }

# The Release tree with the benchmarks and the reference server; builds only the targets given.
build_release() {
  "$root/scripts/install-deps.sh"
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_BENCH=ON \
    -DQUORVEL_BUILD_SERVER=ON >/dev/null
  cmake --build "$build" --parallel "$(nproc)" --target "$@"
}

# A benchmark behind the delay proxy: one process with the station's page and HTTP client, its
# delay proxy (and for badge the label printer), and the reference server as its child. The
# station logs every scan to the console; that goes to a file, the table to the terminal.
run_round_trips() {
  local name=$1 target=$2 count=$3 status=0
  build_release "$target" quorvel-server
  local console=$build/$target.console.txt
  QT_QPA_PLATFORM=offscreen "$build/bin/$target" "$count" 2>"$console" || status=$?
  if ((status != 0)); then
    grep -E '^round trip' "$console" >&2 || true
    echo "bench: $name failed (status $status); the station's log: $console" >&2
  fi
  exit "$status"
}
[[ $what == latency ]] && run_round_trips latency bench_scan_latency "${2:-50}"
[[ $what == badge ]] && run_round_trips badge bench_badge_in_hand "${2:-20}"

# The guest search of the large sample event, in Google Benchmark's own table.
if [[ $what == search ]]; then
  build_release bench_guest_search quorvel-server
  console=$build/bench_guest_search.console.txt
  echo
  echo "Guest search of a 20,000-guest event, $(nproc) cores, offscreen, Release build"
  status=0
  QT_QPA_PLATFORM=offscreen "$build/bin/bench_guest_search" --benchmark_format=console 2>"$console" || status=$?
  # The answer's size, from the benchmark's preparation.
  grep -E '^answer:' "$console" || true
  if ((status != 0)); then
    echo "bench: search failed (status $status); its output: $console" >&2
  fi
  exit "$status"
fi

# Doors against the reference server alone: its own Release build, a fresh data directory.
if [[ $what == doors ]]; then
  shift
  sizes=("${@:-4 16 64}")
  read -r -a sizes <<<"${sizes[*]}"
  sbuild=${QUORVEL_BENCH_SERVER_BUILD_DIR:-$root/build-server-release}
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
  cmake -S "$root/server" -B "$sbuild" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_SERVER_BENCH=ON \
    -DQUORVEL_BUILD_TESTS=OFF >/dev/null
  cmake --build "$sbuild" --parallel "$(nproc)" --target quorvel-server bench_doors
  data=$(mktemp -d /tmp/quorvel-doors.XXXXXX)
  trap 'kill "$server" 2>/dev/null || true; rm -rf "$data"' EXIT
  # The simulated doors all come from this machine's one address; real doors each have their own.
  "$sbuild/bin/quorvel-server" --data "$data" --port 0 --quiet --max-connections-per-address 4096 \
    >"$data/server.txt" 2>&1 &
  server=$!
  for _ in $(seq 300); do grep -q '^Listening:' "$data/server.txt" && break; sleep 0.2; done
  url=$(sed -n 's/^Listening: //p' "$data/server.txt")
  [[ -n $url ]] || { cat "$data/server.txt" >&2; exit 1; }
  echo
  echo "Doors scanning once a second, 20 s a run, $(nproc) cores, Release build; latency in ms, scan to check-in answer"
  echo "doors | search | checkins/s | p50 | p99 | worst door p99 | max | searches / failed"
  first=1
  for n in "${sizes[@]}"; do
    for search in 0 1; do
      "$sbuild/bin/bench_doors" "$url" "$data/ca.pem" "$n" 20 "$search" "$first"
      first=$((first + n * 21))
    done
  done
  exit 0
fi

# A day at the door: the benchmark starts its own reference server and keeps its files in
# temporary folders.
if [[ $what == soak ]]; then
  scans=${2:-10000}
  print=${3:-label}
  build_release bench_scan_soak quorvel-server
  # The station's console log (as long as its log file) goes to a file beside the build.
  console=$build/bench_scan_soak.console.txt
  echo "bench: the station's console log goes to $console" >&2
  QT_QPA_PLATFORM=offscreen QUORVEL_SOAK_CONSOLE=$console exec "$build/bin/bench_scan_soak" "$scans" "$print"
fi

[[ $what == start ]] || { echo "bench: unknown benchmark '$what'" >&2; usage >&2; exit 2; }

build_release quorvel-checkin quorvel-server bench_bare_window

scratch=$(mktemp -d /tmp/quorvel-bench.XXXXXX)
cleanup() {
  jobs -p | xargs -r kill 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$scratch/home" "$scratch/run" "$scratch/server"
chmod 700 "$scratch/run"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share \
  XDG_RUNTIME_DIR=$scratch/run QUORVEL_BENCH_BUILD="$build" QUORVEL_BENCH_SCRATCH="$scratch" \
  QUORVEL_BENCH_RUNS="$runs"

"$build/bin/quorvel-server" --data "$scratch/server" --port 0 --quiet >"$scratch/server.log" 2>&1 &
for _ in $(seq 150); do grep -q '^Listening:' "$scratch/server.log" && break; sleep 0.2; done
export QUORVEL_BENCH_SERVER=$(sed -n 's#^Listening: https://localhost:\([0-9]*\)/$#https://localhost:\1/#p' "$scratch/server.log")
export QUORVEL_BENCH_CA=$(sed -n 's/^CA: //p' "$scratch/server.log")
[[ -n $QUORVEL_BENCH_SERVER ]] || { cat "$scratch/server.log" >&2; echo "bench: the reference server did not start" >&2; exit 1; }

Xvfb :97 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
export DISPLAY=:97
sleep 1

dbus-run-session -- bash ${QUORVEL_BENCH_TRACE:+-x} -c '
  set -euo pipefail
  eval "$(printf quorvel-bench | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
  station=("$QUORVEL_BENCH_BUILD/bin/quorvel-checkin" --server "$QUORVEL_BENCH_SERVER" --extra-ca "$QUORVEL_BENCH_CA")
  # Waits for the ready line of one start and prints its milliseconds and its resident memory
  # (kB) right after.
  measure() {
    local log=$QUORVEL_BENCH_SCRATCH/run.log rss=0
    "$@" >"$log" 2>&1 &
    local pid=$!
    for _ in $(seq 600); do
      if grep -q "ready for the first scan on" "$log"; then break; fi
      sleep 0.05
    done
    rss=$(sed -n "s/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p" "/proc/$pid/status" 2>/dev/null || true)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    local ms
    ms=$(sed -n "s/.*ready for the first scan on [^ ]* \([0-9]*\) ms.*/\1/p" "$log" | head -n 1)
    echo "${ms:-none} ${rss:-0}"
  }

  # Sign in once, as staff would; the keyring keeps the sign-in for the measured starts.
  "${station[@]}" >"$QUORVEL_BENCH_SCRATCH/signin.log" 2>&1 &
  pid=$!
  for _ in $(seq 300); do grep -q "Is Logged In: false" "$QUORVEL_BENCH_SCRATCH/signin.log" && break; sleep 0.1; done
  sleep 2
  xdotool type --delay 10 demo@quorvel.example; xdotool key Tab
  xdotool type --delay 10 quorvel-demo; xdotool key Return
  for _ in $(seq 300); do grep -q "ready for the first scan" "$QUORVEL_BENCH_SCRATCH/signin.log" && break; sleep 0.1; done
  grep -q "ready for the first scan" "$QUORVEL_BENCH_SCRATCH/signin.log" || { echo "bench: the sign-in did not reach the door" >&2; exit 1; }
  kill "$pid"; wait "$pid" 2>/dev/null || true

  bare=(); door=(); bareRss=(); doorRss=()
  for _ in $(seq "$QUORVEL_BENCH_RUNS"); do
    # A start that never reported (the last one still ending, say) is left out.
    read -r ms kb < <(measure "$QUORVEL_BENCH_BUILD/bin/bench_bare_window" --stay)
    [[ $ms == none ]] || { bare+=("$ms"); bareRss+=("$kb"); }
    read -r ms kb < <(measure "${station[@]}")
    [[ $ms == none ]] || { door+=("$ms"); doorRss+=("$kb"); }
  done
  stats() { printf "%s\n" "$@" | sort -n | awk "{ v[NR] = \$1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf \"%d %d %d\\n\", m, v[1], v[NR] }"; }
  read -r bm bmin bmax < <(stats "${bare[@]}")
  read -r dm dmin dmax < <(stats "${door[@]}")
  read -r brm brmin brmax < <(stats "${bareRss[@]}")
  read -r drm drmin drmax < <(stats "${doorRss[@]}")
  echo
  echo "Start until ready for the first scan, $QUORVEL_BENCH_RUNS starts each, $(nproc) cores, Xvfb, Release build"
  printf "| %-36s | %9s | %9s | %9s |\n" "" "median" "fastest" "slowest"
  printf "|%s|%s|%s|%s|\n" "--------------------------------------" "-----------" "-----------" "-----------"
  printf "| %-36s | %6d ms | %6d ms | %6d ms |\n" "bare Qt Quick Controls window" "$bm" "$bmin" "$bmax"
  printf "| %-36s | %6d ms | %6d ms | %6d ms |\n" "station, signed in, check-in page" "$dm" "$dmin" "$dmax"
  printf "| %-36s | %6d MB | %6d MB | %6d MB |\n" "resident memory, bare window" "$((brm / 1024))" "$((brmin / 1024))" "$((brmax / 1024))"
  printf "| %-36s | %6d MB | %6d MB | %6d MB |\n" "resident memory, station" "$((drm / 1024))" "$((drmin / 1024))" "$((drmax / 1024))"
  awk -v d="$dm" -v b="$bm" -v dr="$drm" -v br="$brm" "BEGIN {
    printf \"station / bare window: %.2f (limit 2); memory: station %+.0f MB beside the bare window (limit 45 MB)\\n\", d / b, (dr - br) / 1024
    exit (d > 2 * b || dr - br > 45 * 1024) ? 1 : 0 }"
'
