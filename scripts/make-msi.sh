#!/usr/bin/env bash
# Makes the Windows installer of a checked, stripped TaxLink folder with msitools' wixl
# (pack-folder.sh calls it): a per-machine install of the folder into Program Files (the
# matching one for the bitness), and no Start-menu entry (the program is started by the filing
# application, never by a user). The ProductCode is new for every package.
#   make-msi.sh FOLDER MSI PRODUCT COMPANY VERSION ARCH(x64|x86) PROGRAM-FILES-FOLDER
# The upgrade code is the product's own for one architecture: TAXLINK_MSI_UPGRADE_CODE, or by
# default a name-based UUID (version 5) of the product, the company and the architecture, so
# every build of one product keeps it, another product never has it, and the 32- and 64-bit
# packages of one product install side by side. A package of the same first three version
# numbers as the installed one replaces it in place (Windows Installer ignores the fourth).
# The names are written in the first Windows code page that holds them (1252, then 932 for
# Japanese, then the other ANSI code pages); names that none holds stop packing with the reason.
# wixl writes to a folder of its own, so nothing of it is left beside the .msi.
set -euo pipefail
folder=$1 msi=$2 product=$3 company=$4 version=$5 arch=$6 program_files=$7
here=$(cd "$(dirname "$0")" && pwd)
die() {
    echo "make-msi: $*" >&2
    exit 1
}

