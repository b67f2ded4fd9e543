#!/usr/bin/env bash
# Checks an installed TaxLink folder before it ships, and says why an engine would not load.
#   scripts/check-package.sh [--probe PROBE] FOLDER [MANIFEST]
# MANIFEST defaults to the one the program carries. Checked:
# - every file the manifest lists is in the folder (on Linux as the library name the program
#   loads for it), and every private assembly it depends on is beside the program;
# - every listed library that serves a class exports DllGetClassObject by that plain name, its
#   own and not one it imports;
# - every image (the program and each library) has the program's bitness, and every library it
#   imports (PE import table, ELF NEEDED) is in the folder or is one of the system's own; the
#   log4cxx and APR libraries must be in the folder;
# - every link is followed: it must lead to a file inside the folder.
# Names are taken as they are (spaces, line breaks, a leading "-"), and no file is read whole.
# With --probe PROBE (taxlink_probe, which the build makes beside the program, never packaged)
# AppRun is also created the way the program does, on this machine: for a Windows program under
# wine, TAXLINK_WINE naming the command that runs Windows programs (default: wine's loader of
# the program's bitness, when a wine prefix is there). The result is reported with its HRESULT
# and meaning, and the loader's words on each class library that does not load.
# Prints each fault and ends with 1; ends with 0 when the folder is ready.
set -euo pipefail

