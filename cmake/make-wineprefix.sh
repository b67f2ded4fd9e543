#!/usr/bin/env bash
# Makes a fresh wine prefix for the Windows tests. HOME must be set before the prefix is made:
# the prefix's Documents folder becomes a link to it.
set -euo pipefail
prefix=$1 home=$2 stamp=$3 loader=$4
rm -rf "$prefix"
mkdir -p "$home"
export WINEPREFIX="$prefix" HOME="$home" WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINELOADER="$loader"
unset DISPLAY WAYLAND_DISPLAY
"$loader" wineboot.exe -i </dev/null >/dev/null 2>&1
wineserver -w
# Ready only when a program really runs in it.
"$loader" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1 || {
    echo "make-wineprefix: no program runs in $prefix" >&2
    exit 1
}
wineserver -w
touch "$stamp"
