#!/usr/bin/env bash
# Runs a command for a Wayland test: as an ordinary user (cage refuses root: as root, the user
# named by QUORVEL_WAYLAND_USER, default nobody), with a private 0700 runtime folder and home
# under FOLDER, and cage's headless back end in the environment. With --cage the command is
# cage's one client (the headless output is 1280x720); without, the command starts its own cage
# (the kiosk session's program).
# Usage: as_wayland_user.sh [--cage] FOLDER -- COMMAND [ARGS...]
# Exits 77 (a skip) when cage or grim is not installed. FOLDER/run is XDG_RUNTIME_DIR and
# FOLDER/home is HOME; both, and FOLDER itself, are given to the user.
set -euo pipefail
in_cage=false
if [[ ${1:-} == --cage ]]; then in_cage=true; shift; fi
folder=$1
shift
[[ ${1:-} == -- ]] && shift
for tool in cage grim; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done

mkdir -p "$folder/run" "$folder/home"
chmod 0700 "$folder/run"
run_as=()
if [[ $(id -u) -eq 0 ]]; then
  user=${QUORVEL_WAYLAND_USER:-nobody}
  chown -R "$user:" "$folder"
  run_as=(runuser -u "$user" --)
fi
environment=(
  HOME="$folder/home" XDG_RUNTIME_DIR="$folder/run" XDG_CONFIG_HOME="$folder/home/.config"
  XDG_DATA_HOME="$folder/home/.local/share" XDG_CACHE_HOME="$folder/home/.cache"
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
  QT_QPA_PLATFORM=wayland
)
# Not the caller's display or bus: the command gets the compositor's and a bus of its own.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
if ! $in_cage; then
  exec "${run_as[@]}" env "${environment[@]}" dbus-run-session -- "$@"
fi
# cage ends with its client but not with its client's status: the client leaves it in a file.
status=$folder/run/client-status
rm -f "$status"
"${run_as[@]}" env "${environment[@]}" dbus-run-session -- \
  cage -d -- sh -c '"$@"; echo $? >"$0"' "$status" "$@" || true
[[ -s $status ]] || { echo "as_wayland_user.sh: cage ended before its client reported" >&2; exit 1; }
exit "$(cat "$status")"
