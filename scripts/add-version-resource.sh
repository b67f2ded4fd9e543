#!/usr/bin/env bash
# Gives a Windows image that has no resources a version resource: writes IMAGE with the
# VERSIONINFO that RC describes as OUT. For a library built elsewhere (log4cxx) whose recipe is
# not ours to change; the program's own images get theirs from the build.
#   add-version-resource.sh IMAGE RC OUT
# The resources become a new last section of the image (before its debug sections, which move
# up by as much), so the image stays contiguous once it is stripped.
set -euo pipefail
image=$1 rc=$2 out=$3
die() {
    echo "add-version-resource: $*" >&2
    exit 1
}
tool() {
    if command -v "x86_64-w64-mingw32-$1" >/dev/null; then echo "x86_64-w64-mingw32-$1"; else echo "$1"; fi
}
objdump=$(tool objdump) objcopy=$(tool objcopy) windres=$(tool windres)
[ "$(od -An -tx1 -N2 -- "$image" | tr -d ' \n')" = 4d5a ] || die "$image is no Windows image"
"$objdump" -h -- "$image" | grep -q ' \.rsrc ' && die "$image has resources already"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$windres" -c 65001 -i "$rc" -O res -o "$work/version.res" || die "cannot compile $rc"

# The new section's address: after the last loaded section, at the section alignment.
read -r base alignment < <("$objdump" -p -- "$image" |
    awk '$1 == "ImageBase" { b = $2 } $1 == "SectionAlignment" { a = $2 } END { print b, a }')
base=$((16#$base)) alignment=$((16#$alignment))
end=0 debug=()
while read -r name size vma; do
    case $name in
    .debug_*) debug+=("$name") ;;
    *) ((0x$vma + 0x$size - base > end)) && end=$((0x$vma + 0x$size - base)) ;;
    esac
done < <("$objdump" -h -- "$image" | awk '$1 ~ /^[0-9]+$/ { print $2, $3, $4 }')
rva=$(((end + alignment - 1) / alignment * alignment))

# The resource tree of one version resource: type 16, name 1, the resource's language, then
# the data entry (an image-relative address) and the data.
perl -e '
    my ($res, $rva) = @ARGV;
    open my $f, "<:raw", $res or die "$res: $!\n";
    local $/; my $d = <$f>;
    my ($blob, $lang);
    for (my $pos = 0; $pos + 8 <= length $d;) {
        my ($size, $header) = unpack "V2", substr $d, $pos, 8;
        my ($type_mark, $type, $name_mark) = unpack "v3", substr $d, $pos + 8, 6;
        # A numbered type and name: the language follows DataVersion and MemoryFlags.
        if ($type_mark == 0xFFFF && $type == 16 && $name_mark == 0xFFFF && $size > 0) {
            $lang = unpack "v", substr $d, $pos + 8 + 8 + 6, 2;
            $blob = substr $d, $pos + $header, $size;
        }
        $pos = ($pos + $header + $size + 3) & ~3;
    }
    defined $blob or die "no version resource in $res\n";
    my $dir = pack "V V v v v v", 0, 0, 0, 0, 0, 1;
    print $dir, pack("V V", 16, 0x80000000 | 24), $dir, pack("V V", 1, 0x80000000 | 48), $dir,
        pack("V V", $lang, 72), pack("V V V V", $rva + 88, length $blob, 0, 0), $blob;
' "$work/version.res" "$rva" >"$work/rsrc.bin" || die "cannot lay out the resources of $rc"

size=$(stat -c %s "$work/rsrc.bin")
shift_by=$(((size + alignment - 1) / alignment * alignment))
moves=()
for name in "${debug[@]}"; do
    moves+=(--change-section-address "$name+$shift_by")
done
"$objcopy" "${moves[@]}" --add-section .rsrc="$work/rsrc.bin" \
    --set-section-flags .rsrc=contents,alloc,load,readonly,data \
    --change-section-address .rsrc=$((base + rva)) -- "$image" "$work/out" ||
    die "cannot add the resources to $image"
mv -f -- "$work/out" "$out"
