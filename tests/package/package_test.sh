#!/usr/bin/env bash
# The Debian package as a lab's administrator installs it: build it, list
# it, install it with apt-get (which resolves the declared dependencies),
# run the installed orvelctl from /usr/bin with a home folder of its own,
# and remove the package again, also when a step fails on the way.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
skip=77

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a package needs root"
  exit $skip
fi

# One install at a time on this machine: a test of another build tree
# waits here instead of replacing the package under this one.
exec 9> /var/lock/orvel-package-test.lock
flock -w 900 9

if dpkg-query -W -f='${Status}' orvel 2>/dev/null | grep -q "ok installed"; then
  echo "orvel is installed on this machine already; the test would replace it. Remove it first."
  exit 1
fi

scratch=$(mktemp -d)
installed=0
cleanup() {
  if [ $installed -eq 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y -qq orvel \
      > "$scratch/purge.log" 2>&1 || { echo "!! could not remove orvel:"; cat "$scratch/purge.log"; }
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

echo "== build the package"
start=$SECONDS
rm -f "$build"/orvel_*.deb "$build"/orvel-dev_*.deb
cmake --build "$build" --target package > "$scratch/package.log" 2>&1 ||
  { cat "$scratch/package.log"; exit 1; }
debs=("$build"/orvel_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "no orvel_*.deb in $build"; exit 1; }
echo "   $(basename "$deb") in $((SECONDS - start)) s"

echo "== its contents"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb --contents "$deb" | awk '{print $6}' > "$scratch/contents"
cat "$scratch/contents"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for path in ./usr/bin/arm_brask ./usr/bin/orvelctl ./usr/bin/calsim \
            ./usr/lib/$multiarch/orvel/liborvel.so \
            ./usr/lib/$multiarch/orvel/libEksisExchangeSim.so \
            ./usr/share/orvel/Errors.xml ./usr/share/orvel/ModelCodes.ini \
            ./usr/share/man/man1/arm_brask.1.gz ./usr/share/man/man1/orvelctl.1.gz \
            ./usr/share/man/man1/calsim.1.gz ./usr/share/applications/orvel-arm-brask.desktop \
            ./usr/share/applications/orvel-arm-brask-training.desktop \
            ./usr/share/icons/hicolor/scalable/apps/orvel.svg; do
  grep -qxF "$path" "$scratch/contents" || { echo "missing from the package: $path"; exit 1; }
done

echo "== install"
# Everything the package needs is there already on a prepared machine
# (tools/install-deps.sh); the test does not pull anything else in, so that
# removing the package leaves the machine as it was.
apt-get install -s "$deb" > "$scratch/plan" 2>&1 || { cat "$scratch/plan"; exit 1; }
extra=$(awk '$1 == "Inst" && $2 != "orvel" {print $2}' "$scratch/plan")
if [ -n "$extra" ]; then
  echo "the package would pull in packages this machine lacks: $extra"
  echo "(tools/install-deps.sh installs them)"
  exit 1
fi
installed=1
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq "$deb" \
  > "$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; exit 1; }
grep -q "dialout" "$scratch/install.log" ||
  { echo "the installation did not mention the dialout group:"; cat "$scratch/install.log"; exit 1; }

echo "== run the installed orvelctl"
home=$scratch/home
mkdir -p "$home"
# A completed run ends with 0, or 5 when a channel is out of tolerance (the
# simulated bench has transmitters that are).
status=0
(cd "$home" && env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 \
   /usr/bin/orvelctl --simulate brask --virtual-clock verify --points 0,100) > "$scratch/result.csv" ||
  status=$?
cat "$scratch/result.csv"
if [ $status -ne 0 ] && [ $status -ne 5 ]; then
  echo "the installed orvelctl failed with exit code $status"; exit 1
fi
rows=$(grep -c '^[0-9]' "$scratch/result.csv" || true)
[ "$rows" -ge 2 ] || { echo "no result rows"; exit 1; }

echo "== remove"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y -qq orvel \
  > "$scratch/purge.log" 2>&1 || { cat "$scratch/purge.log"; exit 1; }
installed=0
[ ! -e /usr/bin/orvelctl ] || { echo "/usr/bin/orvelctl is still there"; exit 1; }
echo "package test passed in $SECONDS s"