probe=
if [ "${1:-}" = --probe ]; then
    [ $# -ge 2 ] || set -- --usage
    probe=$2
    shift 2
fi
if [ $# -lt 1 ] || [ $# -gt 2 ] || [ "$1" = --usage ]; then
    echo "usage: $0 [--probe PROBE] FOLDER [MANIFEST]" >&2
    exit 2
fi
folder=${1%/}
[ -n "$folder" ] || folder=/
# A relative name that starts with "-" is no option to any tool below.
case $folder in /* | ./*) ;; *) folder=./$folder ;; esac
manifest_file=${2:-}
faults=0
fault() {
    echo "check-package: $*" >&2
    faults=$((faults + 1))
}
# The name of a path in the folder, for messages.
name_of() { printf '%s' "${1#"$folder"/}"; }

if [ ! -d "$folder" ]; then
    echo "check-package: $folder is not a folder" >&2
    exit 1
fi
real_folder=$(readlink -f -- "$folder")

# The first bytes of a file, as hex; never more than asked for.
bytes() { od -An -tx1 -j"$2" -N"$3" -- "$1" 2>/dev/null | tr -d ' \n'; }
u32() { od -An -tu4 -j"$2" -N4 -- "$1" 2>/dev/null | tr -d ' \n'; }

# The image's machine: "x86-64", "x86", another name, or nothing when the file is no image.
machine() {
    local file=$1
    case $(bytes "$file" 0 4) in
    7f454c46)
        case $(bytes "$file" 18 2) in
        3e00) echo x86-64 ;;
        0300) echo x86 ;;
        b700) echo aarch64 ;;
        2800) echo arm ;;
        *) echo "ELF machine 0x$(bytes "$file" 18 2)" ;;
        esac
        ;;
    4d5a*)
        local pe
        pe=$(u32 "$file" 60)
        [ -n "$pe" ] && [ "$(bytes "$file" "$pe" 4)" = 50450000 ] || return 0
        case $(bytes "$file" $((pe + 4)) 2) in
        6486) echo x86-64 ;;
        4c01) echo x86 ;;
        64aa) echo aarch64 ;;
        *) echo "PE machine 0x$(bytes "$file" $((pe + 4)) 2)" ;;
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

objdump=objdump
if [ $windows = 1 ] && command -v x86_64-w64-mingw32-objdump >/dev/null; then
    # It reads both PE formats.
    objdump=x86_64-w64-mingw32-objdump
fi
# One section of an image, read on its own: the bytes at its file offset, no more.
section() {
    local file=$1 name=$2 headers size= offset= index section_name hex_size vma lma hex_offset rest
    headers=$(LC_ALL=C "$objdump" -h -- "$file" 2>/dev/null) || return 0
    while read -r index section_name hex_size vma lma hex_offset rest; do
        if [ "$section_name" = "$name" ] && [[ $hex_size$hex_offset =~ ^[0-9a-fA-F]+$ ]]; then
            size=$((16#$hex_size)) offset=$((16#$hex_offset))
            break
        fi
    done <<<"$headers"
    [ -n "$size" ] || return 0
    # Resources and read-only data far past any program's size are no program's.
    [ "$size" -le $((64 * 1024 * 1024)) ] || return 0
    dd if="$file" iflag=skip_bytes,count_bytes skip="$offset" count="$size" status=none 2>/dev/null
}

# The manifest as the program carries it: the Windows image holds its text as a resource, the
# Linux one as data; both as the bytes of the file it was built from.
extract_manifest() {
    perl -0777 -ne 'print $1 if /(<\?xml[^\0]*?<assembly\b[^\0]*?<\/assembly>)/'
}
if [ -n "$manifest_file" ]; then
    manifest=$(head -c $((16 * 1024 * 1024)) -- "$manifest_file")
else
    if [ $windows = 1 ]; then
        manifest=$(section "$program" .rsrc | extract_manifest)
    else
        manifest=$(section "$program" .rodata | extract_manifest)
    fi
    [ -n "$manifest" ] || { echo "check-package: $program carries no manifest" >&2; exit 1; }
fi
# Comments say nothing about what is shipped.
manifest=$(printf '%s' "$manifest" | perl -0777 -pe 's/<!--.*?-->//gs')

# The file in the folder for a name the manifest lists; on Linux "X.dll" is loaded as "libX.so".
library_for() {
    local name=$1
    if [ $windows = 1 ]; then
        find "$folder" -mindepth 1 -maxdepth 1 -iname "$name" -print -quit
    else
        local stem=$name
        case ${name,,} in *?.dll) stem=${name%.*} ;; esac
        [ -e "$folder/lib$stem.so" ] || [ -L "$folder/lib$stem.so" ] && echo "$folder/lib$stem.so"
    fi
    return 0
}

# Every link leads to a file inside the folder; what it leads to is what is checked below.
declare -A resolved=()
while IFS= read -r -d '' link; do
    target=$(readlink -- "$link")
    real=$(readlink -f -- "$link" 2>/dev/null || true)
    if [ -z "$real" ] || [ ! -e "$real" ]; then
        fault "$(name_of "$link") is a link to $target, which does not exist"
    elif [ "${real#"$real_folder"/}" = "$real" ]; then
        fault "$(name_of "$link") is a link to $real, outside the folder: the package would not carry it"
        resolved[$link]=$real
    else
        resolved[$link]=$real
    fi
done < <(find "$folder" -mindepth 1 -type l -print0)
# The file a path stands for: itself, or where its link leads ("" when it leads nowhere).
file_of() {
    if [ -L "$1" ]; then printf '%s' "${resolved[$1]:-}"; else printf '%s' "$1"; fi
}

# Listed files, and which of them serve classes.
listed=0
declare -A servers=()
while IFS=$'\t' read -r -d '' name classes; do
    listed=$((listed + 1))
    found=$(library_for "$name")
    if [ -z "$found" ]; then
        if [ $windows = 1 ]; then
            fault "$name is listed in the manifest but missing from $folder"
        else
            fault "$name is listed in the manifest but lib${name%.*}.so is missing from $folder"
        fi
    elif [ "$classes" = 1 ]; then
        servers[$found]=$name
    fi
done < <(printf '%s' "$manifest" | perl -0777 -ne '
    while (/<(?:\w+:)?file\b([^>]*?)(?:\/>|>(.*?)<\/(?:\w+:)?file\s*>)/gs) {
        my ($attributes, $body) = ($1, $2 // "");
        next unless $attributes =~ /\bname\s*=\s*["\x27]([^"\x27]*)["\x27]/;
        my $name = $1;
        next if $name eq "";
        print $name, "\t", ($body =~ /<(?:\w+:)?comClass\b/ ? 1 : 0), "\0";
    }')

# Private assemblies are looked for beside the program, as NAME.manifest or NAME/NAME.manifest
# (or a DLL of that name carrying it). The Linux program does not read them.
if [ $windows = 1 ]; then
    while IFS= read -r -d '' assembly; do
        found=0
        for candidate in "$assembly.manifest" "$assembly.dll" "$assembly/$assembly.manifest" \
            "$assembly/$assembly.dll"; do
            [ -e "$folder/$candidate" ] && found=1
        done
        [ $found = 1 ] ||
            fault "the private assembly $assembly that the manifest depends on is missing" \
                "(no $assembly/$assembly.manifest in $folder): Windows does not start the program"
    done < <(printf '%s' "$manifest" | perl -0777 -ne 'while (/<(?:\w+:)?dependentAssembly\b.*?<(?:\w+:)?assemblyIdentity\b[^>]*?\bname\s*=\s*["\x27]([^"\x27]*)["\x27]/gs) { print "$1\0" }')
fi

# The system's own libraries: Windows' DLLs by name, the Linux loader's cache of this machine.
windows_system=" advapi32 avrt bcrypt cfgmgr32 comctl32 comdlg32 crypt32 d2d1 d3d11 d3d9 dbghelp
 dnsapi dwmapi dwrite dxgi gdi32 gdiplus glu32 hid imm32 iphlpapi kernel32 kernelbase mpr msimg32
 msvcrt mswsock ncrypt netapi32 normaliz ntdll ole32 oleacc oleaut32 opengl32 powrprof propsys
 psapi rpcrt4 secur32 setupapi shcore shell32 shfolder shlwapi sspicli ucrtbase urlmon user32
 userenv usp10 uxtheme version winhttp wininet winmm winspool.drv wintrust wldap32 ws2_32 wsock32
 wtsapi32 "
windows_system=${windows_system//$'\n'/ }
system_library() {
    local name=$1
    if [ $windows = 1 ]; then
        local lower=${name,,}
        case $lower in api-ms-win-* | ext-ms-*) return 0 ;; esac
        [[ $windows_system == *" ${lower%.dll} "* ]] || [[ $windows_system == *" $lower "* ]]
    else
        local flavour='x86-64'
        [ "$program_machine" = x86 ] && flavour=''
        if [ -n "$flavour" ]; then
            [[ $system_libraries == *$'\t'"$name (libc6,$flavour"* ]]
        else
            [[ $system_libraries == *$'\t'"$name (libc6)"* ]]
        fi
    fi
}
[ $windows = 1 ] || system_libraries=$(ldconfig -p 2>/dev/null || /sbin/ldconfig -p 2>/dev/null || true)
in_folder() {
    if [ $windows = 1 ]; then
        [ -n "$(find "$folder" -mindepth 1 -maxdepth 1 -iname "$1" -print -quit)" ]
    else
        [ -e "$folder/$1" ]
    fi
}
# What the package must carry itself, though a build machine may have its own copy.
carried() {
    case $1 in liblog4cxx.so* | libapr-1.so* | libaprutil-1.so*) return 0 ;; esac
    return 1
}
imports_of() {
    local file=$1 dump
    if [ $windows = 1 ]; then
        dump=$(LC_ALL=C "$objdump" -p -- "$file" 2>/dev/null) || return 0
        printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p'
    else
        dump=$(LC_ALL=C readelf -d -- "$file" 2>/dev/null) || return 0
        printf '%s\n' "$dump" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'
    fi
}
# The library whose DllGetClassObject the image imports: an image that exports an imported one
# (an engine without one of its own, linked with OLEAUT32 or OLE32) hands out that system
# library's class objects, never the engine's.
imported_class_object_of() {
    local file=$1 dump
    [ $windows = 1 ] || return 0
    dump=$(LC_ALL=C "$objdump" -p -- "$file" 2>/dev/null) || return 0
    printf '%s\n' "$dump" | awk '/^[[:space:]]*DLL Name: / { sub(/^[[:space:]]*DLL Name: /, ""); dll = $0; next }
        dll != "" && $NF == "DllGetClassObject" && !found { print dll; found = 1 }
        /^The Export Tables/ { dll = "" }'
}
exports_of() {
    local file=$1 dump
    if [ $windows = 1 ]; then
        dump=$(LC_ALL=C "$objdump" -p -- "$file" 2>/dev/null) || return 0
        # Read to its end: a reader that stops early would cut the writer off.
        printf '%s\n' "$dump" | awk '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
            on && /^[[:space:]]*\[/ { sub(/^[[:space:]]*\[[[:space:]]*[0-9]+\][[:space:]]*/, ""); print; next }
            on { on = 0 }'
    else
        dump=$(nm -D --defined-only -- "$file" 2>/dev/null) || return 0
        printf '%s\n' "$dump" | awk '{ print $NF }'
    fi
}

