#!/usr/bin/env bash
# The installed layout without a package: the runtime component installed
# under a scratch prefix, and a portable copy (the program with the library
# beside it). In each, orvelctl must find its library and run a short
# verification on the simulator with a home folder of its own.
#   install_layout_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

prefix=$scratch/usr
cmake --install "$build" --prefix "$prefix" --component runtime > "$scratch/install.log"
libraries=$(find "$prefix/lib" -name liborvel.so -printf '%h\n')
[ -n "$libraries" ] || { echo "no liborvel.so installed under $prefix/lib"; exit 1; }
for f in "$prefix/bin/orvelctl" "$prefix/bin/calsim" "$libraries/libEksisExchangeSim.so" \
         "$prefix/share/orvel/Errors.xml" "$prefix/share/orvel/ModelCodes.ini"; do
  [ -e "$f" ] || { echo "not installed: $f"; exit 1; }
done
[ ! -e "$prefix/bin/liborvel.so" ] || { echo "the library landed beside the programs"; exit 1; }

portable=$scratch/portable
mkdir -p "$portable"
cp "$prefix/bin/orvelctl" "$libraries/liborvel.so" "$portable/"

for program in "$prefix/bin/orvelctl" "$portable/orvelctl"; do
  home=$(mktemp -d -p "$scratch")
  echo "== $program"
  # A completed run ends with 0, or 5 when a channel is out of tolerance
  # (the simulated bench has transmitters that are).
  status=0
  (cd "$home" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u ORVEL_PORTS_DIR HOME="$home" \
     "$program" --simulate brask --virtual-clock verify --points 0,100 > "$home/result.csv") ||
    status=$?
  if [ $status -ne 0 ] && [ $status -ne 5 ]; then
    echo "$program failed with exit code $status"; exit 1
  fi
  # The header and a row per point and channel.
  rows=$(grep -c '^[0-9]' "$home/result.csv" || true)
  [ "$rows" -ge 2 ] || { echo "no result rows:"; cat "$home/result.csv"; exit 1; }
done
echo "both layouts ran"
