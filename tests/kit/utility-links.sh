#!/usr/bin/env bash
# The kit's library links whole into an engine: every object of the archive, with no reference
# left undefined, no library needed beyond the C and C++ runtimes and the system's own (no
# expat, no loader library, nothing of the launcher's), and on Linux none of its symbols
# exported (a DLL exports what its .def lists; example-engine.sh checks an engine's).
#   utility-links.sh ARCHIVE CXX
set -euo pipefail
archive=$1 cxx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
case $cxx in
*mingw32*)
    image=$work/whole.dll
    "$cxx" -shared -o "$image" -Wl,--whole-archive "$archive" -Wl,--no-whole-archive \
        -static -static-libgcc -static-libstdc++ || fail "the library does not link into a DLL"
    needed=$(x86_64-w64-mingw32-objdump -p "$image" | sed -n 's/^\tDLL Name: //p')
    allowed='^(KERNEL32|msvcrt)\.dll$'
    exported=0
    ;;
*)
    image=$work/libwhole.so
    "$cxx" -shared -fPIC -o "$image" -Wl,--no-undefined -Wl,--whole-archive "$archive" \
        -Wl,--no-whole-archive || fail "the library does not link into a shared library"
    needed=$(readelf -d "$image" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    allowed='^(libstdc\+\+\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libc\.so\.6|ld-linux-x86-64\.so\.2)$'
    exported=$(nm -D --defined-only "$image" | grep -c taxlink || true)
    ;;
esac
stray=$(grep -Ev "$allowed" <<<"$needed" || true)
[ -z "$stray" ] || fail "an engine linking the library needs more: $stray"
[ "$exported" = 0 ] || fail "an engine linking the library exports $exported of its symbols"
echo "the library links whole: $(wc -l <<<"$needed") runtime libraries needed, none of its symbols exported"
