#!/usr/bin/env bash
# Builds the Debian packages quorvel-checkin and quorvel-server (Release build in build-package,
# packages in build-package/packages).
# Usage: scripts/package.sh [--install-check]
#   --install-check  then installs both into this machine (apt, as root) and checks them as
#                    installed: the station's --self-test in a virtual display, every library it
#                    loaded comes from a package that its dependencies pull in, the launcher
#                    files are where a desktop looks, and the server starts as its own user
#                    with its data under /var/lib/quorvel-server and answers over HTTPS; the
#                    kiosk session's unit passes systemd-analyze verify and its user exists.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUORVEL_PACKAGE_BUILD_DIR:-$root/build-package}
check=false
[[ ${1:-} == --install-check ]] && check=true

"$root/scripts/install-deps.sh"
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF \
  -DQUORVEL_BUILD_SERVER=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
station_deb=$(ls "$build"/packages/quorvel-checkin_*.deb)
server_deb=$(ls "$build"/packages/quorvel-server_*.deb)
echo "package: $station_deb"
echo "package: $server_deb"
$check || exit 0

fail() { echo "package check: $*" >&2; exit 1; }
SUDO=()
[[ $(id -u) -eq 0 ]] || SUDO=(sudo)
scratch=$(mktemp -d /tmp/quorvel-package.XXXXXX)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# apt resolves the dependencies from the archive, as on a venue's machine.
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "$station_deb" "$server_deb" >/dev/null

for f in /usr/bin/quorvel-checkin /usr/bin/quorvel-server \
  /usr/share/applications/example.quorvel.checkin.desktop /usr/share/metainfo/example.quorvel.checkin.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/example.quorvel.checkin.svg \
  /usr/share/icons/hicolor/256x256/apps/example.quorvel.checkin.png \
  /usr/share/man/man1/quorvel-checkin.1.gz /usr/share/man/man1/quorvel-server.1.gz \
  /usr/share/doc/quorvel-checkin/fonts/RobotoSerif-OFL.txt /lib/systemd/system/quorvel-server.service \
  /lib/systemd/system/quorvel-kiosk.service /usr/libexec/quorvel-checkin/quorvel-kiosk-session; do
  [[ -e $f ]] || fail "$f is not installed"
done
desktop-file-validate /usr/share/applications/example.quorvel.checkin.desktop
appstreamcli validate --no-net /usr/share/metainfo/example.quorvel.checkin.metainfo.xml >/dev/null
quorvel-checkin --version | grep -q '^quorvel-checkin ' || fail "quorvel-checkin --version printed nothing"

# The installed station, in a home of its own, under a virtual X display like a desktop's.
mkdir -p "$scratch/home"
HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_DATA_HOME=$scratch/home/.local/share \
  xvfb-run -a -s "-screen 0 1280x800x24" env LD_DEBUG=libs LD_DEBUG_OUTPUT="$scratch/ld" \
  /usr/bin/quorvel-checkin --self-test >"$scratch/self-test.log" 2>&1 \
  || { cat "$scratch/self-test.log" >&2; fail "the installed station's --self-test failed"; }
echo "package check: the installed station's self-test passed"

# Every library the station loaded, plugins and QML modules included, must come from a package
# that quorvel-checkin's dependencies pull in; else a venue's machine without our build
# dependencies would miss it.
# The web engine is only recommended (the guest's web page goes to the browser without it), but
# apt installs recommendations and the self-test opens that page, so its closure counts too.
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances quorvel-checkin qml6-module-qtwebengine 2>/dev/null | sed -n 's/^ *|\{0,1\}\(Pre\)\{0,1\}Depends: <\{0,1\}\([^ >]*\)>\{0,1\}$/\2/p; s/^\([^ ].*\)$/\1/p' \
  | sed 's/:amd64$//' | sort -u >"$scratch/closure"
