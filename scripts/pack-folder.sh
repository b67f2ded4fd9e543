#!/usr/bin/env bash
# Packs a TaxLink folder that a packager laid out, exactly as check-package.sh passes it.
#   scripts/pack-folder.sh [--out DIR] [--manifest MANIFEST] [--version X.Y.Z.W] FOLDER
# The folder is checked first and not packed when it is not ready. Its images are stripped of
# debug information and symbol tables, with what there was kept in a -symbols archive beside
# the packages, each image pointing at its .debug file by a debug link; a Windows image's
# checksum is set again. The licence texts of what the program carries (licenses/, beside this
# script's checkout in resources/licenses) are added when the folder has none.
# Signing: with TAXLINK_SIGN_CERT (the certificate chain, PEM) and TAXLINK_SIGN_KEY (a PEM
# file, or a pkcs11: URI of a key in a token, with TAXLINK_SIGN_PKCS11_MODULE naming the
# token's PKCS#11 module and the PIN in TAXLINK_SIGN_PIN) in the environment every Windows
# image and the .msi are Authenticode-signed (an image signed before is stripped and signed
# again), with an RFC 3161 timestamp from TAXLINK_TIMESTAMP_URL when it is set; without them a
# signed image is left as it is. The stripped folder is checked again, and packed:
#   Windows: PRODUCT-VERSION-win64.zip (or -win32) and PRODUCT-VERSION-win64.msi
#   Linux:   PRODUCT-VERSION-Linux.tar.gz and product_VERSION_amd64.deb (under /opt/product)
# The version, product and company are the program's own (its version resource or notes);
# --version packs under another version. Prints "packed: PATH" for each file made.
#   scripts/pack-folder.sh [--out DIR] --kit KIT
# packs an engine authors' kit (cmake --install BUILD --component TaxLinkKit) under the
# program's product, version and system as its CMake package states them:
#   Windows: PRODUCT-VERSION-SDK-win64.zip (or -win32)
#   Linux:   PRODUCT-VERSION-SDK-Linux.tar.gz and product-dev_VERSION_amd64.deb (/opt/product-sdk)
#   scripts/pack-folder.sh --sign-image IMAGE
# signs one image (the build does this when it is given a certificate).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
usage() {
    echo "usage: $0 [--out DIR] [--manifest MANIFEST] [--version X.Y.Z.W] FOLDER" >&2
    echo "       $0 [--out DIR] --kit KIT" >&2
    echo "       $0 --sign-image IMAGE" >&2
    exit 2
}
die() {
    echo "pack-folder: $*" >&2
    exit 1
}

