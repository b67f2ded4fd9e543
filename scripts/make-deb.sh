#!/usr/bin/env bash
# Makes the .deb of a checked, stripped TaxLink folder (pack-folder.sh calls it): the folder
# under /opt/PACKAGE, its copyright, changelog and the licence texts of what it carries (the
# folder's licenses/) under /usr/share/doc/PACKAGE, Depends from
# the images' own symbol versions (dpkg-shlibdeps), zenity recommended for the start-failure
# notice. /opt itself is the system's: the package holds only what is below it.
#   make-deb.sh FOLDER OUT PRODUCT COMPANY VERSION       (prints the .deb's path)
# With --kit, FOLDER is the engine authors' kit: PACKAGE-dev, under /opt/PACKAGE-sdk, which
# depends on the program's package of the same version (it builds engines for that program).
#   make-deb.sh --kit KIT OUT PRODUCT COMPANY VERSION
set -euo pipefail
kit=0
if [ "${1:-}" = --kit ]; then
    kit=1
    shift
fi
folder=$1 out=$2 product=$3 company=$4 version=$5
die() {
    echo "make-deb: $*" >&2
    exit 1
}
package=$(printf '%s' "$product" | tr 'A-Z' 'a-z' | tr -c 'a-z0-9+.-' '-')
program_package=$package install_dir=$package
if [ $kit = 1 ]; then
    package=$program_package-dev install_dir=$program_package-sdk
