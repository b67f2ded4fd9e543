#!/usr/bin/env bash
# Packs the build with CPack into a fresh folder and checks what each package holds and does.
#   package.sh BUILD EXPECTED PROGRAM VERSION [WINEPREFIX RUNNER...]
# EXPECTED lists the installed folder's paths; every package must hold exactly those, under its
# top folder (the archives), under /opt/taxlink (the .deb) or in Program Files (the .msi). The
# images are stripped, with symbols that belong to them beside the packages. Linux: the .deb is
# lintian-clean, also when packed from images that have only a symbol table (a plain Release
# build), and /opt stays the system's; the licence texts are in /usr/share/doc. Windows: every
# image has a version resource, and the .msi's File table its version and language; with
# WINEPREFIX and RUNNER the .msi installs, the installed program runs, a newer version upgrades
# in place, a repair puts back a lost file, and uninstalling removes every file and keeps the
# user's logs. CPack leaves only packages beside them.
set -euo pipefail
build=$1 expected=$2 program=$3 version=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../scripts" && pwd)
# shellcheck source=test-folders.sh
. "$here/test-folders.sh"

work=$(mktemp -d)
runner=() installers=() restore=()
# Whatever happens, the wine prefix is left as it was: without the product, with its own
# documents folder.
on_exit() {
    local msi
    for msi in "${installers[@]}"; do
        "${runner[@]}" msiexec /x "$msi" /qn >/dev/null 2>&1 || true
    done
    ((${#restore[@]} == 0)) || "${restore[@]}" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap on_exit EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
LC_ALL=C sort "$expected" >"$work/wanted"
# Beside the packages nothing names the machine that packed them (CPack's .json).
leftover=$(find "$work/out" -maxdepth 1 -type f -name '*.json' -exec grep -lF -e "$(cd "$build" && pwd)" -e "$work" {} + || true)
[ -z "$leftover" ] || fail "cpack left build paths beside the packages: $leftover"

# The listed paths below `top`, files and links only, from a listing of one path a line; WANTED
# lists them (default: the runtime folder's).
compare() {
    local package=$1 top=$2 wanted=${3:-$work/wanted}
    sed -n "s#^\./##; s#^${top}/##p" | grep -v -e '/$' -e '^$' | LC_ALL=C sort >"$work/found"
    diff -u "$wanted" "$work/found" || fail "$package holds other files than listed"
    echo "$package: $(wc -l <"$work/found") files, $(stat -c %s "$work/out/$package") bytes"
}
# lintian: nothing but the one error the FHS allows for add-on packages.
lintian_clean() {
    [ "${TAXLINK_SKIP_LINTIAN:-0}" != 1 ] || return 0
    lintian -EvIL +pedantic "$1" >"$work/lintian.log" 2>&1 || true
    grep -v -e '^N:' -e 'dir-or-file-in-opt' -e 'running with root privileges' "$work/lintian.log" \
        >"$work/lintian.rest" || true
    if [ -s "$work/lintian.rest" ]; then cat "$work/lintian.rest" >&2; fail "lintian finds fault with $1"; fi
    grep '^E: .*dir-or-file-in-opt' "$work/lintian.log" >/dev/null ||
        fail "lintian did not run: $(cat "$work/lintian.log")"
}

# The engine authors' kit is packed beside them, holding what its install holds and nothing of
# it is in the runtime packages (those hold only the listed files).
cmake --install "$build" --component TaxLinkKit --prefix "$work/kit" >/dev/null
(cd "$work/kit" && find . -mindepth 1 \( -type f -o -type l \) | sed 's#^\./##' | LC_ALL=C sort) \
    >"$work/kit.wanted"
shopt -s nullglob
kits=("$work/out"/TaxLink-"$version"-SDK-*)
shopt -u nullglob
case $program in
*.exe) kit_top=$(basename "${kits[0]:-none}" .zip) && [ "${kits[*]}" = "$work/out/$kit_top.zip" ] ;;
*) kit_top=$(basename "${kits[0]:-none}" .tar.gz) && [ "${kits[*]}" = "$work/out/$kit_top.tar.gz" ] ;;
esac || fail "expected one SDK archive, found: $(ls "$work/out")"
case $program in
*.exe) unzip -Z1 "${kits[0]}" | compare "${kits[0]##*/}" "$kit_top" "$work/kit.wanted" ;;
*)
    tar tzf "${kits[0]}" | compare "${kits[0]##*/}" "$kit_top" "$work/kit.wanted"
    kit_deb=taxlink-dev_${version}_amd64.deb
    [ -f "$work/out/$kit_deb" ] || fail "expected $kit_deb, found: $(ls "$work/out")"
    grep -v '^licenses/' "$work/kit.wanted" >"$work/kit.wanted.opt"
    dpkg-deb --fsys-tarfile "$work/out/$kit_deb" | tar t | grep '^\./opt/' |
        compare "$kit_deb" opt/taxlink-sdk "$work/kit.wanted.opt"
    grep '^licenses/' "$work/kit.wanted" >"$work/kit.wanted.doc"
    [ -s "$work/kit.wanted.doc" ] || fail "the kit installs no licence texts"
    dpkg-deb --fsys-tarfile "$work/out/$kit_deb" | tar t | grep '^\./usr/share/doc/taxlink-dev/licenses/' |
        compare "$kit_deb" usr/share/doc/taxlink-dev "$work/kit.wanted.doc"
    # Its program first; then what the probe it carries needs of the system.
    [[ "$(dpkg-deb -f "$work/out/$kit_deb" Depends)" == "taxlink (= $version)"?(, *) ]] ||
        fail "$kit_deb depends on '$(dpkg-deb -f "$work/out/$kit_deb" Depends)', not its program"
    lintian_clean "$work/out/$kit_deb"
    ;;