# The image kind of a file: elf, pe, or nothing. Reads the first bytes only.
image_kind() {
    case $(od -An -tx1 -N4 -- "$1" 2>/dev/null | tr -d ' \n') in
    7f454c46) echo elf ;;
    4d5a*) echo pe ;;
    esac
}
pe_tool() {
    local tool=$1
    # The 64-bit mingw binutils read both PE formats.
    if command -v "x86_64-w64-mingw32-$tool" >/dev/null; then
        echo "x86_64-w64-mingw32-$tool"
    else
        echo "$tool"
    fi
}
# True when the PE image carries a signature (its security directory is not empty).
pe_signed() {
    local file=$1 pe magic offset
    pe=$(od -An -tu4 -j60 -N4 -- "$file" | tr -d ' \n')
    magic=$(od -An -tx1 -j$((pe + 24)) -N2 -- "$file" | tr -d ' \n')
    # The data directories start at 96 (PE32) or 112 (PE32+) into the optional header; the
    # security entry is the fifth.
    if [ "$magic" = 0b02 ]; then offset=$((pe + 24 + 112 + 4 * 8)); else offset=$((pe + 24 + 96 + 4 * 8)); fi
    [ "$(od -An -tu4 -j$((offset + 4)) -N4 -- "$file" | tr -d ' \n')" != 0 ]
}
# True when the image carries debug information or a symbol table (a plain Release build has
# only the latter): either is stripped.
has_symbols() {
    local file=$1 pe
    if [ "$(image_kind "$file")" = pe ]; then
        "$(pe_tool objdump)" -h -- "$file" 2>/dev/null | grep ' \.debug_' >/dev/null && return 0
        # The COFF header's symbol count.
        pe=$(od -An -tu4 -j60 -N4 -- "$file" | tr -d ' \n')
        [ "$(od -An -tu4 -j$((pe + 16)) -N4 -- "$file" | tr -d ' \n')" != 0 ]
    else
        readelf -S -- "$file" 2>/dev/null | grep -E ' \.(debug_[a-z]+|symtab) ' >/dev/null
    fi
}
# Sets a PE image's checksum: the 16-bit one's-complement sum of the file with that field as 0,
# plus the file's length. The file is first padded with zeros to a multiple of 8 bytes (objcopy
# may end it on an odd byte, which tools sum differently; a signature is aligned so anyway).
pe_set_checksum() {
    perl -e '
        my $file = shift;
        open my $f, "+<:raw", $file or die "$file: $!\n";
        local $/; my $d = <$f>;
        my $pad = (8 - length($d) % 8) % 8;
        $d .= "\0" x $pad;
        seek $f, 0, 2;
        print $f "\0" x $pad;
        my $field = unpack("V", substr $d, 60, 4) + 24 + 64;
        substr($d, $field, 4) = "\0\0\0\0";
        my $sum = 0;
        $sum += $_ for unpack "v*", $d;
        $sum = ($sum & 0xffff) + ($sum >> 16) while $sum > 0xffff;
        seek $f, $field, 0;
        print $f pack "V", $sum + length $d;
        close $f or die "$file: $!\n";' "$1"
}

# Strips `file` and keeps its debug information in `debug` (the debug link names its base name,
# so the two stay together under those names).
strip_keeping_symbols() {
    local file=$1 debug=$2 objcopy=objcopy strip_mode="--strip-unneeded --remove-section=.comment"
    if [ "$(image_kind "$file")" = pe ]; then
        objcopy=$(pe_tool objcopy)
        strip_mode=--strip-all
    fi
    "$objcopy" --only-keep-debug -- "$file" "$debug"
    "$objcopy" $strip_mode --remove-section=.gnu_debuglink -- "$file"
    (cd "$(dirname "$debug")" && "$objcopy" --add-gnu-debuglink="$(basename "$debug")" -- "$file")
}

signing=0
if [ -n "${TAXLINK_SIGN_CERT:-}" ] || [ -n "${TAXLINK_SIGN_KEY:-}" ]; then
    [ -f "${TAXLINK_SIGN_CERT:-}" ] || die "TAXLINK_SIGN_CERT must name the certificate's PEM file"
    case ${TAXLINK_SIGN_KEY:-} in
    pkcs11:*)
        [ -f "${TAXLINK_SIGN_PKCS11_MODULE:-}" ] ||
            die "a key in a token (TAXLINK_SIGN_KEY=pkcs11:...) needs TAXLINK_SIGN_PKCS11_MODULE naming its PKCS#11 module"
        ;;
    *) [ -f "${TAXLINK_SIGN_KEY:-}" ] || die "TAXLINK_SIGN_KEY must name a PEM file or a key in a token (pkcs11:...)" ;;
    esac
    signing=1
fi
sign() {
    local file=$1 description=$2 key=()
    case $TAXLINK_SIGN_KEY in
    pkcs11:*)
        key=(-pkcs11module "$TAXLINK_SIGN_PKCS11_MODULE" -key "$TAXLINK_SIGN_KEY")
        [ -z "${TAXLINK_SIGN_PKCS11_ENGINE:-}" ] || key+=(-pkcs11engine "$TAXLINK_SIGN_PKCS11_ENGINE")
        ;;
    *) key=(-key "$TAXLINK_SIGN_KEY") ;;
    esac
    # The PIN (or the key file's pass phrase) is read from a pipe, never put on a command line.
    [ -z "${TAXLINK_SIGN_PIN:-}" ] || key+=(-readpass /dev/stdin)
    local timestamp=()
    [ -z "${TAXLINK_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$TAXLINK_TIMESTAMP_URL")
    printf '%s' "${TAXLINK_SIGN_PIN:-}" |
        osslsigncode sign -certs "$TAXLINK_SIGN_CERT" "${key[@]}" "${timestamp[@]}" -h sha256 \
            -n "$description" -in "$file" -out "$file.signed" >"$file.signlog" 2>&1 ||
        { cat "$file.signlog" >&2; rm -f -- "$file.signlog" "$file.signed"; die "signing $file failed"; }
    rm -f -- "$file.signlog"
    mv -f -- "$file.signed" "$file"
}

