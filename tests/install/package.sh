#!/usr/bin/env bash
# Packs the build with CPack into a fresh folder and checks what each package holds.
#   package.sh BUILD EXPECTED PROGRAM
# EXPECTED lists the installed folder's paths; every package must hold exactly those, under its
# top folder (the archives) or under /opt/taxlink (the .deb).
set -euo pipefail
build=$1 expected=$2 program=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
LC_ALL=C sort "$expected" >"$work/wanted"

# The listed paths below `top`, files and links only, from a listing of one path a line.
compare() {
    local package=$1 top=$2
    sed -n "s#^\./##; s#^${top}/##p" | grep -v -e '/$' -e '^$' | LC_ALL=C sort >"$work/found"
    diff -u "$work/wanted" "$work/found" || fail "$package holds other files than listed"
    echo "$package: $(wc -l <"$work/found") files, $(stat -c %s "$work/out/$package") bytes"
}

shopt -s nullglob
packages=("$work/out"/*.zip "$work/out"/*.tar.gz "$work/out"/*.deb)
[ ${#packages[@]} -gt 0 ] || fail "cpack made no package"
case $program in
*.exe)
    zips=("$work/out"/TaxLink-1.0.0.0-win*.zip)
    [ ${#zips[@]} -eq 1 ] || fail "expected one ZIP, found: ${packages[*]##*/}"
    zip=${zips[0]##*/}
    unzip -Z1 "$work/out/$zip" | compare "$zip" "${zip%.zip}"
    ;;
*)
    tgz=TaxLink-1.0.0.0-Linux.tar.gz deb=taxlink_1.0.0.0_amd64.deb
    [ -f "$work/out/$tgz" ] && [ -f "$work/out/$deb" ] ||
        fail "expected $tgz and $deb, found: ${packages[*]##*/}"
    tar tzf "$work/out/$tgz" | compare "$tgz" "${tgz%.tar.gz}"
    dpkg-deb --fsys-tarfile "$work/out/$deb" | tar t | compare "$deb" opt/taxlink
    [ "$(dpkg-deb -f "$work/out/$deb" Version)" = 1.0.0.0 ] || fail "$deb is not version 1.0.0.0"
    # The unpacked archive runs where it lands.
    tar xzf "$work/out/$tgz" -C "$work"
    code=0
    HOME=$work XDG_CONFIG_HOME=$work/.config "$work/${tgz%.tar.gz}/$program" --exit-code=3 || code=$?
    [ $code -eq 3 ] || fail "the unpacked program ended with $code, not the engine's 3"
    ;;
esac