# Every image: its bitness, its imports, and for a class server its DllGetClassObject.
if [ $windows = 1 ]; then
    name_test=(-iname '*.dll' -o -iname '*.exe')
else
    name_test=(-name '*.so' -o -name '*.so.*' -o -name TaxLink)
fi
while IFS= read -r -d '' path; do
    file=$(file_of "$path")
    [ -n "$file" ] || continue # a dangling link, said above
    label=$(name_of "$path")
    [ -f "$file" ] || { fault "$label is not a file"; continue; }
    library_machine=$(machine "$file")
    if [ -z "$library_machine" ]; then
        fault "$label is not a library image"
        continue
    elif [ "$library_machine" != "$program_machine" ]; then
        fault "$label is a $(bitness "$library_machine") image beside a" \
            "$(bitness "$program_machine") program: the program would find it missing at run time"
        continue
    fi
    while IFS= read -r needed; do
        [ -n "$needed" ] || continue
        if in_folder "$needed"; then
            continue
        elif carried "$needed"; then
            fault "$label needs $needed, which is missing from $folder (the package carries it;" \
                "the build machine's own copy is no part of it)"
        elif ! system_library "$needed"; then
            hint=
            case ${needed,,} in
            libstdc++-6.dll | libgcc_s_*.dll | libwinpthread-1.dll)
                hint=" (mingw's runtime: link it statically, -static-libgcc -static-libstdc++ -static, or ship it)" ;;
            esac
            if [ $windows = 1 ]; then
                fault "$label needs $needed, which is neither in $folder nor a Windows system library:" \
                    "Windows will not load $label$hint"
            else
                fault "$label needs $needed, which is neither in $folder nor a system library:" \
                    "the loader will not load $label"
            fi
        fi
    done < <(imports_of "$file")
    if [ -n "${servers[$path]:-}" ]; then
        exports=$(exports_of "$file")
        if ! printf '%s\n' "$exports" | grep -Fx DllGetClassObject >/dev/null; then
            decorated=$(printf '%s\n' "$exports" | grep -E '^_?DllGetClassObject@[0-9]+$' | head -n 1 || true)
            if [ -n "$decorated" ]; then
                fault "$label exports DllGetClassObject only by its decorated name $decorated:" \
                    "the program asks for DllGetClassObject (export it undecorated: a .def file or -Wl,--kill-at)"
            else
                fault "$label does not export DllGetClassObject: no class can be created from it"
            fi
        else
            lender=$(imported_class_object_of "$file")
            if [ -n "$lender" ]; then
                fault "$label exports the DllGetClassObject it imports from $lender, not one of its own:" \
                    "the engine defines none (define it in extern \"C\", as contract/AppRunContract.h declares it)"
            fi
        fi
    fi
