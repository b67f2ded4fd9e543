#!/usr/bin/env bash
# Installs the build into a fresh folder and runs the installed program end to end.
#   install-and-run.sh BUILD EXPECTED PROGRAM VERSION COMPANY PRODUCT COPYRIGHT [RUNNER...]
# EXPECTED lists every path the folder must hold, and nothing else may be there (no headers: the
# runtime folder is no engine author's kit). VERSION to COPYRIGHT are what every image must say
# of itself; RUNNER starts a Windows program under wine. The program logs under a documents
# folder of the test's own, on either platform.
set -euo pipefail
build=$1 expected=$2 program=$3 version=$4 company=$5 product=$6 copyright=$7
shift 7
runner=("$@")
scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
. "$(dirname "$0")/test-folders.sh"

make_work_folder
dest=$work/TaxLink

cmake --install "$build" --prefix "$dest" >/dev/null

# Without a prefix the install is the same one folder: /opt/taxlink (on the build machine, a
# Windows build's TaxLink folder in the build folder), nothing beside it.
case $program in *.exe) default_prefix=$(cd "$build" && pwd)/TaxLink ;; *) default_prefix=/opt/taxlink ;; esac
DESTDIR=$work/destdir cmake --install "$build" >/dev/null
(cd "$work/destdir" && find . -mindepth 1 \( -type f -o -type l \) | sed 's#^\.##' | LC_ALL=C sort) >"$work/default"
outside=$(grep -v -F -- "$default_prefix/" "$work/default" || true)
[ -z "$outside" ] || fail "an install without a prefix puts files outside $default_prefix: $outside"
[ "$(wc -l <"$work/default")" = "$(wc -l <"$expected")" ] ||
    fail "an install without a prefix holds $(wc -l <"$work/default") files, not $(wc -l <"$expected")"

(cd "$dest" && find . -mindepth 1 \( -type f -o -type l \) | sed 's#^\./##' | LC_ALL=C sort) \
    >"$work/found"
LC_ALL=C sort "$expected" >"$work/wanted"
diff -u "$work/wanted" "$work/found" || fail "the installed folder holds other files than listed"

case $program in
*.exe) images=("$dest/$program" "$dest/AppRunEngine.dll" "$build/bin/SampleComponent.dll") ;;
*)
    images=("$dest/$program" "$dest/libAppRunEngine.so" "$build/bin/libSampleComponent.so")
    # The program and the engine look for their libraries in their own folder only.
    for image in "$dest/$program" "$dest/libAppRunEngine.so"; do
        paths=$(readelf -d "$image" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
        [ "$paths" = '$ORIGIN' ] || fail "$image searches '$paths' for its libraries"
    done
    ;;
esac
# Every image says what it is, read without starting it: the version resource (Windows) or
# notes (Linux) that the build's cache variables made.
for image in "${images[@]}"; do
    for field in "FileVersion=$version" "ProductVersion=$version" "CompanyName=$company" \
        "ProductName=$product" "LegalCopyright=$copyright"; do
        [ "$("$scripts/image-version.sh" "$image" "${field%%=*}")" = "${field#*=}" ] ||
            fail "${image##*/} says ${field%%=*} '$("$scripts/image-version.sh" "$image" "${field%%=*}")', not '${field#*=}'"
    done
done

mark="installed-$RANDOM$RANDOM"
record=$work/record.txt
use_own_documents "$work" "${runner[@]}" || fail "the documents folder could not be set"
case $program in
*.exe) export APPRUN_ENGINE_RECORD=$(windows_path "$record") ;;
*) export APPRUN_ENGINE_RECORD=$record ;;
esac
logroot=$documents/Talvo/SystemLog

set +e
"${runner[@]}" "$dest/$program" --exit-code=7 "$mark"
code=$?
set -e
[ $code -eq 7 ] || fail "the installed program ended with $code, not the engine's 7"
[ -f "$record" ] || fail "the engine left no record: it was not created"
grep -q "commandLine=.*$mark" "$record" || fail "the engine did not receive the command line"
grep -rqs -- "$mark" "$logroot/TaxLink" || fail "no log record of the run under $logroot/TaxLink"
# The log file's name carries the same version: ".1.0.0" for 1.0.0.0, the fourth number only
# when it is not 0.
IFS=. read -r v1 v2 v3 v4 <<<"$version"
log_version=.$v1.$v2.$v3
[ "$v4" = 0 ] || log_version=$log_version.$v4
grep -rls -- "$mark" "$logroot/TaxLink" | grep "/TaxLink${log_version//./\\.}Log_[0-9]\{8\}\.txt$" >/dev/null ||
    fail "the log file's name does not carry the version $log_version: $(grep -rls -- "$mark" "$logroot/TaxLink")"
echo "installed into $dest: $(wc -l <"$work/found") files; engine created, log written, exit code 7"