esac
# The symbols archive beside the packages belongs to the unpacked folder's images.
symbols_belong() {
    local top=$1 min=$2
    [ -f "$work/out/$top-symbols.tar.gz" ] || fail "no $top-symbols.tar.gz beside the packages"
    tar xzf "$work/out/$top-symbols.tar.gz" -C "$work/unpacked"
    "$here/check-symbols.sh" "$work/unpacked/$top" "$work/unpacked/$top-symbols" "$min"
}
mkdir -p "$work/unpacked"

shopt -s nullglob
case $program in
*.exe)
    zips=("$work/out"/TaxLink-"$version"-win*.zip)
    [ ${#zips[@]} -eq 1 ] || fail "expected one ZIP, found: $(ls "$work/out")"
    zip=${zips[0]##*/} top=${zips[0]##*/}
    top=${top%.zip}
    unzip -Z1 "$work/out/$zip" | compare "$zip" "$top"
    unzip -q "$work/out/$zip" -d "$work/unpacked"
    symbols_belong "$top" 2
    msi=$top.msi
    [ -f "$work/out/$msi" ] || fail "no $msi beside the ZIP"
    # Every image versioned, its checksum right, and the .msi's File table saying so (Windows
    # Installer replaces versioned files by version); log4cxx's names its makers.
    msiinfo export "$work/out/$msi" File | tr -d '\r' | tail -n +4 >"$work/file-table"
    images=0
    while IFS= read -r -d '' image; do
        [ "$(od -An -tx1 -N2 -- "$image" | tr -d ' \n')" = 4d5a ] || continue
        name=${image##*/}
        file_version=$("$scripts/image-version.sh" "$image" FixedFileVersion)
        language=$("$scripts/image-version.sh" "$image" Language)
        [ -n "$file_version" ] && [ -n "$language" ] || fail "$name has no version resource"
        awk -F'\t' -v n="$name" -v v="$file_version" -v l="$language" \
            '$3 == n && $5 == v && $6 == l { found = 1 } END { exit !found }' "$work/file-table" ||
            fail "$msi's File table has no version $file_version, language $language for $name: $(grep -F "$name" "$work/file-table")"
        ! osslsigncode verify -in "$image" 2>&1 | grep -qi 'invalid PE checksum' || fail "$name has a wrong PE checksum"
        images=$((images + 1))
    done < <(find "$work/unpacked/$top" -type f -print0)
    [ $images -ge 3 ] || fail "the ZIP holds only $images images"
    [ "$("$scripts/image-version.sh" "$work/unpacked/$top/liblog4cxx.dll" CompanyName)" = "The Apache Software Foundation" ] ||
        fail "liblog4cxx.dll does not name its makers"
    # A plain Release build's images have a symbol table and no debug information: stripped too.
    plain=$work/plain/TaxLink
    cmake --install "$build" --prefix "$plain" >/dev/null
    while IFS= read -r -d '' image; do
        [ "$(od -An -tx1 -N2 -- "$image" | tr -d ' \n')" = 4d5a ] || continue
        x86_64-w64-mingw32-objcopy --strip-debug -- "$image"
    done < <(find "$plain" -type f -print0)
    "$scripts/pack-folder.sh" --out "$work/plain-out" "$plain" >"$work/plain.log" 2>&1 ||
        { cat "$work/plain.log" >&2; fail "packing the plain Release folder failed"; }
    mkdir -p "$work/plain-unpacked"
    unzip -q "$work/plain-out/$zip" -d "$work/plain-unpacked"
    tar xzf "$work/plain-out/$top-symbols.tar.gz" -C "$work/plain-unpacked" ||
        fail "no symbols archive beside the plain Release packages"
    "$here/check-symbols.sh" "$work/plain-unpacked/$top" "$work/plain-unpacked/$top-symbols" 2 ||
        fail "the plain Release images are not stripped with their symbols kept"
    [ $# -ge 2 ] || exit 0

    prefix=$1
    shift
    runner=("$@")
    # The Program Files folder of the program's bitness, as Windows names it to the program.
    program_files=$("${runner[@]}" cmd /c 'echo %ProgramFiles%' | tr -d '\r')
    [[ $program_files == [Cc]:\\* ]] || fail "wine names no Program Files folder: $program_files"
    installed_windows="$program_files\\TaxLink"
    installed=$prefix/drive_c/${program_files#?:\\}
    installed=${installed//\\//}/TaxLink
    [ ! -e "$installed" ] || fail "$installed is there before the test installs anything"
    msiexec() {
        local code=0
        "$@" >"$work/msiexec.log" 2>&1 || code=$?
        [ $code -eq 0 ] || { cat "$work/msiexec.log" >&2; return $code; }
    }
    installers+=("$(windows_path "$work/out/$msi")")

    msiexec "$@" msiexec /i "$(windows_path "$work/out/$msi")" /qn || fail "msiexec /i $msi failed"
    (cd "$installed" && find . -mindepth 1 -type f | sed 's#^\./##' | LC_ALL=C sort) >"$work/found"
    diff -u "$work/wanted" "$work/found" || fail "the .msi installed other files than listed"
    # Installed per machine: the program creates the engine, which logs. The documents folder
    # is the test's own, set where the program asks for it, and put back afterwards.
    use_own_documents "$work" "${runner[@]}" || fail "the documents folder could not be set"
    logroot=$documents/Talvo/SystemLog
    mark="msi-$RANDOM$RANDOM" record=$work/record.txt
    code=0
    APPRUN_ENGINE_RECORD=$(windows_path "$record") "$@" "$installed_windows\\TaxLink.exe" \
        --exit-code=5 "$mark" || code=$?
    [ $code -eq 5 ] || fail "the installed program ended with $code, not the engine's 5"
    grep "commandLine=.*$mark" "$record" >/dev/null || fail "the installed program created no engine"
    grep -rs -- "$mark" "$logroot/TaxLink" >/dev/null || fail "no log record of the run under $logroot"

    # A newer version of the same folder, with one file more, replaces it in place.
    newer=$work/newer/TaxLink
    mkdir -p "$work/newer"
    cp -a "$work/unpacked/$top" "$newer"
    echo "release notes" >"$newer/ReadMe.txt"
    "$scripts/pack-folder.sh" --out "$work/newer-out" --version 9.8.7.0 "$newer" >/dev/null ||
        fail "packing the newer version failed"
    newer_msi=$(ls "$work/newer-out"/*-9.8.7.0-*.msi)
    installers+=("$(windows_path "$newer_msi")")
    msiexec "$@" msiexec /i "$(windows_path "$newer_msi")" /qn || fail "the upgrade failed"
    [ -f "$installed/ReadMe.txt" ] || fail "the newer version's file is not installed"
    "$@" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s >"$work/products" 2>/dev/null || true
    count=$(tr -d '\r' <"$work/products" | grep -c 'DisplayName.*TaxLink' || true)
    [ "$count" = 1 ] || fail "after the upgrade $count products named TaxLink are installed, not 1"
    tr -d '\r' <"$work/products" | grep 'DisplayVersion.*9\.8\.7' >/dev/null ||
        fail "the installed product is not the newer version"

    # A repair puts back what was lost, without a dialog (wine's msiexec takes no /f: the same
    # repair through its properties, as /fomus asks for it).
    rm -f -- "$installed/ReadMe.txt"
    msiexec "$@" msiexec /i "$(windows_path "$newer_msi")" REINSTALL=ALL REINSTALLMODE=omus /qn ||
        fail "the repair failed"
    [ -f "$installed/ReadMe.txt" ] || fail "the repair did not put back ReadMe.txt"

    msiexec "$@" msiexec /x "$(windows_path "$newer_msi")" /qn || fail "msiexec /x failed"
    [ ! -e "$installed" ] || fail "uninstalling left $(find "$installed" | head -n 5)"
    grep -rs -- "$mark" "$logroot/TaxLink" >/dev/null || fail "uninstalling removed the user's logs"
    echo "$msi: installed, ran, upgraded in place to 9.8.7, repaired, uninstalled without a trace but the user's logs"
    ;;
*)
    top=TaxLink-$version-Linux tgz=TaxLink-$version-Linux.tar.gz deb=taxlink_${version}_amd64.deb
    [ -f "$work/out/$tgz" ] && [ -f "$work/out/$deb" ] ||
        fail "expected $tgz and $deb, found: $(ls "$work/out")"
    tar tzf "$work/out/$tgz" | compare "$tgz" "$top"
    # The licence texts are the .deb's documentation, beside its copyright.
    grep -v '^licenses/' "$work/wanted" >"$work/wanted.opt"
    dpkg-deb --fsys-tarfile "$work/out/$deb" | tar t | grep '^\./opt/' | compare "$deb" opt/taxlink "$work/wanted.opt"
    grep '^licenses/' "$work/wanted" >"$work/wanted.doc"
    dpkg-deb --fsys-tarfile "$work/out/$deb" | tar t | grep '^\./usr/share/doc/taxlink/licenses/' |
        compare "$deb" usr/share/doc/taxlink "$work/wanted.doc"
    [ "$(dpkg-deb -f "$work/out/$deb" Version)" = "$version" ] || fail "$deb is not version $version"
    tar xzf "$work/out/$tgz" -C "$work/unpacked"
    symbols_belong "$top" 2

    # Depends as the images need them (versioned symbols), zenity for the notice.
    depends=$(dpkg-deb -f "$work/out/$deb" Depends)
    for needed in 'libc6 (>= 2.' 'libstdc++6 (>= '; do
        [[ $depends == *"$needed"* ]] || fail "$deb Depends '$depends' lacks '$needed...'"
    done
    [ "$(dpkg-deb -f "$work/out/$deb" Recommends)" = zenity ] || fail "$deb does not recommend zenity"
    lintian_clean "$work/out/$deb"

    # A plain Release build's images have a symbol table and no debug information: they are
    # stripped too, their symbols kept, and the .deb is as clean.
    plain=$work/plain/TaxLink
    mkdir -p "$work/plain"
    cmake --install "$build" --prefix "$plain" >/dev/null
    while IFS= read -r -d '' image; do
        [ "$(od -An -tx1 -N4 -- "$image" | tr -d ' \n')" = 7f454c46 ] || continue
        objcopy --strip-debug -- "$image"
    done < <(find "$plain" -type f -print0)
    readelf -S -- "$plain/$program" | grep -q ' \.symtab ' || fail "the plain folder's program has no symbol table"
    "$scripts/pack-folder.sh" --out "$work/plain-out" "$plain" >"$work/plain.log" 2>&1 ||
        { cat "$work/plain.log" >&2; fail "packing the plain Release folder failed"; }
    mkdir -p "$work/plain-unpacked"
    tar xzf "$work/plain-out/$tgz" -C "$work/plain-unpacked"
    tar xzf "$work/plain-out/$top-symbols.tar.gz" -C "$work/plain-unpacked" ||
        fail "no symbols archive beside the plain Release packages"
    "$here/check-symbols.sh" "$work/plain-unpacked/$top" "$work/plain-unpacked/$top-symbols" 2 ||
        fail "the plain Release images are not stripped with their symbols kept"
    lintian_clean "$work/plain-out/$deb"

    # Installed and removed in a folder of its own: /opt is not the package's, so it stays, and
    # dpkg says nothing about it. preinst makes /opt, which on this machine is there already.
    if [ -d /opt ]; then
        root=$work/root admin=$work/dpkg
        mkdir -p "$root/opt/other" "$admin/updates" "$admin/info"
        touch "$admin/status"
        dpkg=(dpkg --admindir="$admin" --instdir="$root" --force-script-chrootless --force-not-root)
        "${dpkg[@]}" --force-depends -i "$work/out/$deb" >"$work/dpkg.log" 2>&1 ||
            { cat "$work/dpkg.log" >&2; fail "dpkg -i $deb failed"; }
        [ -x "$root/opt/taxlink/$program" ] || fail "dpkg -i did not install /opt/taxlink/$program"
        ! grep -x /opt "$admin/info/taxlink.list" >/dev/null || fail "$deb claims /opt itself"
        # The kit's package beside it: its log4cxx is the program package's own, through links
        # that lead there, and its pkg-config file names folders that are there.
        "${dpkg[@]}" --force-depends -i "$work/out/$kit_deb" >"$work/dpkg.log" 2>&1 ||
            { cat "$work/dpkg.log" >&2; fail "dpkg -i $kit_deb failed"; }
        sdk=$root/opt/taxlink-sdk
        [ "$(readlink -f -- "$sdk/lib/liblog4cxx.so")" = "$(readlink -f -- "$root/opt/taxlink/liblog4cxx.so.15")" ] ||
            fail "the kit's liblog4cxx.so leads to $(readlink -f -- "$sdk/lib/liblog4cxx.so"), not the program's log4cxx"
        for flag in $(PKG_CONFIG_PATH=$sdk/lib/pkgconfig pkg-config --cflags-only-I --libs-only-L taxlink taxlink-engine); do
            [ -d "${flag#-[IL]}" ] || fail "the installed kit's pkg-config names $flag, which is not there"
        done
        "${dpkg[@]}" -r taxlink-dev >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -r taxlink-dev failed"; }
        [ ! -e "$sdk" ] || fail "dpkg -r taxlink-dev left $sdk"
        "${dpkg[@]}" -r taxlink >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -r failed"; }
        ! grep "/opt'" "$work/dpkg.log" >/dev/null || fail "dpkg -r: $(cat "$work/dpkg.log")"
        [ -d "$root/opt/other" ] && [ ! -e "$root/opt/taxlink" ] || fail "dpkg -r left /opt otherwise"
    fi

    # The unpacked archive runs where it lands.
    code=0
    HOME=$work XDG_CONFIG_HOME=$work/.config "$work/unpacked/$top/$program" --exit-code=3 || code=$?
    [ $code -eq 3 ] || fail "the unpacked program ended with $code, not the engine's 3"
    ;;
esac
