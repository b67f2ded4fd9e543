#!/usr/bin/env bash
# Prints one field of what an image says of itself, read without starting it: a Windows image's
# version resource (windres), a Linux image's version notes (owner "TaxLink").
#   image-version.sh IMAGE FIELD     FIELD: FileVersion ProductVersion CompanyName ProductName
#                                           LegalCopyright
# A Windows image also has FixedFileVersion (the numbers Windows Installer compares, dotted) and
# Language (its version resource's first translation, a decimal language id). Prints nothing
# when the image has no such field.
set -euo pipefail
image=$1 field=$2
case $(od -An -tx1 -N2 -- "$image" | tr -d ' \n') in
4d5a)
    case $field in
    FixedFileVersion)
        x86_64-w64-mingw32-windres -i "$image" -O rc 2>/dev/null |
            sed -n 's/^ *FILEVERSION *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\) *$/\1.\2.\3.\4/p' | head -n 1
        exit 0
        ;;
    Language)
        language=$(x86_64-w64-mingw32-windres -i "$image" -O rc 2>/dev/null |
            sed -n 's/^ *VALUE "Translation", *\(0x[0-9a-fA-F]*\).*/\1/p' | head -n 1)
        [ -z "$language" ] || echo $((language))
        exit 0
        ;;
    esac
    # windres writes text outside ASCII as L"..." with escaped UTF-16 units.
    x86_64-w64-mingw32-windres -i "$image" -O rc 2>/dev/null |
        perl -CO -ne '
            BEGIN { $field = shift @ARGV }
            next unless /^\s*VALUE "\Q$field\E", L?"(.*)"\s*$/;
            my $t = $1;
            $t =~ s/""/"/g;
            $t =~ s/\\([0-7]{1,3})|\\x([0-9a-fA-F]{1,4})|\\(.)/
                defined $1 ? chr(oct $1) : defined $2 ? chr(hex $2) : $3/ge;
            print $t; exit' "$field"
    ;;
*)
    case $field in
    FileVersion | ProductVersion) type=1 ;;
    CompanyName) type=2 ;;
    ProductName) type=3 ;;
    LegalCopyright) type=4 ;;
    *) echo "image-version: no such field $field" >&2; exit 2 ;;
    esac
    notes=$(mktemp)
    trap 'rm -f "$notes"' EXIT
    objcopy -O binary --only-section=.note.taxlink.version -- "$image" "$notes"
    perl -e 'local $/; my $d = <STDIN>; my $want = shift;
        my $pad = sub { ($_[0] + 3) & ~3 };
        while (length $d >= 12) {
            my ($n, $s, $t) = unpack "V3", $d;
            my $owner = substr $d, 12, $n;
            my $text = substr $d, 12 + $pad->($n), $s;
            $text =~ s/\0.*//s;
            if ($t == $want && $owner =~ /^TaxLink\0/) { print $text; last }
            $d = substr $d, 12 + $pad->($n) + $pad->($s);
        }' "$type" <"$notes"
    ;;
esac