# A name-based UUID (RFC 4122, version 5: SHA-1) of `name` in the namespace `namespace`.
uuid5() {
    local namespace=$1 name=$2 hex
    hex=$({
        printf '%s' "${namespace//-/}" | sed 's/../\\x&/g' | xargs -0 printf '%b'
        printf '%s' "$name"
    } | sha1sum | cut -c1-32)
    # The version (5) in the high nibble of byte 6, the variant (10) in the top bits of byte 8.
    printf '%s-%s-5%s-%x%s-%s' "${hex:0:8}" "${hex:8:4}" "${hex:13:3}" \
        $(((0x${hex:16:1} & 0x3) | 0x8)) "${hex:17:3}" "${hex:20:12}" | tr 'a-f' 'A-F'
}
# The namespace of TaxLink's upgrade codes (fixed for ever: every code derives from it).
namespace=3F6C1E2A-8B4D-4F7A-9E21-6D5C0B8A7F13
upgrade_code=${TAXLINK_MSI_UPGRADE_CODE:-$(uuid5 "$namespace" "$product
$company
$arch")}
upgrade_code=${upgrade_code#\{}
upgrade_code=${upgrade_code%\}}
[[ $upgrade_code =~ ^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$ ]] ||
    die "the upgrade code '$upgrade_code' is no GUID (XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX)"
upgrade_code=$(printf '%s' "$upgrade_code" | tr 'a-f' 'A-F')

xml() { printf '%s' "$1" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g'; }
# An MSI product version has three fields that count; the fourth is kept out. Windows Installer
# reads at most 255.255.65535: a larger field would compare wrongly against the installed one.
IFS=. read -r major minor build _ <<<"$version"
[ "$major" -le 255 ] && [ "$minor" -le 255 ] && [ "$build" -le 65535 ] ||
    die "the version $version is beyond what Windows Installer counts (255.255.65535.x)"
msi_version=$major.$minor.$build

# The database's code page: every name must be one of its characters, or Windows Installer
# shows something else (or nothing) in their place. The first Windows code page that holds
# them all, Western European first.
names="$product$company"
case $names in *[[:cntrl:]]*) die "the product name or the company holds a control character" ;; esac
codepage=
for candidate in 1252 932 1250 1251 1253 1254 1257 936 949 950 1255 1256 874 1258; do
    if printf '%s' "$names" | iconv -f UTF-8 -t "CP$candidate" >/dev/null 2>&1; then
        codepage=$candidate
        break
    fi
done
[ -n "$codepage" ] ||
    die "no Windows code page holds both the product name '$product' and the company '$company': Windows Installer could not show them"
case $codepage in 932) language=1041 ;; 936) language=2052 ;; 949) language=1042 ;; 950) language=1028 ;; *) language=1033 ;; esac
# Characters that no file name may hold.
case $product in *[\\/:\*\?\"\<\>\|]* | . | ..) die "the product name '$product' cannot name the install folder" ;; esac
# wixl drops text beyond ASCII from the tables, or crashes on it: it gets stand-ins, and the
# tables get the names afterwards, in the database's code page.
ascii() {
    local LC_ALL=C
    [[ $1 != *[![:print:]]* ]]
}
wixl_product=$product wixl_company=$company
ascii "$product" || wixl_product="this product"
ascii "$company" || wixl_company="the company"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
win64=no
[ "$arch" = x64 ] && win64=yes
# An identifier for a path in the installer's tables.
id() { printf '%s_%s' "$1" "$(printf '%s' "$2" | md5sum | cut -c1-32)"; }
# The folder's entries under `relative` ("" for the folder itself), one component a file.
files_of() {
    local relative=$1 path entry name
    path=$folder${relative:+/$relative}
    while IFS= read -r -d '' entry; do
        name=${entry##*/}
        ascii "$name" || die "the file name '${relative:+$relative/}$name' is beyond ASCII: wixl cannot carry it"
        local child=${relative:+$relative/}$name
        if [ -d "$entry" ] && [ ! -L "$entry" ]; then
            echo "<Directory Id=\"$(id d "$child")\" Name=\"$(xml "$name")\">"
            files_of "$child"
            echo "</Directory>"
        elif [ -f "$entry" ]; then
            echo "<Component Id=\"$(id c "$child")\" Guid=\"*\" Win64=\"$win64\">"
            echo "  <File Id=\"$(id f "$child")\" Name=\"$(xml "$name")\" Source=\"$(xml "$child")\" KeyPath=\"yes\"/>"
            echo "</Component>"
            echo "$(id c "$child")" >>"$work/components"
            # wixl leaves a file's version empty: it is set below from the image's resource.
            printf '%s\t%s\n' "$(id f "$child")" "$child" >>"$work/files"
        else
            die "${child} is neither a file nor a folder: an installer holds only those"
        fi
    done < <(find "$path" -mindepth 1 -maxdepth 1 -print0 | LC_ALL=C sort -z)
}
: >"$work/components"
: >"$work/files"
files_of "" >"$work/tree.wxs"
cat >"$work/product.wxs" <<WXS
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="$(xml "$wixl_product")" Manufacturer="$(xml "$wixl_company")" Version="$msi_version"
           UpgradeCode="{$upgrade_code}" Language="$language" Codepage="$codepage">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"
             Description="$(xml "$wixl_product $version")" Manufacturer="$(xml "$wixl_company")"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of $(xml "$wixl_product") is already installed."/>
    <Media Id="1" Cabinet="files.cab" EmbedCab="yes"/>
    <!-- There is nothing to choose, so no Modify; Repair reinstalls without asking. -->
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="$program_files">
        <Directory Id="INSTALLDIR" Name="$(xml "$wixl_product")">
$(cat "$work/tree.wxs")
        </Directory>
      </Directory>
    </Directory>
    <Feature Id="Complete" Level="1">
$(sed 's#.*#      <ComponentRef Id="&"/>#' "$work/components")
    </Feature>
  </Product>
</Wix>
WXS
# wixl writes through a temporary file beside its output: both stay in the work folder.
(cd "$folder" && wixl -a "$arch" -o "$work/out.msi" "$work/product.wxs") \
    >"$work/wixl.log" 2>&1 || { cat "$work/wixl.log" >&2; die "wixl failed"; }
[ -f "$work/out.msi" ] || { cat "$work/wixl.log" >&2; die "wixl made no .msi"; }

sql() { printf '%s' "$1" | sed "s/'/''/g"; }
queries=(
    # A package of the same three numbers replaces the installed one too (wixl's MajorUpgrade
    # leaves the installed version itself out); a higher one is still refused as a downgrade.
    "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\`='WIX_UPGRADE_DETECTED'"
    "INSERT INTO \`Upgrade\` (\`UpgradeCode\`,\`VersionMax\`,\`Attributes\`,\`ActionProperty\`) VALUES ('{$upgrade_code}','$msi_version',513,'WIX_UPGRADE_DETECTED')"
    # The installed programs' entry names the folder (ARPINSTALLLOCATION, set once the folder
    # is known).
    "INSERT INTO \`CustomAction\` (\`Action\`,\`Type\`,\`Source\`,\`Target\`) VALUES ('SetInstallLocation',51,'ARPINSTALLLOCATION','[INSTALLDIR]')"
    "INSERT INTO \`InstallExecuteSequence\` (\`Action\`,\`Sequence\`) VALUES ('SetInstallLocation',1001)"
)
# Every image's version and language, so Windows Installer replaces it by version rules; a
# versioned file has no hash.
while IFS=$'\t' read -r file_id relative; do
    case $(od -An -tx1 -N2 -- "$folder/$relative" | tr -d ' \n') in 4d5a) ;; *) continue ;; esac
    file_version=$("$here/image-version.sh" "$folder/$relative" FixedFileVersion)
    file_language=$("$here/image-version.sh" "$folder/$relative" Language)
    [ -n "$file_version" ] || continue
    queries+=("UPDATE \`File\` SET \`Version\`='$(sql "$file_version")', \`Language\`='$(sql "${file_language:-0}")' WHERE \`File\`='$file_id'"
        "DELETE FROM \`MsiFileHash\` WHERE \`File_\`='$file_id'")