fi
contact=${TAXLINK_PACKAGE_CONTACT:-"$company <support@$(printf '%s' "$company" | tr 'A-Z' 'a-z' | tr -c 'a-z0-9.-' '-').invalid>"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root/opt" "$root/DEBIAN" "$root/usr/share/doc/$package"
cp -a -- "$folder" "$root/opt/$install_dir"
if [ $kit = 1 ]; then
    # The kit's shared libraries are the ones the program's package carries (it depends on that
    # version): links to them rather than second copies.
    while IFS= read -r -d '' file; do
        [ "$(od -An -tx1 -N4 -- "$file" | tr -d ' \n')" = 7f454c46 ] || continue
        ln -sfn -- "../../$program_package/${file##*/}" "$file"
    done < <(find "$root/opt/$install_dir/lib" -maxdepth 1 -type f -name '*.so*' -print0)
fi
doc=$root/usr/share/doc/$package
# The licence texts of what the package carries are documentation: Debian keeps them there.
if [ -d "$root/opt/$install_dir/licenses" ]; then
    mv -- "$root/opt/$install_dir/licenses" "$doc/licenses"
fi
chmod -R u=rwX,go=rX "$root"

cat >"$doc/copyright" <<TEXT
$product

Copyright: $(date -u +%Y) $company
License: proprietary; all rights reserved.

The package carries, unchanged, $(if [ $kit = 1 ]; then echo "the headers and library of log4cxx"; else echo "the libraries of log4cxx, APR and APR-util"; fi) from Debian's
packages. They are licensed under the Apache License, Version 2.0: see
/usr/share/common-licenses/Apache-2.0, and their licence and NOTICE texts in
/usr/share/doc/$package/licenses.
TEXT
when=$(date -u -R ${SOURCE_DATE_EPOCH:+-d "@$SOURCE_DATE_EPOCH"})
printf '%s (%s) stable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
    "$package" "$version" "$version" "$contact" "$when" | gzip -9n >"$doc/changelog.gz"

images=()
while IFS= read -r -d '' file; do
    [ "$(od -An -tx1 -N4 -- "$file" | tr -d ' \n')" = 7f454c46 ] && images+=("$file")
done < <(find "$root/opt" -type f -print0)
# The Depends of the system's libraries that `images` need.
shlib_depends() {
    # dpkg-shlibdeps reads the package's name from a debian/control; the libraries the folder
    # carries are found in it ($ORIGIN), and only the system's become dependencies.
    mkdir -p "$work/src/debian"
    printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" >"$work/src/debian/control"
    # A library the folder carries is no dependency, though the build machine may have the package
    # that also provides it.
    carried=()
    for image in "${images[@]}"; do
        soname=$(readelf -d -- "$image" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
        [ -n "$soname" ] || continue
        while IFS= read -r owner; do
            [ -n "$owner" ] && carried+=("-x${owner%%:*}")
        done < <(dpkg -S "*/$soname" 2>/dev/null | cut -d' ' -f1 | tr -d ',' | sort -u)
    done
    depends=$(cd "$work/src" && dpkg-shlibdeps -O -S"$root" -l"$root/opt/$install_dir" "${carried[@]}" \
        "${images[@]}" 2>"$work/shlibdeps.log" |
        sed -n 's/^shlibs:Depends=//p') || { cat "$work/shlibdeps.log" >&2; die "dpkg-shlibdeps failed"; }
    [ -n "$depends" ] || { cat "$work/shlibdeps.log" >&2; die "dpkg-shlibdeps found no dependencies"; }
}
if [ $kit = 1 ]; then
    # Engines are built for the program of this version; the kit's log4cxx is the one the
    # program's package carries, only linked against. The probe it carries needs the system's
    # libraries as the program does.
    programs=()
    for image in "${images[@]}"; do
        [[ $image != "$root/opt/$install_dir/bin/"* ]] || programs+=("$image")
    done
    extra=
    if ((${#programs[@]} > 0)); then
        images=("${programs[@]}")
        shlib_depends
        extra=", $depends"
    fi
    depends="$program_package (= $version)$extra"
else
    shlib_depends
fi

# Deliberate: /opt is left out of the package's own entries (see below); and the APR libraries
# are carried as Debian built them, without BIND_NOW (what the project builds has it).
overrides=$root/usr/share/lintian/overrides/$package
mkdir -p "$(dirname "$overrides")"
{
    echo "# /opt is the system's folder; preinst makes it, the package holds only its own folder in it."
    echo "$package: missing-intermediate-directory [opt/]"
    if [ $kit = 1 ]; then
        echo "# The kit's README and its example project are read in place, beside what they describe."
        echo "$package: package-contains-documentation-outside-usr-share-doc [opt/$install_dir/README.md]"
        echo "$package: package-contains-documentation-outside-usr-share-doc [opt/$install_dir/engines.md]"
        for example in example example-c; do
            echo "$package: package-contains-documentation-outside-usr-share-doc [opt/$install_dir/share/taxlink/$example/CMakeLists.txt]"
        done
    fi
    for image in "${images[@]}"; do
        [ $kit = 0 ] || continue
        readelf -d -- "$image" | grep 'BIND_NOW\|FLAGS.*NOW' >/dev/null && continue
        readelf -S -- "$image" | grep '\.note\.taxlink\.version' >/dev/null && continue
        echo "# Carried unchanged from Debian's own package, built there without BIND_NOW."
        echo "$package: hardening-no-bindnow [${image#"$root"/}]"
    done
} >"$overrides"
chmod 644 "$overrides"

cat >"$root/DEBIAN/control" <<TEXT
Package: $package
Version: $version
Architecture: $(dpkg --print-architecture)
Maintainer: $contact
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
$(if [ $kit = 1 ]; then cat <<KIT
Section: devel
Priority: optional
Description: engine authors' kit of the corporate-tax filing linkage launcher
 The headers of the engine contract, the calendar and file-system library
 (static, position-independent), the headers and link library of the
 program's own log4cxx, a CMake package (find_package(TaxLink)) and a
 pkg-config file, for building an engine that $program_package loads.
 .
 The kit lives in /opt/$install_dir, with a README and a worked example.
KIT
else cat <<PROGRAM
Recommends: zenity
Section: misc
Priority: optional
Description: linkage launcher of the corporate-tax filing application
 $product prepares the process's logging, opens a COM apartment, creates the
 accounting engine's class AppRun from the library in its folder, hands it the
 whole command line and exits with the engine's result. When the engine cannot
 be created it shows an error notice (through zenity) and exits with -1.
 .
 The program, its engine and the libraries they share live in /opt/$package.
PROGRAM
fi)
TEXT
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z |
    xargs -0 -r md5sum) >"$root/DEBIAN/md5sums"
# /opt is the system's, not the package's: its data holds no entry for /opt itself (dpkg would
# otherwise remove /opt with the package, or warn that it is not empty), and preinst makes sure
# it exists, as dpkg does not create a missing parent folder.
printf '#!/bin/sh\nset -e\n# /opt belongs to the system; the package only puts its folder in it.\nmkdir -p /opt\n' \
    >"$root/DEBIAN/preinst"
chmod 755 "$root/DEBIAN/preinst"
deb=$out/${package}_${version}_$(dpkg --print-architecture).deb
tar_options=(--owner=0 --group=0 --numeric-owner --no-recursion --mtime="@${SOURCE_DATE_EPOCH:-$(date +%s)}")
(cd "$root/DEBIAN" && find . -mindepth 1 -printf './%P\n' | LC_ALL=C sort |
    tar "${tar_options[@]}" -cJf "$work/control.tar.xz" -T -)
(cd "$root" && find . -path ./DEBIAN -prune -o ! -path ./opt -printf '%p\n' | LC_ALL=C sort |
    tar "${tar_options[@]}" -cJf "$work/data.tar.xz" -T -)
echo 2.0 >"$work/debian-binary"
rm -f -- "$deb"
(cd "$work" && ar -rc "$deb" debian-binary control.tar.xz data.tar.xz)
dpkg-deb --info "$deb" >/dev/null || die "the .deb made is not readable"
echo "$deb"
