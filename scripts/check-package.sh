#!/usr/bin/env bash
# Checks an installed TaxLink folder before it ships.
#   scripts/check-package.sh FOLDER [MANIFEST]
# MANIFEST defaults to the one the program carries. Checked: every file the manifest lists is in
# the folder (on Linux as the library name the program loads for it), every private assembly it
# depends on is beside the program, every library in the folder has the program's bitness (an
# engine of the other bitness loads as "missing" at run time), and the log4cxx library is there.
# Prints each fault and ends with 1; ends with 0 when the folder is ready.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 FOLDER [MANIFEST]" >&2
    exit 2
fi
folder=${1%/}
manifest_file=${2:-}
faults=0
fault() {
    echo "check-package: $*" >&2
    faults=$((faults + 1))
}

# The image's machine: "x86-64", "x86", another name, or nothing when the file is no image.
machine() {
    local file=$1 magic
    magic=$(od -An -tx1 -N4 "$file" 2>/dev/null | tr -d ' \n')
    case $magic in
    7f454c46)
        case $(od -An -tx1 -j18 -N2 "$file" | tr -d ' \n') in
        3e00) echo x86-64 ;;
        0300) echo x86 ;;
        *) echo "ELF machine 0x$(od -An -tx1 -j18 -N2 "$file" | tr -d ' \n')" ;;
        esac
        ;;
    4d5a*)
        local pe
        pe=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' \n')
        [ "$(od -An -tx1 -j"$pe" -N4 "$file" | tr -d ' \n')" = 50450000 ] || return 0
        case $(od -An -tx1 -j$((pe + 4)) -N2 "$file" | tr -d ' \n') in
        6486) echo x86-64 ;;
        4c01) echo x86 ;;
        *) echo "PE machine 0x$(od -An -tx1 -j$((pe + 4)) -N2 "$file" | tr -d ' \n')" ;;
        esac
        ;;
    esac
}
bitness() {
    case $1 in
    x86-64) echo "64-bit ($1)" ;;
    x86) echo "32-bit ($1)" ;;
    *) echo "$1" ;;
    esac
}

if [ -f "$folder/TaxLink.exe" ]; then
    windows=1 program=$folder/TaxLink.exe
elif [ -f "$folder/TaxLink" ]; then
    windows=0 program=$folder/TaxLink
else
    echo "check-package: $folder holds no program (TaxLink.exe or TaxLink)" >&2
    exit 1
fi
program_machine=$(machine "$program")
[ -n "$program_machine" ] || { echo "check-package: $program is not a program image" >&2; exit 1; }

# The manifest as the program carries it: the Windows image holds its text as a resource, the
# Linux one as data; both as the bytes of the file it was built from.
if [ -n "$manifest_file" ]; then
    manifest=$(cat "$manifest_file")
else
    manifest=$(perl -0777 -ne 'print $1 if /(<\?xml[^\0]*?<assembly\b[^\0]*?<\/assembly>)/' "$program")
    [ -n "$manifest" ] || { echo "check-package: $program carries no manifest" >&2; exit 1; }
fi
# Comments say nothing about what is shipped.
manifest=$(printf '%s' "$manifest" | perl -0777 -pe 's/<!--.*?-->//gs')

# The file in the folder for a name the manifest lists; on Linux "X.dll" is loaded as "libX.so".
library_for() {
    local name=$1
    if [ $windows = 1 ]; then
        find "$folder" -maxdepth 1 -iname "$name" -print -quit
    else
        local stem=$name
        case ${name,,} in *?.dll) stem=${name%.*} ;; esac
        [ -e "$folder/lib$stem.so" ] && echo "$folder/lib$stem.so"
    fi
    return 0
}

listed=0
while IFS= read -r name; do
    [ -n "$name" ] || continue
    listed=$((listed + 1))
    found=$(library_for "$name")
    if [ -z "$found" ]; then
        if [ $windows = 1 ]; then
            fault "$name is listed in the manifest but missing from $folder"
        else
            fault "$name is listed in the manifest but lib${name%.*}.so is missing from $folder"
        fi
    fi
done < <(printf '%s' "$manifest" | perl -0777 -ne 'print "$1\n" while /<(?:\w+:)?file\b[^>]*?\bname\s*=\s*["\x27]([^"\x27]*)["\x27]/g')

# Private assemblies are looked for beside the program, as NAME.manifest or NAME/NAME.manifest
# (or a DLL of that name carrying it). The Linux program does not read them.
if [ $windows = 1 ]; then
    while IFS= read -r assembly; do
        [ -n "$assembly" ] || continue
        found=0
        for candidate in "$assembly.manifest" "$assembly.dll" "$assembly/$assembly.manifest" \
            "$assembly/$assembly.dll"; do
            [ -e "$folder/$candidate" ] && found=1
        done
        [ $found = 1 ] ||
            fault "the private assembly $assembly that the manifest depends on is missing" \
                "(no $assembly/$assembly.manifest in $folder)"
    done < <(printf '%s' "$manifest" | perl -0777 -ne 'while (/<(?:\w+:)?dependentAssembly\b.*?<(?:\w+:)?assemblyIdentity\b[^>]*?\bname\s*=\s*["\x27]([^"\x27]*)["\x27]/gs) { print "$1\n" }')
fi

# Every library in the folder has the program's bitness.
if [ $windows = 1 ]; then
    libraries=$(find "$folder" -type f -iname '*.dll' | LC_ALL=C sort)
else
    libraries=$(find "$folder" -type f \( -name '*.so' -o -name '*.so.*' \) | LC_ALL=C sort)
fi
while IFS= read -r library; do
    [ -n "$library" ] || continue
    library_machine=$(machine "$library")
    if [ -z "$library_machine" ]; then
        fault "${library#"$folder"/} is not a library image"
    elif [ "$library_machine" != "$program_machine" ]; then
        fault "${library#"$folder"/} is a $(bitness "$library_machine") image beside a" \
            "$(bitness "$program_machine") program: the program would find it missing at run time"
    fi
done <<<"$libraries"

if [ $windows = 1 ]; then
    [ -f "$folder/liblog4cxx.dll" ] || fault "liblog4cxx.dll is missing from $folder"
else
    compgen -G "$folder/liblog4cxx.so.*" >/dev/null ||
        fault "the log4cxx library (liblog4cxx.so.*) is missing from $folder"
fi

if [ $faults -gt 0 ]; then
    echo "check-package: $folder is not ready to ship ($faults faults)" >&2
    exit 1
fi
echo "check-package: $folder is ready: a $(bitness "$program_machine") program, $listed listed files present"
