#!/usr/bin/env bash
# Checks that a shipped folder's images are stripped and that the kept symbols are theirs: every
# IMAGE.debug under SYMBOLS has its image at the same place in FOLDER, the image's debug link
# names it with its CRC, and (ELF) both carry the same build id. At least MIN must be kept.
#   check-symbols.sh FOLDER SYMBOLS MIN
set -euo pipefail
folder=$1 symbols=$2 min=$3
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
tool() {
    case $(od -An -tx1 -N2 -- "$2" | tr -d ' \n') in
    4d5a) echo "x86_64-w64-mingw32-$1" ;;
    *) echo "$1" ;;
    esac
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
linked=0
while IFS= read -r -d '' image; do
    case $(od -An -tx1 -N4 -- "$image" | tr -d ' \n') in 7f454c46 | 4d5a*) ;; *) continue ;; esac
    relative=${image#"$folder"/}
    objdump=$(tool objdump "$image") objcopy=$(tool objcopy "$image")
    ! "$objdump" -h -- "$image" | grep ' \.debug_' >/dev/null || fail "$relative ships with debug information"
    if [ "$(od -An -tx1 -N4 -- "$image" | tr -d ' \n')" = 7f454c46 ]; then
        ! readelf -S -- "$image" | grep ' \.symtab ' >/dev/null || fail "$relative ships with a symbol table"
    else
        # The COFF header's symbol count.
        pe=$(od -An -tu4 -j60 -N4 -- "$image" | tr -d ' \n')
        [ "$(od -An -tu4 -j$((pe + 16)) -N4 -- "$image" | tr -d ' \n')" = 0 ] || fail "$relative ships with a symbol table"
    fi
    debug=$symbols/$relative.debug
    [ -f "$debug" ] || continue
    "$objdump" -h -- "$image" | grep ' \.gnu_debuglink ' >/dev/null || fail "$relative has no debug link"
    # The link as objcopy makes it for the kept file, against the shipped one: name and CRC.
    cp -- "$image" "$work/relinked"
    "$objcopy" --remove-section=.gnu_debuglink -- "$work/relinked"
    (cd "$(dirname "$debug")" && "$objcopy" --add-gnu-debuglink="$(basename "$debug")" -- "$work/relinked")
    [ "$("$objdump" -s -j .gnu_debuglink -- "$image" | tail -n +4)" = \
        "$("$objdump" -s -j .gnu_debuglink -- "$work/relinked" | tail -n +4)" ] ||
        fail "$relative's debug link does not match the CRC of $(basename "$debug")"
    # What the image had: debug information, or (a plain Release build) its symbol table.
    "$objdump" -h -- "$debug" | grep ' \.debug_info ' >/dev/null || [ -n "$("$objdump" -t -- "$debug" 2>/dev/null | grep -v -e '^$' -e 'SYMBOL TABLE' -e 'file format' | head -n 1)" ] ||
        fail "$(basename "$debug") holds neither debug information nor symbols"
    if [ "$objdump" = objdump ]; then
        id=$(readelf -n -- "$image" | sed -n 's/.*Build ID: //p')
        [ -n "$id" ] && [ "$id" = "$(readelf -n -- "$debug" 2>/dev/null | sed -n 's/.*Build ID: //p')" ] ||
            fail "$relative's build id '$id' is not the one of $(basename "$debug")"
    fi
    linked=$((linked + 1))
done < <(find "$folder" -type f -print0)
while IFS= read -r -d '' debug; do
    relative=${debug#"$symbols"/}
    [ -f "$folder/${relative%.debug}" ] || fail "$relative is kept for no shipped image"
done < <(find "$symbols" -type f -print0)
[ $linked -ge "$min" ] || fail "only $linked images link to kept symbols, $min expected"
echo "symbols: $linked images stripped, each linked to its kept .debug file"
