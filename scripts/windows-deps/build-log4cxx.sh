#!/usr/bin/env bash
# Cross-build log4cxx (with APR, APR-util and expat) for 64-bit or 32-bit
# Windows as a DLL, from Debian source packages, into PREFIX.
#
#   scripts/windows-deps/build-log4cxx.sh [--arch=x86_64|i686] PREFIX
#
# PREFIX/.complete records what was built; while it matches this recipe the
# script exits at once.  Scratch folders live next to PREFIX (the build trees in
# a temporary folder when that path holds blanks), so that prefixes
# of both architectures in one folder share the sources:
#   ../apt          private apt configuration (deb-src entries derived from the
#                   machine's own apt sources, plus unstable for log4cxx)
#   ../downloads    verified source packages, kept between runs
#   ../work-ARCH    extracted sources and build trees, removed after success
#   ../logs/ARCH    one log per step
set -euo pipefail

# Debian source versions.  bookworm no longer serves log4cxx 1.0.0's tarball,
# so log4cxx comes from unstable; the rest from the machine's own suites.
# Overridable for trying another revision, e.g. EXPAT_VERSION=...
EXPAT_VERSION=${EXPAT_VERSION:-2.5.0-1+deb12u2}
APR_VERSION=${APR_VERSION:-1.7.2-3+deb12u1}
APRUTIL_VERSION=${APRUTIL_VERSION:-1.6.3-1+deb12u1}
LOG4CXX_VERSION=${LOG4CXX_VERSION:-1.5.0-1}
readonly LOG4CXX_SUITE=unstable

# Narrow (char) strings are in the process's ANSI code page (CP932 on the
# target; the program calls setlocale(LC_ALL, "") first).  log4cxx decodes
# them only when its internal strings are not UTF-8 - with LOG4CXX_CHAR=utf-8
# a char message is taken as UTF-8 whatever the charset says - so strings are
# wchar_t inside, and "locale" decodes with the C runtime's current locale.
# log4cxx would pick an mbsrtowcs-based decoder for that, but mingw's
# mbsrtowcs counts its limit in bytes rather than characters, and log4cxx's
# chunking then garbles double-byte text past 127 characters; HAS_MBSRTOWCS=0
# makes it use its mbrtowc one-character-at-a-time decoder instead.
readonly LOG4CXX_CHAR=wchar_t
readonly LOG4CXX_CHARSET=locale

readonly COMMON_HOST_PACKAGES=(
    gcc libc6-dev dpkg-dev cmake make autoconf libtool pkgconf python3
    xz-utils bzip2 gzip tar
)

die() { printf 'build-log4cxx: %s\n' "$*" >&2; exit 1; }
note() { printf 'build-log4cxx: %s\n' "$*"; }

usage() {
    printf 'usage: %s [--arch=x86_64|i686] PREFIX\n' "${0##*/}" >&2
    exit 2
}

# ---------------------------------------------------------------- arguments

ARCH=x86_64
case ${1:-} in
    --arch=*) ARCH=${1#--arch=}; shift ;;
esac
[[ $# -eq 1 ]] || usage

# What differs between the architectures.  configure cannot run test programs
# for Windows, so APR's size formats are given: long long on 64-bit, int on
# 32-bit.  i686 C symbols carry a leading underscore that .def files leave out.
case $ARCH in
    x86_64)
        TRIPLET=x86_64-w64-mingw32
        PKG_ARCH=x86-64
        APR_SIZE_FORMATS=(ssize_t_fmt=lld size_t_fmt=llu)
        SYMBOL_PREFIX=
        ;;
    i686)
        TRIPLET=i686-w64-mingw32
        PKG_ARCH=i686
        APR_SIZE_FORMATS=(ssize_t_fmt=d size_t_fmt=u)
        SYMBOL_PREFIX=_
        ;;
    *) die "unknown architecture $ARCH (x86_64 or i686)" ;;
