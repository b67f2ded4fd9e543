#!/usr/bin/env bash
# Makes a fresh wine prefix for the Windows tests. HOME must be set before the prefix is made:
# the prefix's Documents folder becomes a link to it.
set -euo pipefail
prefix=$1 home=$2 stamp=$3
rm -rf "$prefix"
mkdir -p "$home"
export WINEPREFIX="$prefix" HOME="$home" WINEDEBUG=-all LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
unset DISPLAY WAYLAND_DISPLAY
wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
touch "$stamp"