# Only the station's own process: the helpers it starts (D-Bus, GStreamer's plugin scanner) are
# other packages' business.
station_log=$(grep -l 'initialize program: /usr/bin/quorvel-checkin' "$scratch"/ld.* | head -n 1)
[[ -n $station_log ]] || fail "no record of the libraries the station loaded"
sed -n 's/.*calling init: //p' "$station_log" | sort -u | grep -vx /usr/bin/quorvel-checkin >"$scratch/loaded" || true
for family in Roboto "Material Icons"; do fc-match -f '%{file}\n' "$family" >>"$scratch/loaded"; done
# One dpkg query for all; a file it does not know by that name is asked again by its real path
# and by its name without /usr (Debian's merged /usr registers some libraries under /lib).
xargs -a "$scratch/loaded" -d '\n' dpkg -S 2>/dev/null | sed -E 's#^([^:,]+)[^ ]* (/.*)$#\2 \1#' >"$scratch/owners" || true
missing=()
while read -r file; do
  package=$(awk -v f="$file" '$1 == f { print $2; exit }' "$scratch/owners")
  if [[ -z $package ]]; then
    owner=$(dpkg -S "$(realpath "$file")" 2>/dev/null || dpkg -S "${file#/usr}" 2>/dev/null || true)
    package=${owner%%:*}
  fi
  [[ -n $package ]] || fail "$file belongs to no package"
  grep -qx "$package" "$scratch/closure" || missing+=("$package ($file)")
done <"$scratch/loaded"
((${#missing[@]} == 0)) || fail "quorvel-checkin loads from packages its dependencies do not pull in: ${missing[*]}"
echo "package check: $(wc -l <"$scratch/loaded") loaded files, all from its dependencies"

# The kiosk session: its user and private folder from postinst, and a unit systemd accepts as
# written (its program, user, PAM login on tty1, documentation).
getent passwd quorvel-kiosk >/dev/null || fail "the package made no quorvel-kiosk user"
[[ $(stat -c '%U %a' /var/lib/quorvel-kiosk) == "quorvel-kiosk 700" ]] \
  || fail "/var/lib/quorvel-kiosk is not the kiosk user's private folder: $(stat -c '%U %a' /var/lib/quorvel-kiosk)"
if command -v systemd-analyze >/dev/null; then
  # The man page is checked above as a file; a machine without man-db cannot open it.
  verify=$(systemd-analyze verify --man=no /lib/systemd/system/quorvel-kiosk.service 2>&1) \
    || fail "systemd-analyze verify quorvel-kiosk.service: $verify"
  [[ -z $verify ]] || fail "systemd-analyze verify quorvel-kiosk.service: $verify"
  echo "package check: quorvel-kiosk.service verified"
else
  fail "systemd-analyze is missing: the kiosk unit cannot be checked"
fi

# The server as its unit runs it: its own user, data under /var/lib, the CA's path on stdout.
getent passwd quorvel-server >/dev/null || fail "the package made no quorvel-server user"
if command -v systemd-analyze >/dev/null; then
  systemd-analyze verify /lib/systemd/system/quorvel-server.service 2>&1 | grep -v 'Failed to prepare' >&2 || true
fi
"${SUDO[@]}" runuser -u quorvel-server -- /usr/bin/quorvel-server --data /var/lib/quorvel-server --port 0 \
  --quiet >"$scratch/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 150); do
  grep -q '^Listening:' "$scratch/server.log" && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$scratch/server.log" >&2; fail "the installed server did not start"; }
  sleep 0.2
done
grep -q '^Listening:' "$scratch/server.log" || fail "the installed server did not listen within 30 s"
ca=$(sed -n 's/^CA: //p' "$scratch/server.log")
port=$(sed -n 's#^Listening: https://[^:]*:\([0-9]*\)/$#\1#p' "$scratch/server.log")
[[ $ca == /var/lib/quorvel-server/* ]] || fail "the server's CA is not under /var/lib/quorvel-server: $ca"
"${SUDO[@]}" curl -fsS --cacert "$ca" "https://localhost:$port/proxy/api/public/translations/languages" >/dev/null \
  || fail "the installed server did not answer"
echo "package check: the installed server started as quorvel-server and answered (CA: $ca)"
