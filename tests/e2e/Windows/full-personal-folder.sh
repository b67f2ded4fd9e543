#!/usr/bin/env bash
# Runs the Windows test of a full documents folder with a small file system mounted for it:
#   full-personal-folder.sh WINE_RUN TEST_PROGRAM FILTER
# The test, told the folder by TAXLINK_FULL_FOLDER, points the user's `Personal` shell folder at
# it and fills it. Without the superuser or a tmpfs the test is skipped (77).
set -u
run=$1 program=$2 filter=$3
if [ "$(id -u)" != 0 ]; then
    echo "mounting a file system needs the superuser: skipped"
    exit 77
fi
# A short plain path of its own, not the build folder's: the checkout may sit at a long path with
# characters beyond ASCII, which would put the day's log past what its name may hold.
folder=$(mktemp -d "${TMPDIR:-/tmp}/taxlink-full.XXXXXX") || exit 1
if ! mount -t tmpfs -o size=256k,mode=0700 taxlink-full "$folder"; then
    rmdir "$folder"
    echo "no tmpfs could be mounted: skipped"
    exit 77
fi
# Lazily: a wine helper may still hold a file there for a moment.
trap 'umount -l "$folder"; rmdir "$folder"' EXIT
TAXLINK_FULL_FOLDER="Z:${folder//\//\\}" "$run" "$program" --gtest_filter="$filter"