esac
readonly ARCH TRIPLET PKG_ARCH APR_SIZE_FORMATS SYMBOL_PREFIX
readonly COMPILER_PKG=g++-mingw-w64-$PKG_ARCH-posix
readonly HOST_PACKAGES=(
    "$COMPILER_PKG" "gcc-mingw-w64-$PKG_ARCH-posix"
    "binutils-mingw-w64-$PKG_ARCH" "mingw-w64-$PKG_ARCH-dev"
    "${COMMON_HOST_PACKAGES[@]}"
)
[[ -n $1 && $1 != *$'\n'* ]] || die "PREFIX must be a non-empty single-line path"

for v in EXPAT_VERSION APR_VERSION APRUTIL_VERSION LOG4CXX_VERSION; do
    # These end up on apt's command line and in file names.
    [[ ${!v} =~ ^[0-9][A-Za-z0-9.+~-]*$ ]] || die "$v is not a Debian version: ${!v}"
done

SCRIPT_DIR=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd -P)
readonly SCRIPT_DIR
readonly TOOLCHAIN=$SCRIPT_DIR/../../cmake/mingw-w64-$ARCH.cmake
readonly TOOLCHAIN_COMMON=$SCRIPT_DIR/../../cmake/mingw-w64.cmake
[[ -f $TOOLCHAIN && -f $TOOLCHAIN_COMMON ]] || die "missing $TOOLCHAIN or $TOOLCHAIN_COMMON"

PREFIX=$(realpath -m -- "$1")
readonly PREFIX
PARENT=$(dirname -- "$PREFIX")
readonly PARENT
case $PREFIX in
    / | /bin | /boot | /dev | /etc | /home | /lib* | /opt | /proc | /root | /run | /sbin | /srv | /sys | /tmp | /usr | /usr/* | /var)
        die "refusing to use $PREFIX as PREFIX" ;;
esac

readonly APT_DIR=$PARENT/apt
readonly DL_DIR=$PARENT/downloads
readonly LOG_DIR=$PARENT/logs/$ARCH
readonly STAMP=$PREFIX/.complete
readonly IN_PROGRESS=$PREFIX/.building

# ------------------------------------------------------------ reuse check

# Anything that changes the output is part of the stamp: versions, the recipe
# (this script and the toolchain files) and the cross compiler's package.
compiler_pkg_version() {
    dpkg-query -W -f='${Version}' "$COMPILER_PKG" 2>/dev/null || true
}

expected_stamp() {
    printf 'expat=%s\n' "$EXPAT_VERSION"
    printf 'apr=%s\n' "$APR_VERSION"
    printf 'apr-util=%s\n' "$APRUTIL_VERSION"
    printf 'log4cxx=%s (%s)\n' "$LOG4CXX_VERSION" "$LOG4CXX_SUITE"
    printf 'log4cxx-char=%s charset=%s decoder=mbrtowc\n' "$LOG4CXX_CHAR" "$LOG4CXX_CHARSET"
    printf 'arch=%s\n' "$ARCH"
    printf 'compiler=%s %s\n' "$COMPILER_PKG" "$(compiler_pkg_version)"
    printf 'recipe=%s\n' "$(cat -- "${BASH_SOURCE[0]}" "$TOOLCHAIN" "$TOOLCHAIN_COMMON" \
        | sha256sum | cut -c1-16)"
}

if [[ -f $STAMP ]] && [[ $(cat -- "$STAMP") == "$(expected_stamp)" ]]; then
    note "up to date: $PREFIX"
    exit 0
fi

# ------------------------------------------------------------ preparation

mkdir -p -- "$PARENT" "$LOG_DIR"

# One build per prefix at a time; a second caller waits, then sees the stamp.
exec 9>"$PARENT/.build-log4cxx.lock"
flock 9
if [[ -f $STAMP ]] && [[ $(cat -- "$STAMP") == "$(expected_stamp)" ]]; then
    note "up to date: $PREFIX"
    exit 0
fi

# Only ever wipe a prefix this script made (stamp or in-progress marker).
if [[ -e $PREFIX ]]; then
    if [[ -f $STAMP || -f $IN_PROGRESS ]] || [[ -d $PREFIX && -z $(ls -A -- "$PREFIX") ]]; then
        rm -rf -- "$PREFIX"
    else
        die "$PREFIX exists and was not made by this script; remove it or pick another PREFIX"
    fi
fi
mkdir -p -- "$PREFIX"
: >"$IN_PROGRESS"

# make, libtool and APR's build files split paths at blanks, so a prefix in a folder whose path
# holds anything but plain characters (a checkout under "My projects", say) is built and
# installed in a plain temporary folder, and copied into place once it is complete.
if [[ $PARENT =~ ^[A-Za-z0-9/._+-]+$ ]]; then
    readonly WORK_DIR=$PARENT/work-$ARCH STAGE=$PREFIX
else
    SCRATCH=$(mktemp -d /tmp/taxlink-log4cxx-"$ARCH".XXXXXX)
    readonly SCRATCH WORK_DIR=$SCRATCH/work STAGE=$SCRATCH/prefix
    trap 'rm -rf -- "$SCRATCH"' EXIT
    note "building in $SCRATCH (the prefix's path holds characters the build tools split on)"
fi

START_TIME=$SECONDS

# run_step NAME COMMAND...: quiet, logged, with the log's tail on failure.
run_step() {
    local name=$1; shift
    local log=$LOG_DIR/$name.log
    local t0=$SECONDS
    local rc
    printf 'build-log4cxx: %-24s' "$name ..."
    # A subshell outside any "if"/"||", so that errexit stays in force inside
    # the step; it also keeps each step's cd and exports to itself.
    set +e
    ( set -e; "$@" ) >"$log" 2>&1
    rc=$?
    set -e
    if [[ $rc -ne 0 ]]; then
        printf ' FAILED (exit %d)\n' "$rc"
        printf -- '----- last lines of %s -----\n' "$log" >&2
        tail -n 40 -- "$log" >&2
        exit "$rc"
    fi
    printf ' %3ds\n' $((SECONDS - t0))
}

install_host_packages() {
    local missing=() p
    for p in "${HOST_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    [[ $(id -u) -eq 0 ]] || die "missing packages (install as root): ${missing[*]}"
    note "installing ${missing[*]}"
    if ! compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null; then
        apt-get update >"$LOG_DIR/apt-update-host.log" 2>&1 \
            || { tail -n 20 "$LOG_DIR/apt-update-host.log" >&2; die "apt-get update failed"; }
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" \
        >"$LOG_DIR/apt-install-host.log" 2>&1 \
        || { tail -n 20 "$LOG_DIR/apt-install-host.log" >&2; die "apt-get install failed"; }
}

install_host_packages

# ------------------------------------------------- private apt configuration

# The release the machine's sources are for; log4cxx's entry is the same
# archive with this suite swapped for unstable.
CODENAME=$(sed -n 's/^VERSION_CODENAME=["'\'']\{0,1\}\([a-z]*\).*/\1/p' /etc/os-release)
[[ $CODENAME =~ ^[a-z]+$ ]] || die "cannot tell the Debian release from /etc/os-release"

