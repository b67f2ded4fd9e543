#!/usr/bin/env bash
# Installers of several products and both bitnesses in one wine prefix, made by make-msi.sh from
# small folders: each product and architecture has an upgrade code of its own (a rebuild keeps
# it), so the 32- and 64-bit packages of one product install side by side and another product
# leaves them alone; a package of the same first three version numbers replaces the installed
# one in place; names beyond ASCII are shown by the installed entry; names that no code page
# holds, and versions beyond Windows Installer's, stop packing with the reason and leave nothing.
#   msi-products.sh WINEPREFIX RUNNER...
set -euo pipefail
prefix=$1
shift
runner=("$@")
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../scripts" && pwd)
# shellcheck source=test-folders.sh
. "$here/test-folders.sh"

work=$(mktemp -d)
installed=()
on_exit() {
    local msi
    for msi in "${installed[@]}"; do
        "${runner[@]}" msiexec /x "$msi" /qn >/dev/null 2>&1 || true
    done
    rm -rf "$work"
}
trap on_exit EXIT

# A folder with one file that says which package put it there.
folder() {
    local name=$1
    mkdir -p "$work/folders/$name"
    echo "$name" >"$work/folders/$name/ReadMe.txt"
    echo "$work/folders/$name"
}
# make-msi.sh NAME PRODUCT COMPANY VERSION ARCH: $work/NAME.msi
make() {
    local name=$1 product=$2 company=$3 version=$4 arch=$5 program_files=ProgramFiles64Folder
    [ "$arch" = x86 ] && program_files=ProgramFilesFolder
    "$scripts/make-msi.sh" "$(folder "$name")" "$work/$name.msi" "$product" "$company" "$version" \
        "$arch" "$program_files" || fail "make-msi.sh refused $name"
}
property() { msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"; }
install() {
    "${runner[@]}" msiexec /i "$(windows_path "$work/$1.msi")" /qn >"$work/msiexec.log" 2>&1 ||
        { cat "$work/msiexec.log" >&2; fail "msiexec /i $1.msi failed"; }
    installed+=("$(windows_path "$work/$1.msi")")
}
# The installed programs' entries, as "NAME|PUBLISHER|VERSION|LOCATION|NOMODIFY" lines (read from
# a registry export: UTF-16, so names beyond ASCII come through as they are).
entries() {
    local view
    : >"$work/uninstall.txt"
    # A 32-bit package's entry is in the 32-bit view of the registry.
    for view in 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
        'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall'; do
        rm -f "$work/uninstall.reg"
        "${runner[@]}" reg export "$view" "$(windows_path "$work/uninstall.reg")" /y >/dev/null 2>&1 || true
        [ ! -f "$work/uninstall.reg" ] || iconv -f UTF-16 -t UTF-8 "$work/uninstall.reg" >>"$work/uninstall.txt"
    done
    tr -d '\r' <"$work/uninstall.txt" | awk -F'=' '
        function flush() { if (name != "") print name "|" publisher "|" version "|" location "|" nomodify
                           name = publisher = version = location = nomodify = "" }
        /^\[/ { flush() }
        function text(s) { sub(/^"/, "", s); sub(/"$/, "", s); gsub(/\\\\/, "\\", s); return s }
        $1 == "\"DisplayName\"" { name = text($2) }
        $1 == "\"Publisher\"" { publisher = text($2) }
        $1 == "\"DisplayVersion\"" { version = text($2) }
        $1 == "\"InstallLocation\"" { location = text($2) }
        $1 == "\"NoModify\"" { nomodify = $2 }
        END { flush() }' | LC_ALL=C sort
}

# Upgrade codes: one per product and architecture, the same on every build.
make taxlink-64 TaxLink Talvo 1.1.0.0 x64
make taxlink-64-again TaxLink Talvo 1.1.0.0 x64
make taxlink-32 TaxLink Talvo 1.0.0.0 x86
make ledgerlink LedgerLink Kessel 2.0.0.0 x64
make japanese タックスリンク 株式会社タルボ 1.1.0.0 x64
codes=()
for name in taxlink-64 taxlink-32 ledgerlink japanese; do
    codes+=("$(property "$work/$name.msi" UpgradeCode)")
done
[ "$(property "$work/taxlink-64-again.msi" UpgradeCode)" = "${codes[0]}" ] ||
    fail "a rebuild of the same product has another upgrade code"
[ "$(printf '%s\n' "${codes[@]}" | sort -u | wc -l)" = 4 ] ||
    fail "products or architectures share an upgrade code: ${codes[*]}"
[ "$(TAXLINK_MSI_UPGRADE_CODE=01234567-89AB-CDEF-0123-456789ABCDEF "$scripts/make-msi.sh" \
    "$work/folders/taxlink-64" "$work/set.msi" TaxLink Talvo 1.1.0.0 x64 ProgramFiles64Folder &&
    property "$work/set.msi" UpgradeCode)" = "{01234567-89AB-CDEF-0123-456789ABCDEF}" ] ||
    fail "TAXLINK_MSI_UPGRADE_CODE does not set the upgrade code"
# Every installed entry names its publisher, in the names the package was given.
[ "$(property "$work/japanese.msi" Manufacturer)" = 株式会社タルボ ] &&
    [ "$(property "$work/japanese.msi" ProductName)" = タックスリンク ] ||
    fail "the Japanese names are not the .msi's: $(msiinfo export "$work/japanese.msi" Property)"

# Refused with the reason, and nothing left in the output folder (wixl's temporary files).
mkdir -p "$work/refused"
refused() {
    local reason=$1
    shift
    if "$scripts/make-msi.sh" "$work/folders/taxlink-64" "$work/refused/out.msi" "$@" \
        >"$work/refused.log" 2>&1; then
        fail "make-msi.sh packed $*"
    fi
    grep -q -- "$reason" "$work/refused.log" || fail "make-msi.sh refused $* without saying '$reason': $(cat "$work/refused.log")"
    [ -z "$(ls -A "$work/refused")" ] || fail "a refused package left $(ls -A "$work/refused")"
}
refused "no Windows code page holds" 'Tax漢' 'Ελλάς' 1.0.0.0 x64 ProgramFiles64Folder
refused "beyond what Windows Installer counts" TaxLink Talvo 256.0.0.0 x64 ProgramFiles64Folder
refused "cannot name the install folder" 'Tax/Link' Talvo 1.0.0.0 x64 ProgramFiles64Folder

# Both bitnesses of one product side by side, another product and the Japanese one beside them.
for name in taxlink-32 taxlink-64 ledgerlink japanese; do
    install "$name"
done
entries >"$work/entries"
program_files=$("${runner[@]}" cmd /c 'echo %ProgramFiles%' | tr -d '\r')
program_files_x86=$("${runner[@]}" cmd /c 'echo %ProgramFiles(x86)%' | tr -d '\r')
for wanted in "TaxLink|Talvo|1.0.0|$program_files_x86\\TaxLink\\|dword:00000001" \
    "TaxLink|Talvo|1.1.0|$program_files\\TaxLink\\|dword:00000001" \
    "LedgerLink|Kessel|2.0.0|$program_files\\LedgerLink\\|dword:00000001" \
    "タックスリンク|株式会社タルボ|1.1.0|$program_files\\タックスリンク\\|dword:00000001"; do
    grep -qxF "$wanted" "$work/entries" || fail "no installed entry '$wanted' in: $(cat "$work/entries")"
done
drive=$prefix/drive_c
for file in "Program Files (x86)/TaxLink" "Program Files/TaxLink" "Program Files/LedgerLink" \
    "Program Files/タックスリンク"; do
    [ -f "$drive/$file/ReadMe.txt" ] || fail "$file/ReadMe.txt is not installed"
done

# The fourth number: 1.1.0.5 over 1.1.0.0 replaces it, one entry.
make taxlink-64-5 TaxLink Talvo 1.1.0.5 x64
install taxlink-64-5
entries >"$work/entries"
[ "$(grep -c '^TaxLink|Talvo|1\.1\.0|' "$work/entries")" = 1 ] ||
    fail "1.1.0.5 over 1.1.0.0 leaves: $(cat "$work/entries")"
[ "$(cat "$drive/Program Files/TaxLink/ReadMe.txt")" = taxlink-64-5 ] || fail "1.1.0.5's file is not installed"
grep -q '^TaxLink|Talvo|1\.0\.0|' "$work/entries" || fail "the 64-bit upgrade removed the 32-bit package"

for msi in "${installed[@]}"; do
    "${runner[@]}" msiexec /x "$msi" /qn >/dev/null 2>&1 || true
done
installed=()
entries >"$work/entries"
! grep -q -e '^TaxLink|' -e '^LedgerLink|' -e '^タックスリンク|' "$work/entries" ||
    fail "uninstalling left: $(cat "$work/entries")"
echo "msi products: 2 bitnesses and 2 more products side by side, 1.1.0.5 in place of 1.1.0.0, Japanese names shown"