if [ "${1:-}" = --sign-image ]; then
    [ $# -eq 2 ] || usage
    image=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
    [ $signing = 1 ] || die "--sign-image needs TAXLINK_SIGN_CERT and TAXLINK_SIGN_KEY"
    sign "$image" "$(basename "$image")"
    exit 0
fi

out=. manifest= version= kit=0
while [ $# -gt 1 ]; do
    case $1 in
    --out) out=$2 ;;
    --manifest) manifest=$2 ;;
    --version) version=$2 ;;
    --kit) kit=1 && break ;;
    *) usage ;;
    esac
    shift 2
done
[ $kit = 0 ] || shift
[ $# -eq 1 ] || usage
folder=${1%/}
[ -d "$folder" ] || die "$folder is not a folder"
case $folder in /*) ;; *) folder=$PWD/$folder ;; esac
mkdir -p -- "$out"
out=$(cd -- "$out" && pwd)

# A kit is headers, static libraries, the link library of log4cxx, the package check and the
# probe: nothing to sign or check as a program's folder is.
if [ $kit = 1 ]; then
    config=$folder/lib/cmake/TaxLink/TaxLinkConfig.cmake
    [ -f "$config" ] || die "$folder is no TaxLink kit: it has no lib/cmake/TaxLink/TaxLinkConfig.cmake"
    kit_field() { sed -n "s/^set(TaxLink_$1 \"\(.*\)\")\$/\1/p" "$config"; }
    version=$(kit_field VERSION) product=$(kit_field PRODUCT) company=$(kit_field COMPANY)
    system=$(kit_field PACKAGE_SYSTEM)
    [ -n "$version" ] && [ -n "$product" ] && [ -n "$system" ] || die "$config names no product, version or system"
    top=$product-$version-SDK-$system
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp -a -- "$folder" "$work/$top"
    chmod -R u=rwX,go=rX "$work/$top"
    # The library ships without its debug information, as the program's images do, and
    # without the compilers' notes.
    while IFS= read -r -d '' archive; do
        if [ "$system" = Linux ]; then objcopy=objcopy; else objcopy=$(pe_tool objcopy); fi
        "$objcopy" --strip-debug --remove-section=.comment \
            -- "$archive" || die "cannot strip $archive"
    done < <(find "$work/$top/lib" -name '*.a' ! -name '*.dll.a' -print0)
    # So does the probe it carries.
    while IFS= read -r -d '' program; do
        case $(image_kind "$program") in
        pe) "$(pe_tool objcopy)" --strip-all -- "$program" || die "cannot strip $program" ;;
        elf) objcopy --strip-unneeded --remove-section=.comment -- "$program" || die "cannot strip $program" ;;
        esac
    done < <(find "$work/$top/bin" -type f ! -name '*.sh' -print0 2>/dev/null)
    if [ "$system" = Linux ]; then
        tar -C "$work" --owner=0 --group=0 --numeric-owner --sort=name -czf "$out/$top.tar.gz" "$top"
        echo "packed: $out/$top.tar.gz"
        echo "packed: $("$here/make-deb.sh" --kit "$work/$top" "$out" "$product" "$company" "$version")"
    else
        (cd "$work" && zip -q -r -y -X "$out/$top.zip" "$top")
        echo "packed: $out/$top.zip"
    fi
    exit 0
fi

check() {
    "$here/check-package.sh" "$1" ${manifest:+"$manifest"}
}
check "$folder" || die "$folder is not packed: check-package.sh refused it"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the program says of itself.
if [ -f "$folder/TaxLink.exe" ]; then
    windows=1 program=$folder/TaxLink.exe
    pe=$(od -An -tu4 -j60 -N4 -- "$program" | tr -d ' \n')
    if [ "$(od -An -tx1 -j$((pe + 4)) -N2 -- "$program" | tr -d ' \n')" = 4c01 ]; then
        system=win32 msi_arch=x86 program_files=ProgramFilesFolder
    else
        system=win64 msi_arch=x64 program_files=ProgramFiles64Folder
    fi
else
    windows=0 program=$folder/TaxLink system=Linux
fi
image_version=$("$here/image-version.sh" "$program" ProductVersion)
product=$("$here/image-version.sh" "$program" ProductName)
company=$("$here/image-version.sh" "$program" CompanyName)
[ -n "$image_version" ] && [ -n "$product" ] || die "$program names no version or product"
version=${version:-$image_version}
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || die "the version $version is not four numbers"
top=$product-$version-$system
stage=$work/stage/$top
symbols=$work/symbols/$top-symbols

# The folder as it ships: links stay links.
mkdir -p "$work/stage" "$symbols"
cp -a -- "$folder" "$stage"
# The licences owed for what the program carries travel with every package.
if [ ! -e "$stage/licenses" ]; then
    [ -d "$here/../resources/licenses" ] || die "no licenses/ in $folder, and none in $here/../resources"
    cp -R -- "$here/../resources/licenses" "$stage/licenses"
    chmod -R u=rwX,go=rX "$stage/licenses"
fi
kept=0
while IFS= read -r -d '' file; do
    kind=$(image_kind "$file")
    [ -n "$kind" ] || continue
    has_symbols "$file" || continue
    if [ "$kind" = pe ] && pe_signed "$file"; then
        if [ $signing = 0 ]; then
            echo "pack-folder: ${file#"$stage"/} is signed, so it ships with its debug information" \
                "(give TAXLINK_SIGN_CERT and TAXLINK_SIGN_KEY to strip and sign it again)" >&2
            continue
        fi
        osslsigncode remove-signature -in "$file" -out "$file.unsigned" >/dev/null ||
            die "cannot take the signature off ${file#"$stage"/}"
        mv -f -- "$file.unsigned" "$file"
    fi
    relative=${file#"$stage"/}
    mkdir -p -- "$symbols/$(dirname -- "$relative")"
    strip_keeping_symbols "$file" "$symbols/$relative.debug"
    kept=$((kept + 1))
done < <(find "$stage" -type f -print0)
# Every unsigned Windows image with its checksum right (a signed one is left as it was signed).
while IFS= read -r -d '' file; do
    if [ "$(image_kind "$file")" = pe ] && ! pe_signed "$file"; then pe_set_checksum "$file"; fi
done < <(find "$stage" -type f -print0)
if [ $signing = 1 ] && [ $windows = 1 ]; then
    while IFS= read -r -d '' file; do
        [ "$(image_kind "$file")" = pe ] && ! pe_signed "$file" && sign "$file" "$product"
    done < <(find "$stage" -type f -print0)
fi
check "$stage" >/dev/null || die "the stripped folder no longer passes check-package.sh"

packed=()
if [ $windows = 1 ]; then
    (cd "$work/stage" && zip -q -r -y -X "$out/$top.zip" "$top")
    packed+=("$out/$top.zip")
    msi=$out/$top.msi
    "$here/make-msi.sh" "$stage" "$msi" "$product" "$company" "$version" "$msi_arch" \
        "$program_files"
    [ $signing = 1 ] && sign "$msi" "$product $version"
    packed+=("$msi")
else
    tar -C "$work/stage" --owner=0 --group=0 --numeric-owner --sort=name -czf "$out/$top.tar.gz" "$top"
    packed+=("$out/$top.tar.gz")
    deb=$("$here/make-deb.sh" "$stage" "$out" "$product" "$company" "$version")
    packed+=("$deb")
fi
if [ $kept -gt 0 ]; then
    tar -C "$work/symbols" --owner=0 --group=0 --numeric-owner --sort=name \
        -czf "$out/$top-symbols.tar.gz" "$top-symbols"
    packed+=("$out/$top-symbols.tar.gz")
fi
for file in "${packed[@]}"; do
    echo "packed: $file"
done
