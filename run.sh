#!/usr/bin/env bash
# Sets up a fresh Debian/Ubuntu machine, builds Vantu and starts it: the whole game in a window when
# a display is present, otherwise a headless demo run of song 1002 that prints its results record.
# The content server of this machine (`vantu content serve`, port 8642, where the settings point by
# default) runs in the background while the game runs, unless something already listens there; its
# request log goes to build/content-server.log.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
cmake -S . -B build -G Ninja
cmake --build build

port=8642
server=""
stop_server() {
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
}
trap stop_server EXIT
if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  # The build writes the tree when it runs the content pipeline; otherwise it is brought up to date
  # here (a copy of what changed).
  build/app/vantu content build >/dev/null || echo "run.sh: the content-server tree is not up to date" >&2
  build/app/vantu content serve --port "$port" >build/content-server.log 2>&1 &
  server=$!
  # Its address is the log's first line once it listens.
  for _ in $(seq 50); do
    [ -s build/content-server.log ] || ! kill -0 "$server" 2>/dev/null && break
    sleep 0.1
  done
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run.sh: no content server, the game keeps its built-in catalogue:" >&2
    cat build/content-server.log >&2
    server=""
  fi
else
  echo "run.sh: port $port is taken; the game uses the content server already there" >&2
fi

status=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  build/app/vantu "$@" || status=$?
else
  build/app/vantu play --headless --song 1002 --autoplay "$@" || status=$?
fi
exit "$status"
