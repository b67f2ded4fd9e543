#!/usr/bin/env bash
# Installs what the builds need on a Debian 12 machine and generates the locales that the
# Windows tests run under. Safe to run again: it installs only what is missing.
set -euo pipefail

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

packages=(
    build-essential cmake ninja-build pkg-config locales
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    liblog4cxx-dev libexpat1-dev
    clang libclang-rt-14-dev
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386
    xvfb xauth xdotool imagemagick fonts-ipafont-gothic zenity
    msitools wixl lintian osslsigncode openssl binutils dpkg-dev zip unzip
    patchelf # the installed Linux program's library search path
    softhsm2 libengine-pkcs11-openssl # the signing tests: a key in a token
    python3 time # the start benchmarks' loops and a start's peak memory; the signing tests' TSA
)

# The 32-bit Windows program runs under 32-bit wine, an i386 package.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "setup: adding the i386 architecture"
    "${sudo_cmd[@]}" dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
        "${missing[@]}" >/dev/null
fi

# Wine takes its ANSI code page from the locale: a Japanese one gives code page 932. Listed in
# locale.gen as well, since a later upgrade of the locales package rebuilds the archive from it.
if ! grep -qx 'ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'ja_JP.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
fi
if ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    echo "setup: generating ja_JP.UTF-8"
    "${sudo_cmd[@]}" locale-gen >/dev/null
fi