# deb822 stanzas -> deb-src stanzas.  MODE=same keeps the suites; MODE=unstable
# keeps only stanzas carrying the release suite itself and points them at
# unstable.  Comments and disabled stanzas are dropped; other fields
# (URIs, Components, Signed-By with inline keys, ...) are copied verbatim.
derive_deb822() {
    awk -v mode="$1" -v codename="$CODENAME" '
        function reset() { n = 0; types = ""; suites = ""; enabled = "yes"; cur = "" }
        function flush(   i, ok, s, k) {
            if (n == 0) { reset(); return }
            ok = (tolower(enabled) != "no") && (" " types " " ~ / deb /)
            if (ok && mode == "unstable") {
                k = split(suites, s, /[ \t]+/); ok = 0
                for (i = 1; i <= k; i++) if (s[i] == codename) ok = 1
            }
            if (ok) {
                print "Types: deb-src"
                print "Suites: " (mode == "unstable" ? "unstable" : suites)
                for (i = 1; i <= n; i++) if (field[i] != "types" && field[i] != "suites") print line[i]
                print ""
            }
            reset()
        }
        BEGIN { reset() }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[A-Za-z0-9-]+:/ {
            cur = tolower(substr($0, 1, index($0, ":") - 1))
            val = substr($0, index($0, ":") + 1); gsub(/^[ \t]+|[ \t]+$/, "", val)
            if (cur == "types") types = val
            if (cur == "suites") suites = val
            if (cur == "enabled") enabled = val
            n++; field[n] = cur; line[n] = $0; next
        }
        /^[ \t]/ {
            if (cur == "suites") { v = $0; gsub(/^[ \t]+|[ \t]+$/, "", v); suites = suites " " v }
            n++; field[n] = cur; line[n] = $0; next
        }
        END { flush() }
    ' "$2"
}

