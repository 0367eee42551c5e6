#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) in build-fuzz with clang and runs each for a while, seeded
# with the JSON fixtures under tests/data and the text seeds under fuzz/seeds (copied into
# build-fuzz/fuzz/corpus, which keeps growing from run to run; the source tree is never written).
#
# Usage: scripts/fuzz.sh [SECONDS | --smoke] [TARGET...]
#   SECONDS  per target (default 60); TARGET names (fuzz_guest_info, ...) limit the run
#   --smoke  5 seconds per target: the build works and no target fails at once
#
# One line per target with its executions and findings; exits non-zero when any target found
# something: a crash, a sanitizer report, an exception outside the station's failure types, a
# broken invariant ("FINDING: ..."), a time-out or running out of memory. The input that did it is
# kept under build-fuzz/fuzz/findings/<target>/ and the run's output under build-fuzz/fuzz/logs/;
# replay it with build-fuzz/fuzz/bin/<target> <file>.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVEL_FUZZ_BUILD_DIR:-$root/build-fuzz}

seconds=60
if [[ ${1:-} == --smoke ]]; then
  seconds=5
  shift
elif [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

"$root/scripts/install-deps.sh" --fuzz

# Clones in other folders share the compiler cache.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
# -O1: several times the executions of -O0, and the checks keep working.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_CXX_COMPILER=clang++-14 -DQUORVEL_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzz_all --parallel "$(( $(nproc) < 2 ? $(nproc) : 2 ))"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for bin in "$build"/fuzz/bin/fuzz_*; do targets+=("$(basename "$bin")"); done
fi

# The fuzz targets' own reports end the run at once; leaks of third-party libraries are named
# in the same suppressions file the sanitizer tests use.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:symbolize=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export TZ=Europe/Berlin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen

# Seeds: every JSON fixture as a whole input; a text target's seed file one input per line.
seed() {
  local name=$1 corpus=$2 file
  mkdir -p "$corpus"
  local seeds=$root/fuzz/seeds/$name.txt
  if [[ -f $seeds ]]; then
    if [[ $name == fuzz_check_in_settings ]]; then
      cp "$seeds" "$corpus/seed-0"
    elif [[ $name == fuzz_dns_sd_txt ]]; then
      # A record per line, its entries separated by tabs; the target reads the wire form.
      local i=0 entry
      while IFS= read -r line; do
        IFS=$'\t' read -r -a entries <<< "$line"
        for entry in "${entries[@]}"; do
          # shellcheck disable=SC2059
          printf "\\x$(printf '%02x' "${#entry}")%s" "$entry"
        done > "$corpus/seed-$i"
        i=$((i + 1))
      done < "$seeds"
    else
      local i=0
      while IFS= read -r line; do printf '%s' "$line" > "$corpus/seed-$i"; i=$((i + 1)); done < "$seeds"
    fi
  fi
  case $name in
    fuzz_scanner_marker|fuzz_domain_input|fuzz_http_dates|fuzz_check_in_settings|fuzz_dns_sd_txt) return ;;
  esac
  while IFS= read -r -d '' file; do
    local base
    base=$(basename "$file" .json)
    case $name in
      # The first byte picks the request and status (check-in answers) or the answer (accounts).
      fuzz_check_in_answers) for b in 00 01 02 03 04 05; do { printf "\\x$b"; cat "$file"; } > "$corpus/fixture-$b-$base"; done ;;
      fuzz_accounts) for b in 00 01; do { printf "\\x$b"; cat "$file"; } > "$corpus/fixture-$b-$base"; done ;;
      *) cp "$file" "$corpus/fixture-$base" ;;
    esac
  done < <(find "$root/tests/data" -name '*.json' -print0)
}

mkdir -p "$build/fuzz/logs" "$build/fuzz/findings"
failed=0
total_execs=0
printf '%-30s %12s %8s  %s\n' target executions seconds findings
for name in "${targets[@]}"; do
  bin=$build/fuzz/bin/$name
  [[ -x $bin ]] || { echo "fuzz: no target $name" >&2; exit 2; }
  corpus=$build/fuzz/corpus/$name
  findings=$build/fuzz/findings/$name
  log=$build/fuzz/logs/$name.log
  seed "$name" "$corpus"
  mkdir -p "$findings"
  before=$(find "$findings" -type f | wc -l)
  dict=()
  case $name in
    fuzz_scanner_marker|fuzz_domain_input|fuzz_http_dates|fuzz_check_in_settings|fuzz_dns_sd_txt) ;;
    *) dict=(-dict="$root/fuzz/json.dict") ;;
  esac
  start=$SECONDS
  status=0
  "$bin" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 -artifact_prefix="$findings/" > "$log" 2>&1 || status=$?
  took=$((SECONDS - start))
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  execs=${execs:-0}
  total_execs=$((total_execs + execs))
  new=$(( $(find "$findings" -type f | wc -l) - before ))
  if ((status != 0 || new > 0)); then
    failed=1
    what=$(grep -m1 -E 'FINDING:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY:' "$log" || echo "exit status $status")
    printf '%-30s %12s %8s  %s (%s)\n' "$name" "$execs" "$took" "$what" "$(ls -t "$findings" | head -1)"
  else
    printf '%-30s %12s %8s  %s\n' "$name" "$execs" "$took" none
  fi
done
printf '%-30s %12s\n' total "$total_execs"
exit $failed