done < <(find "$folder" -mindepth 1 -maxdepth 1 \( -type f -o -type l \) \( "${name_test[@]}" \) -print0 |
    LC_ALL=C sort -z; find "$folder" -mindepth 2 \( -type f -o -type l \) \( "${name_test[@]}" \) -print0 |
    LC_ALL=C sort -z)

if [ $windows = 1 ]; then
    in_folder liblog4cxx.dll || fault "liblog4cxx.dll is missing from $folder"
else
    log4cxx=0
    for candidate in "$folder"/liblog4cxx.so.*; do
        [ -e "$candidate" ] && log4cxx=1
    done
    [ $log4cxx = 1 ] || fault "the log4cxx library (liblog4cxx.so.*) is missing from $folder"
    # log4cxx cannot load without APR, and neither can the program (it ends with 127).
    for apr in libapr-1.so.0 libaprutil-1.so.0; do
        in_folder "$apr" || fault "$apr (APR, which log4cxx needs) is missing from $folder:" \
            "the program cannot start"
    done
fi

# The engine created as the program creates it, when a probe is given and can run here.
if [ -n "$probe" ]; then
    runner=()
    if [ -n "${TAXLINK_WINE:-}" ]; then
        runner=("$TAXLINK_WINE")
    elif [ -d "${WINEPREFIX:-$HOME/.wine}" ]; then
        loader=/usr/lib/wine/wine64
        [ "$program_machine" = x86 ] && loader=/usr/lib/wine/wine
        [ -x "$loader" ] && runner=("$loader")
    fi
    probe_code=0
    if [ $windows = 0 ]; then
        manifest_copy=$(mktemp)
        printf '%s' "$manifest" >"$manifest_copy"
        libraries=()
        for server in "${!servers[@]}"; do
            [ -e "$server" ] && libraries+=("$(readlink -f -- "$server")")
        done
        probe_out=$("$probe" "$real_folder" "$manifest_copy" "${libraries[@]}" 2>&1 </dev/null) ||
            probe_code=$?
        rm -f -- "$manifest_copy"
    elif [ ${#runner[@]} -eq 0 ]; then
        echo "check-package: AppRun not tried: no wine here (TAXLINK_WINE or WINEPREFIX names none)"
    else
        # Wine sees this machine's files through drive Z.
        windows_path() { local path; path=$(readlink -f -- "$1"); printf 'Z:%s' "${path//\//\\}"; }
        libraries=()
        for server in "${!servers[@]}"; do
            [ -e "$server" ] && libraries+=("$(windows_path "$server")")
        done
        probe_out=$(WINEDEBUG=-all "${runner[@]}" "$probe" "$(windows_path "$program")" "${libraries[@]}" \
            2>/dev/null </dev/null) || probe_code=$?
    fi
    if [ -n "${probe_out+set}" ]; then
        probe_out=${probe_out//$'\r'/}
        if [ $probe_code -eq 0 ]; then
            echo "check-package: $probe_out"
        else
            while IFS= read -r line; do
                [ -n "$line" ] && fault "$line"
            done <<<"${probe_out:-the probe did not run (exit code $probe_code)}"
        fi
    fi
fi

if [ $faults -gt 0 ]; then
    echo "check-package: $folder is not ready to ship ($faults faults)" >&2
    exit 1
fi
echo "check-package: $folder is ready: a $(bitness "$program_machine") program, $listed listed files present"