# One-line "deb [opts] URI SUITE COMP..." entries -> "deb-src ..." entries.
derive_oneline() {
    awk -v mode="$1" -v codename="$CODENAME" '
        { sub(/#.*/, "") }
        $1 != "deb" { next }
        {
            i = 2
            if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
            # $(i) is the URI, $(i+1) the suite
            if (mode == "unstable") { if ($(i + 1) != codename) next; $(i + 1) = "unstable" }
            $1 = "deb-src"; print
        }
    ' "$2"
}

setup_private_apt() {
    rm -rf -- "$APT_DIR"
    mkdir -p -- "$APT_DIR"/{sources.list.d,preferences.d,lists/partial,cache/archives/partial}
    local f out n=0
    for mode in same unstable; do
        out=$APT_DIR/sources.list.d/derived-$mode.sources
        : >"$out"
        for f in /etc/apt/sources.list.d/*.sources; do
            [[ -f $f ]] && derive_deb822 "$mode" "$f" >>"$out"
        done
        out=$APT_DIR/sources.list.d/derived-$mode.list
        : >"$out"
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [[ -f $f ]] && derive_oneline "$mode" "$f" >>"$out"
        done
    done
    grep -q . "$APT_DIR"/sources.list.d/derived-same.* \
        || die "no deb entries in the machine's apt sources"
    grep -q . "$APT_DIR"/sources.list.d/derived-unstable.* \
        || die "no apt source carries suite $CODENAME; cannot derive an unstable entry"
    # Files apt must not read from the machine: an empty sources.list and no
    # pinning, so only the derived entries and exact versions decide.
    : >"$APT_DIR/sources.list"
    : >"$APT_DIR/preferences"
    cat >"$APT_DIR/apt.conf" <<EOF
Dir::Etc::SourceList "$APT_DIR/sources.list";
Dir::Etc::SourceParts "$APT_DIR/sources.list.d";
Dir::Etc::Preferences "$APT_DIR/preferences";
Dir::Etc::PreferencesParts "$APT_DIR/preferences.d";
Dir::State::Lists "$APT_DIR/lists";
Dir::Cache "$APT_DIR/cache";
Acquire::Languages "none";
EOF
    n=$(cat "$APT_DIR"/sources.list.d/* | grep -c '^Types: deb-src\|^deb-src' || true)
    echo "derived $n deb-src entries"
    APT_CONFIG=$APT_DIR/apt.conf apt-get update
}

# Downloads are hash-checked by apt against the signed indexes; apt skips
# files it already has and that still match.
fetch_sources() {
    setup_private_apt
    mkdir -p -- "$DL_DIR"
    # Let apt's unprivileged download user write here when run as root.
    if [[ $(id -u) -eq 0 ]] && id -u _apt >/dev/null 2>&1; then
        chown _apt -- "$DL_DIR"
    fi
    cd -- "$DL_DIR"
    export APT_CONFIG=$APT_DIR/apt.conf
    apt-get source --download-only "expat=$EXPAT_VERSION"
    apt-get source --download-only "apr=$APR_VERSION"
    apt-get source --download-only "apr-util=$APRUTIL_VERSION"
    # Only the upstream tarball of log4cxx is served.
    apt-get source --download-only --tar-only "log4cxx=$LOG4CXX_VERSION"
}

upstream_version() { local v=${1#*:}; printf '%s' "${v%-*}"; }

# True when every pinned source is in DL_DIR already: each .dsc with all the
# files it lists, at the hashes it lists, and log4cxx's tarball.  Then a build
# for the other architecture, or a rebuild, needs no network.
sources_present() {
    local v dsc
    for v in "expat_${EXPAT_VERSION#*:}" "apr_${APR_VERSION#*:}" "apr-util_${APRUTIL_VERSION#*:}"; do
        dsc=$DL_DIR/$v.dsc
        [[ -f $dsc ]] || return 1
        # The Checksums-Sha256 stanza: " HASH SIZE NAME" lines.
        awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on && NF == 3 { print $1 "  " $3 }' \
            "$dsc" | (cd -- "$DL_DIR" && sha256sum --check --status --strict) || return 1
    done
    compgen -G "$DL_DIR/log4cxx_$(upstream_version "$LOG4CXX_VERSION").orig.tar.*" >/dev/null
}

extract_sources() {
    rm -rf -- "$WORK_DIR"
    mkdir -p -- "$WORK_DIR/src" "$WORK_DIR/build"
    cd -- "$WORK_DIR/src"
    # dpkg-source checks every file against the .dsc and applies Debian's
    # patches (the security fixes among them).
    dpkg-source -x "$DL_DIR/expat_${EXPAT_VERSION#*:}.dsc" expat
    dpkg-source -x "$DL_DIR/apr_${APR_VERSION#*:}.dsc" apr
    dpkg-source -x "$DL_DIR/apr-util_${APRUTIL_VERSION#*:}.dsc" apr-util
    local l4v tarball
    l4v=$(upstream_version "$LOG4CXX_VERSION")
    tarball=$(compgen -G "$DL_DIR/log4cxx_${l4v}.orig.tar.*" | head -n 1) \
        || { echo "no log4cxx_${l4v}.orig tarball downloaded"; return 1; }
    mkdir log4cxx
    tar -xf "$tarball" -C log4cxx --strip-components=1
}

# Small fixes to the extracted sources for this cross build.
patch_sources() {
    cd -- "$WORK_DIR/src"
    # Debian's security patches test "#if XML_DTD == 1", which needs the
    # CMake template to define a value (autotools already does).
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' expat/expat/expat_config.h.cmake
    grep -q '^#cmakedefine XML_DTD 1$' expat/expat/expat_config.h.cmake

    # The mingw headers are lower case and this file system is case sensitive.
    sed -i 's/#include <Heapapi\.h>/#include <heapapi.h>/' log4cxx/src/main/cpp/nteventlogappender.cpp
    if grep -rq 'Heapapi\.h' log4cxx/src/main; then
        echo "an include of Heapapi.h is left"; return 1
    fi

    # With wchar_t strings inside, log4cxx still needs a per-thread char
    # stream for its char API where thread_local is off (as for mingw), but
    # only declares one when its strings are char.  Declare it always; for
    # char builds nothing changes.
    local f
    for f in log4cxx/src/main/include/log4cxx/helpers/threadspecificdata.h \
             log4cxx/src/main/cpp/threadspecificdata.cpp; do
        sed -i \
            -e 's/^#if !LOG4CXX_LOGCHAR_IS_UNICHAR && !LOG4CXX_LOGCHAR_IS_WCHAR$/#if 1/' \
            -e 's/basic_ostringstream<logchar>\(.*\)getStream(const logchar&)/basic_ostringstream<char>\1getStream(const char\&)/' \
            -e 's/basic_ostringstream<logchar> logchar_stringstream;/basic_ostringstream<char> logchar_stringstream;/' \
            "$f"
        if grep -q 'LOGCHAR_IS_UNICHAR && !LOG4CXX_LOGCHAR_IS_WCHAR\|getStream(const logchar&)' "$f" \
            || ! grep -q 'getStream(const char&)' "$f"; then
            echo "$f: the char stream fix no longer applies; check this log4cxx version"; return 1
        fi
    done
}

readonly CC_X=$TRIPLET-gcc-posix
BUILD_TRIPLET=$(gcc -dumpmachine)
readonly BUILD_TRIPLET
# BUILD_JOBS caps the parallel jobs on a shared machine.
JOBS=${BUILD_JOBS:-$(nproc)}
[[ $JOBS =~ ^[1-9][0-9]*$ ]] || die "BUILD_JOBS is not a number: $JOBS"
readonly JOBS

cmake_common=(
    -G "Unix Makefiles"
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN"
    -DCMAKE_FIND_ROOT_PATH="$STAGE"
    -DCMAKE_INSTALL_PREFIX="$STAGE"
    -DCMAKE_INSTALL_LIBDIR=lib
    -DCMAKE_BUILD_TYPE=Release
)

build_expat() {
    local b=$WORK_DIR/build/expat
    cmake -S "$WORK_DIR/src/expat/expat" -B "$b" "${cmake_common[@]}" \
        -DEXPAT_SHARED_LIBS=OFF \
        -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
        -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
    cmake --build "$b" -j "$JOBS"
    cmake --install "$b"
}

# configure cannot run test programs for Windows; these are the answers for
# mingw-w64 on Windows 7 and later.
apr_cache=(
    "${APR_SIZE_FORMATS[@]}"
    apr_cv_mutex_robust_shared=no apr_cv_process_shared_works=no
    apr_cv_tcp_nodelay_with_cork=no apr_cv_mutex_recursive=yes
    ac_cv_file__dev_zero=no ac_cv_func_setpgrp_void=yes
    ap_cv_atomic_builtins=yes ap_cv__atomic_builtins=yes
    ap_cv_atomic_builtins64=yes ap_cv__atomic_builtins64=yes
)

build_apr() {
    cd -- "$WORK_DIR/src/apr"
    # Debian's patches touch configure.in.
    ./buildconf
    env "${apr_cache[@]}" ./configure \
        --build="$BUILD_TRIPLET" --host="$TRIPLET" --prefix="$STAGE" \
        --disable-shared --enable-static --disable-ipv6 \
        CC="$CC_X" CC_FOR_BUILD=gcc \
        CPPFLAGS="-DCOM_NO_WINDOWS_H -D_WIN32_WINNT=0x0601 -DHAVE_ATOMIC_BUILTINS=1 -DHAVE_ATOMIC_BUILTINS64=1" \
        CFLAGS="-O2"
    make -j "$JOBS"
    make install
}

build_apr_util() {
    cd -- "$WORK_DIR/src/apr-util"
    ./buildconf --with-apr="$WORK_DIR/src/apr"
    ./configure \
        --build="$BUILD_TRIPLET" --host="$TRIPLET" --prefix="$STAGE" \
        --disable-shared --enable-static --disable-util-dso \
        --with-apr="$STAGE" --with-expat="$STAGE" \
        --without-crypto --without-openssl --without-nss --without-commoncrypto \
        --without-ldap --with-dbm=sdbm --without-gdbm --without-ndbm --without-berkeley-db \
        --without-pgsql --without-mysql --without-sqlite2 --without-sqlite3 \
        --without-oracle --without-odbc --without-iconv \
        CC="$CC_X" \
        CPPFLAGS="-DXML_STATIC -D_WIN32_WINNT=0x0601" \
        CFLAGS="-O2"
    make -j "$JOBS"
    make install
}

build_log4cxx() {
    local b=$WORK_DIR/build/log4cxx
    # Only what is in the prefix counts; the host's pkg-config files must not.
    export PKG_CONFIG_LIBDIR=$STAGE/lib/pkgconfig
    export PKG_CONFIG_PATH=
    # APR, APR-util and expat go into the DLL statically, and so do the GCC
    # runtimes (-static picks winpthread's archive too): the DLL then needs
    # nothing but Windows' own DLLs.  log4cxx marks no exports for mingw, so
    # ld exports every symbol it links; --exclude-libs keeps the static
    # libraries' symbols out, or programs linking the DLL would get a second
    # _Unwind_Resume and the like.  (Not "ALL": CMake hands log4cxx's own
    # objects to ld as an archive too.)  The apr-1-config route of log4cxx's
    # FindAPR would add -lpthread instead of Winsock for a static APR, so it
    # is pointed at nothing and the library search is used instead.
    local static_libs=libapr-1.a:libaprutil-1.a:libexpat.a
    static_libs+=:libstdc++.a:libsupc++.a:libgcc.a:libgcc_eh.a:libwinpthread.a:libpthread.a
    local link_flags="-static-libgcc -static-libstdc++ -static -Wl,--exclude-libs,$static_libs"
    configure_log4cxx() {
        cmake -S "$WORK_DIR/src/log4cxx" -B "$b" "${cmake_common[@]}" \
            -DBUILD_SHARED_LIBS=ON -DAPR_STATIC=ON -DAPU_STATIC=ON \
            -DAPR_CONFIG_EXECUTABLE=/nonexistent/apr-1-config \
            -DAPR_UTIL_CONFIG_EXECUTABLE=/nonexistent/apu-1-config \
            -DBUILD_TESTING=OFF -DBUILD_EXAMPLES=OFF -DBUILD_FUZZERS=OFF -DBUILD_SITE=OFF \
            -DLOG4CXX_NETWORKING_SUPPORT=OFF -DENABLE_FMT_LAYOUT=OFF \
            -DLOG4CXX_ENABLE_ODBC=OFF -DLOG4CXX_ENABLE_ESMTP=OFF -DLOG4CXX_QT_SUPPORT=OFF \
            -DLOG4CXX_CHAR="$LOG4CXX_CHAR" -DLOG4CXX_CHARSET="$LOG4CXX_CHARSET" -DHAS_MBSRTOWCS=0 \
            -DCMAKE_SHARED_LINKER_FLAGS="$1"
    }
    configure_log4cxx "$link_flags"
    cmake --build "$b" -j "$JOBS"
    # Auto-export also exports the standard library's template code that log4cxx's objects
    # instantiate (std::wstring members and the like); a program linking the static C++
    # runtime then finds those twice. Link again exporting only log4cxx's own symbols.
    # Names are compared without the target's symbol prefix (i686: "_"), which a .def omits.
    local implib def=$b/log4cxx-exports.def
    implib=$(find "$b" -name 'liblog4cxx*.dll.a' | head -n 1)
    {
        echo "EXPORTS"
        $TRIPLET-nm "$implib" | awk -v prefix="$SYMBOL_PREFIX" '
            function bare(sym) {
                if (prefix != "" && substr(sym, 1, length(prefix)) != prefix) return ""
                return substr(sym, length(prefix) + 1)
            }
            $2 == "T" { code[$3] = 1 }
            $2 == "I" && $3 ~ /^__imp_/ { imported[substr($3, 7)] = 1 }
            END {
                for (sym in imported) {
                    name = bare(sym)
                    if (name != "" && (name !~ /^_Z/ || name ~ /7log4cxx/))
                        print "    " name (sym in code ? "" : " DATA")
                }
            }' | sort
    } >"$def"
    grep -q '7log4cxx' "$def" || { echo "no log4cxx symbol in $def"; return 1; }
    configure_log4cxx "$link_flags $def"
    cmake --build "$b" -j "$JOBS"
    cmake --install "$b"
}

# Every DLL in the prefix/bin may import only Windows' own DLLs or DLLs that are
# also in the prefix/bin; a mingw runtime DLL showing up here would be missing
# beside the program.
check_runtime_dlls() {
    local dll dep bad=0 found=0
    for dll in "$STAGE"/bin/*.dll; do
        [[ -f $dll ]] || continue
        found=1
        echo "$(basename -- "$dll") imports:"
        while read -r dep; do
            echo "  $dep"
            if [[ ${dep,,} == lib*.dll && ! -f $STAGE/bin/$dep ]]; then
                echo "  ^ not a Windows DLL and not in $STAGE/bin"
                bad=1
            fi
        done < <($TRIPLET-objdump -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p')
    done
    [[ $found -eq 1 ]] || { echo "no DLL in $STAGE/bin"; return 1; }
    return "$bad"
}

# ------------------------------------------------------------------ the build

if sources_present; then
    note "sources already in $DL_DIR"
else
    run_step fetch-sources fetch_sources
fi
run_step extract-sources extract_sources
run_step patch-sources   patch_sources
run_step expat           build_expat
run_step apr             build_apr
run_step apr-util        build_apr_util
run_step log4cxx         build_log4cxx
run_step check-dlls      check_runtime_dlls

if [[ $STAGE != "$PREFIX" ]]; then
    cp -a -- "$STAGE/." "$PREFIX/"
fi
rm -rf -- "$WORK_DIR"
rm -f -- "$IN_PROGRESS"
expected_stamp >"$STAMP"
note "done in $((SECONDS - START_TIME))s: $PREFIX ($ARCH)"
note "run-time DLLs in $PREFIX/bin: $(find "$PREFIX/bin" -maxdepth 1 -name '*.dll' -printf '%f ')"
