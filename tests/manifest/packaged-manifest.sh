#!/usr/bin/env bash
# A product team's way, end to end: the program built with the packager's manifest
# (TAXLINK_MANIFEST) and the product's own names and version, in a build folder of its own that
# later runs only bring up to date; installed into a folder, the product's engine (Ledger, built
# from the sample engine) and the private assembly added, the folder checked, started, and
# packed with scripts/pack-folder.sh. What was checked is what every package holds: each
# unpacked package holds the same files and passes the check again, and the unpacked program
# creates the product's engine.
#   packaged-manifest.sh SOURCE BUILD ARCH PROGRAM [CMAKE-ARGS... --] [RUNNER...]
# ARCH is the manifest's architecture (amd64, x86) or "linux".
set -euo pipefail
source=$1 build=$2 arch=$3 program=$4
shift 4
args=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    args+=("$1")
    shift
done
[ $# -gt 0 ] && shift

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# The product's names and version, through the cache variables; the company's name needs
# escaping in every format that carries it.
version=2.3.4.5 product=LedgerLink company="Kessel & Söhne" copyright="© 2026 Kessel & Söhne"
manifest=$source/tests/manifest/packaged.manifest
signing=()
if [ "$arch" != linux ]; then
    # A throwaway code-signing certificate, made once for the build folder: the build signs
    # what it makes, the packer what it packs.
    keys=$build.signing
    if [ ! -f "$keys/cert.pem" ]; then
        mkdir -p "$keys"
        openssl req -x509 -newkey rsa:2048 -nodes -keyout "$keys/key.pem" -out "$keys/cert.pem" \
            -days 3650 -subj "/CN=TaxLink test signing" -addext "extendedKeyUsage=codeSigning" \
            -addext "keyUsage=digitalSignature" >/dev/null 2>&1 || fail "openssl made no certificate"
    fi
    signing=(-DTAXLINK_SIGN_CERT="$keys/cert.pem" -DTAXLINK_SIGN_KEY="$keys/key.pem")
fi
# Every file signed with the test's certificate, as osslsigncode verifies it; with "timestamped"
# first, each signature also carries a timestamp of the test's time-stamping authority.
signed() {
    local file tsa=()
    if [ "$1" = timestamped ]; then
        tsa=(-TSA-CAfile "$TSA_CERT")
        shift
    fi
    for file in "$@"; do
        osslsigncode verify -CAfile "$keys/cert.pem" "${tsa[@]}" -in "$file" >"$work/verify.log" 2>&1 ||
            { cat "$work/verify.log" >&2; fail "${file##*/} is not signed with the test's certificate"; }
        grep -q 'Subject: /CN=TaxLink test signing' "$work/verify.log" ||
            fail "osslsigncode names no signer of ${file##*/}: $(cat "$work/verify.log")"
        ! grep -qi 'invalid PE checksum' "$work/verify.log" || fail "${file##*/} has a wrong PE checksum"
        if ((${#tsa[@]})); then
            grep -q 'Timestamp Server Signature verification: ok' "$work/verify.log" &&
                grep -q 'Subject: /CN=TaxLink test time-stamping authority' "$work/verify.log" ||
                fail "${file##*/} carries no timestamp of the test's authority: $(cat "$work/verify.log")"
        fi
    done
}
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAXLINK_BUILD_TESTS=OFF \
    -DTAXLINK_MANIFEST="$manifest" -DTAXLINK_VERSION=$version -DTAXLINK_PRODUCT=$product \
    -DTAXLINK_COMPANY="$company" -DTAXLINK_COPYRIGHT="$copyright" "${signing[@]}" "${args[@]}" \
    >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log" >&2; fail "configuring with the packager's manifest failed"; }
cmake --build "$build" -j4 --target TaxLink AppRunEngine SampleComponent >"$build.build.log" 2>&1 ||
    { tail -n 40 "$build.build.log" >&2; fail "building with the packager's manifest failed"; }

work=$(mktemp -d)
# shellcheck source=../install/signing-fixture.sh
. "$source/tests/install/signing-fixture.sh"
trap 'stop_signing_fixture; rm -rf "$work"' EXIT
folder=$work/TaxLink
cmake --install "$build" --prefix "$folder" >/dev/null
if [ "$arch" = linux ]; then
    engine=libLedger.so sample=libAppRunEngine.so component=libSampleComponent.so
else
    engine=Ledger.dll sample=AppRunEngine.dll component=SampleComponent.dll
fi
# The manifest lists the product's engine and the sample component, not the sample engine.
[ ! -e "$folder/$sample" ] || fail "the sample engine is installed though the manifest does not list it"
[ -f "$folder/$component" ] || fail "the listed sample component is not installed"
cp "$build/bin/$sample" "$folder/$engine"
[ "$arch" = linux ] || signed "$folder/$program" "$folder/$engine" "$folder/$component"

# The embedded manifest is the packager's: it names the further library and the dependency,
# and the program's identity carries the product's version.
grep -aq 'Talvo.SharedComponents' "$folder/$program" || fail "the program embeds another manifest"
grep -aq 'Ledger.dll' "$folder/$program" || fail "the program embeds another manifest"
if [ "$arch" != linux ]; then
    identity=$(grep -ao '<assemblyIdentity[^>]*name="Talvo.TaxLink"[^>]*>' "$folder/$program" | head -n 1)
    [[ $identity == *" version=\"$version\""* ]] || fail "the manifest's identity is $identity, not version $version"
fi
# Every image says the product's names and version.
for image in "$folder/$program" "$build/bin/$sample" "$folder/$component"; do
    for field in "ProductVersion=$version" "CompanyName=$company" "ProductName=$product" \
        "LegalCopyright=$copyright"; do
        said=$("$source/scripts/image-version.sh" "$image" "${field%%=*}")
        [ "$said" = "${field#*=}" ] || fail "${image##*/} says ${field%%=*} '$said', not '${field#*=}'"
    done
done

start() {
    local dir=$1
    shift
    local record=$work/record.txt
    rm -f "$record"
    if [ "$arch" = linux ]; then
        HOME=$work/home XDG_CONFIG_HOME=$work/home/.config APPRUN_ENGINE_RECORD=$record \
            APPRUN_ENGINE_CREATE_SAMPLE=1 "$dir/$program" --exit-code=7 packaged
    else
        APPRUN_ENGINE_RECORD="Z:${record//\//\\}" APPRUN_ENGINE_CREATE_SAMPLE=1 \
            "$@" "$dir/$program" --exit-code=7 packaged
    fi
}
started() {
    local dir=$1
    shift
    local code=0
    start "$dir" "$@" || code=$?
    [ $code -eq 7 ] || fail "the program in $dir ended with $code, not the engine's 7"
    grep -q 'commandLine=.* --exit-code=7 packaged' "$work/record.txt" ||
        fail "the engine was not created"
    if [ "$arch" != linux ]; then
        grep -q '^sampleComponent=0x00000000$' "$work/record.txt" ||
            fail "the further library's class was not created: $(grep sampleComponent "$work/record.txt")"
    fi
}

if [ "$arch" != linux ]; then
    # Without the private assembly Windows refuses to start the program at all, and the check
    # says so first.
    code=0
    start "$folder" "$@" 2>/dev/null || code=$?
    [ $code -ne 7 ] || fail "the program ran without the private assembly it depends on"
    ! "$source/scripts/check-package.sh" "$folder" >/dev/null 2>&1 ||
        fail "check-package.sh passed a folder without the private assembly"
    mkdir "$folder/Talvo.SharedComponents"
    sed "s/processorArchitecture=\"amd64\"/processorArchitecture=\"$arch\"/" \
        "$source/tests/manifest/Talvo.SharedComponents/Talvo.SharedComponents.manifest" \
        >"$folder/Talvo.SharedComponents/Talvo.SharedComponents.manifest"
fi

# The packager's check reads the same manifest out of the image and passes the folder.
"$source/scripts/check-package.sh" "$folder" || fail "check-package.sh refused the folder"
started "$folder" "$@"
if [ "$arch" = linux ]; then
    # The log file's name carries the product's version, the fourth number as it is not 0.
    compgen -G "$work/home/Documents/Talvo/SystemLog/TaxLink/TaxLink.$version""Log_*.txt" >/dev/null ||
        fail "no log file named for version $version: $(ls -R "$work/home/Documents/Talvo/SystemLog")"
fi

# Packed from the checked folder: every package holds what was checked.
# The build signed with the key file; the packages are signed as a product team signs, with
# the key in a token and a timestamp from a time-stamping authority.
sign_environment=()
if [ "$arch" != linux ]; then
    start_signing_fixture "$work/signing" "$keys/cert.pem" "$keys/key.pem" || fail "no signing fixture"
    sign_environment=("${SIGN_ENVIRONMENT[@]}")
fi
env "${sign_environment[@]}" "$source/scripts/pack-folder.sh" --out "$work/out" "$folder" >"$work/pack.log" 2>&1 ||
    { cat "$work/pack.log" >&2; fail "pack-folder.sh refused the checked folder"; }
listing() { (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) | sed 's#^\./##' | LC_ALL=C sort); }
listing "$folder" >"$work/checked"
same_files() {
    local package=$1 dir=$2
    listing "$dir" >"$work/shipped"
    diff -u "$work/checked" "$work/shipped" || fail "$package holds other files than the checked folder"
    "$source/scripts/check-package.sh" "$dir" >/dev/null || fail "the folder unpacked from $package does not pass the check"
}
mkdir -p "$work/unpacked"
if [ "$arch" = linux ]; then
    top=$product-$version-Linux
    tar xzf "$work/out/$top.tar.gz" -C "$work/unpacked"
    same_files "$top.tar.gz" "$work/unpacked/$top"
    deb=$work/out/ledgerlink_${version}_amd64.deb
    dpkg-deb -x "$deb" "$work/unpacked/deb"
    # The .deb keeps the licence texts as its documentation: with them back in the folder it
    # holds what was checked.
    [ -d "$work/unpacked/deb/usr/share/doc/ledgerlink/licenses" ] || fail "${deb##*/} has no licence texts"
    mv "$work/unpacked/deb/usr/share/doc/ledgerlink/licenses" "$work/unpacked/deb/opt/ledgerlink/"
    same_files "${deb##*/}" "$work/unpacked/deb/opt/ledgerlink"
    [ "$(dpkg-deb -f "$deb" Version)" = $version ] || fail "${deb##*/} is not version $version"
    started "$work/unpacked/$top"
else
    system=win64
    [ "$arch" = x86 ] && system=win32
    top=$product-$version-$system
    unzip -q "$work/out/$top.zip" -d "$work/unpacked"
    same_files "$top.zip" "$work/unpacked/$top"
    msiextract -C "$work/unpacked/msi" "$work/out/$top.msi" >/dev/null
    msi_folder=$(find "$work/unpacked/msi" -type d -name "$product" | head -n 1)
    [ -n "$msi_folder" ] || fail "$top.msi installs no folder named $product"
    same_files "$top.msi" "$msi_folder"
    # Every image packed, and the installer, signed; the images stripped first.
    mapfile -d '' images < <(find "$work/unpacked/$top" -type f \( -iname '*.dll' -o -iname '*.exe' \) -print0)
    [ ${#images[@]} -ge 4 ] || fail "the ZIP holds only ${#images[@]} images"
    signed timestamped "${images[@]}" "$work/out/$top.msi"
    # The names beyond ASCII are the .msi's, as the installed entry shows them.
    for property in "Manufacturer=$company" "ProductName=$product"; do
        msiinfo export "$work/out/$top.msi" Property | tr -d '\r' | grep -qxF "${property%%=*}"$'\t'"${property#*=}" ||
            fail "$top.msi's ${property%%=*} is not '${property#*=}': $(msiinfo export "$work/out/$top.msi" Property | grep "${property%%=*}")"
    done
    tar xzf "$work/out/$top-symbols.tar.gz" -C "$work/unpacked"
    "$source/tests/install/check-symbols.sh" "$work/unpacked/$top" "$work/unpacked/$top-symbols" 4 >/dev/null ||
        fail "the signed images are not stripped with their symbols kept"
    started "$work/unpacked/$top" "$@"
fi
[ -f "$work/out/$top-symbols.tar.gz" ] || fail "no symbols beside the packages"
echo "packaged manifest: checked folder packed as $(cd "$work/out" && ls | tr '\n' ' ')"
echo "packaged manifest: engine Ledger created from the folder and from the unpacked package"
