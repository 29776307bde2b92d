#!/bin/sh
# Installs the Debian packages the game needs to build, run and test.
# Does nothing when every package is already present. libx11-6 and libxtst6
# are loaded at run time by the window tests that press keys on the X server;
# xdotool plays the game program in its play test.
# espeak-ng speaks the professor's German sentences at build time (tools/speechgen).
set -e
PACKAGES="cmake ninja-build g++ clang make pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
libsdl2-dev libgl-dev libgl1-mesa-dri libode-dev libopenal-dev libopenal1 libvorbis-dev \
libcdio-dev libcdio-paranoia-dev \
libfreetype-dev xvfb xauth fonts-dejavu-core libclang-rt-14-dev libx11-6 libxtst6 espeak-ng xdotool"
MISSING=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        MISSING="$MISSING $p"
    fi
done
[ -z "$MISSING" ] && exit 0
echo "Installing:$MISSING"
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $MISSING
