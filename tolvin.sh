#!/usr/bin/env bash
# The two commands of the README:
#   ./tolvin.sh run   install what is missing, build, start the program
#   ./tolvin.sh run --demo     the same on a demonstration folder (build/demo): a workshop held
#                              today, 30 made-up trainees, photos on (drawn camera without a webcam)
#   ./tolvin.sh test           install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD="$ROOT/build"
JOBS=${JOBS:-$(nproc)}

build() {
  ./scripts/install-deps.sh
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build "$BUILD" -j "$JOBS"
}

# The agency stand-in for the demo: HTTPS on 127.0.0.1 with a certificate made now, serving the
# fixture folder $1 (written by --make-demo). It ends with this script.
start_agency() {
  AGENCY_DIR="$BUILD/demo-agency"
  mkdir -p "$AGENCY_DIR"
  rm -f "$AGENCY_DIR/port"
  "$BUILD/tools/fake-agency/fake-agency" --make-cert "$AGENCY_DIR"
  "$BUILD/tools/fake-agency/fake-agency" --fixtures "$1" --cert "$AGENCY_DIR/cert.pem" \
    --key "$AGENCY_DIR/key.pem" --port-file "$AGENCY_DIR/port" --exit-with $$ \
    >"$AGENCY_DIR/log.txt" 2>&1 &
  AGENCY_PID=$!
  trap 'kill "$AGENCY_PID" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    [ -s "$AGENCY_DIR/port" ] && break
    sleep 0.1
  done
  if [ ! -s "$AGENCY_DIR/port" ]; then
    echo "The agency stand-in did not start; see $AGENCY_DIR/log.txt" >&2
    exit 1
  fi
  AGENCY_PORT=$(cat "$AGENCY_DIR/port")
}

run() {
  build
  # A machine without a webcam gets the drawn camera picture instead of ending the program when
  # photos are on (the Tolvin binary on its own keeps to real webcams).
  local env_args=(TOLVIN_CAMERA="${TOLVIN_CAMERA:-auto}")
  if [ "${1:-}" = "--demo" ]; then
    # Never the real program folder: the demo lives in build/demo and is rebuilt on every start.
    local demo="$BUILD/demo"
    start_agency "$demo/agency"
    "$BUILD/Tolvin" --make-demo "$demo" --agency "https://127.0.0.1:$AGENCY_PORT/cco" "$AGENCY_DIR/cert.pem"
    env_args+=(TOLVIN_HOME="$demo" TOLVIN_INSTANCE=TolvinDemo)
    echo "Demo folder: $demo"
    echo "Agency stand-in: https://127.0.0.1:$AGENCY_PORT/cco (uploads land in $demo/agency/uploads)"
    echo "Type the last five characters of a trainee's ID, for example:"
    sed -n '2,6p' "$demo/demo-roster.txt"
    sed -n '1,5p' "$demo/agency/demo-agency-roster.txt"
  fi
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    env "${env_args[@]}" "$BUILD/Tolvin"
  else
    echo "No display: starting under xvfb-run and taking a screenshot."
    env "${env_args[@]}" xvfb-run -a -s "-screen 0 1366x768x24" bash -c '
      "$1" & pid=$!
      sleep 5
      import -window root "$2" || true
      kill $pid 2>/dev/null || true
      wait $pid 2>/dev/null || true' _ "$BUILD/Tolvin" "$BUILD/screenshot.png"
    echo "Screenshot saved to $BUILD/screenshot.png"
  fi
}

test_all() {
  build
  cd "$BUILD"
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$JOBS"
}

case "${1:-}" in
  run) shift; run "$@" ;;
  test) test_all ;;
  *) echo "usage: $0 run | test" >&2; exit 2 ;;
esac
