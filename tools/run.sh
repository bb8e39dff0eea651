#!/usr/bin/env bash
# Installs what is missing, builds, and starts the workstation on the
# built-in simulated calibrator. Arguments are passed to the workstation
# (for example --simulate orvel).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)"

bin=build/default/bin
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--simulate brask)

if [ -x "$bin/arm_brask" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting the workstation on a virtual one (xvfb-run)."
    echo "To see it, run this on a desktop session, or set QT_QPA_PLATFORM=vnc."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/arm_brask" "${args[@]}"
  fi
  exec "$bin/arm_brask" "${args[@]}"
fi
# Until the workstation is built: the command-line host of the library.
exec "$bin/orvelctl" "${args[@]}" measure
