#!/usr/bin/env bash
# Makes the Windows installer of a checked, stripped TaxLink folder with msitools' wixl
# (pack-folder.sh calls it): a per-machine install of the folder into Program Files (the
# matching one for the bitness), a fixed upgrade code so a newer version replaces an older one
# in place, and no Start-menu entry (the program is started by the filing application, never by
# a user). The ProductCode is new for every package.
#   make-msi.sh FOLDER MSI PRODUCT COMPANY VERSION ARCH(x64|x86) PROGRAM-FILES-FOLDER
set -euo pipefail
folder=$1 msi=$2 product=$3 company=$4 version=$5 arch=$6 program_files=$7
die() {
    echo "make-msi: $*" >&2
    exit 1
}
# The one upgrade code of the product, for ever: every version of it carries this.
upgrade_code=${TAXLINK_MSI_UPGRADE_CODE:-8D2A6F3C-5B71-4E0A-9C47-2F1D6B9E3A58}
xml() { printf '%s' "$1" | sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g' -e 's/"/\&quot;/g'; }
# An MSI product version has three fields that count; the fourth is kept out.
msi_version=$(printf '%s' "$version" | cut -d. -f1-3)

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
        else
            die "${child} is neither a file nor a folder: an installer holds only those"
        fi
    done < <(find "$path" -mindepth 1 -maxdepth 1 -print0 | LC_ALL=C sort -z)
}
: >"$work/components"
files_of "" >"$work/tree.wxs"
cat >"$work/product.wxs" <<WXS
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="$(xml "$product")" Manufacturer="$(xml "$company")" Version="$msi_version"
           UpgradeCode="{$upgrade_code}" Language="1033" Codepage="1252">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine"
             Description="$(xml "$product $version")" Manufacturer="$(xml "$company")"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of $(xml "$product") is already installed."/>
    <Media Id="1" Cabinet="files.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="$program_files">
        <Directory Id="INSTALLDIR" Name="$(xml "$product")">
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
(cd "$folder" && wixl -a "$arch" -o "$msi" "$work/product.wxs") \
    >"$work/wixl.log" 2>&1 || { cat "$work/wixl.log" >&2; die "wixl failed"; }