done <"$work/files"
for query in "${queries[@]}"; do
    (cd "$work" && msibuild out.msi -q "$query") >"$work/msibuild.log" 2>&1 ||
        { cat "$work/msibuild.log" >&2; die "cannot complete the .msi: $query"; }
done

# The names, in the database's code page: its tables are rewritten whole (no SQL quoting of the
# names), column COLUMN of the row whose first column is KEY.
msi_tool() { (cd "$work" && "$@") >"$work/msibuild.log" 2>&1 || { cat "$work/msibuild.log" >&2; die "cannot complete the .msi: $*"; }; }
printf '\r\n\r\n%s\t_ForceCodepage\r\n' "$codepage" >"$work/_ForceCodepage.idt"
msi_tool msibuild out.msi -i _ForceCodepage.idt
set_text() {
    local table=$1 key=$2 column=$3 value=$4
    msi_tool sh -c 'msiinfo export out.msi "$1" >"$1.idt"' sh "$table"
    KEY=$key COLUMN=$column VALUE=$value awk 'BEGIN { FS = OFS = "\t"; RS = ORS = "\r\n" }
        NR > 3 && $1 == ENVIRON["KEY"] { $(ENVIRON["COLUMN"]) = ENVIRON["VALUE"]; found = 1 }
        { print } END { exit !found }' "$work/$table.idt" >"$work/$table.new" ||
        die "the .msi has no $table row $key"
    mv -f -- "$work/$table.new" "$work/$table.idt"
    msi_tool msibuild out.msi -i "$table.idt"
}
set_text Property ProductName 2 "$product"
set_text Property Manufacturer 2 "$company"
set_text Directory INSTALLDIR 3 "$product"
set_text LaunchCondition "NOT WIX_DOWNGRADE_DETECTED" 2 "A newer version of $product is already installed."
# The summary (the file's properties): title, author, platform and language, a new package code.
package_code=$(tr 'a-f' 'A-F' </proc/sys/kernel/random/uuid)
platform=Intel
[ "$arch" = x64 ] && platform=x64
msi_tool msibuild out.msi -s "$product $version" "$company" "$platform;$language" "{$package_code}"
mv -f -- "$work/out.msi" "$msi"
