# Sourced by the end-to-end scripts: a work folder and a documents folder of the test's own, and
# how a check fails.
#   fail MESSAGE...                  says "FAIL: MESSAGE" on stderr and ends the script with 1
#   make_work_folder                 sets `work` to a new temporary folder, removed when the
#                                    script ends, after "${restore[@]}" has run (see below)
#   windows_path PATH                the path as a Windows program under wine sees it (drive Z)
#   exports IMAGE                    the names a library exports, one a line (a .dll: PE, else ELF)
#   use_own_documents WORK [RUNNER...]
# sets `documents` to a new folder under WORK and points the program at it: with RUNNER (a
# Windows program under wine) through the shell-folder registry value, which "${restore[@]}"
# puts back; on Linux through HOME and XDG_CONFIG_HOME, exported. Where wine put the prefix's
# own Documents folder never matters.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

make_work_folder() {
    work=$(mktemp -d)
    restore=()
    trap remove_work_folder EXIT
}
remove_work_folder() {
    ((${#restore[@]} == 0)) || "${restore[@]}" >/dev/null 2>&1 || true
    rm -rf "$work"
}

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

exports() {
    case $1 in
    *.dll) x86_64-w64-mingw32-objdump -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p' ;;
    *) nm -D --defined-only "$1" | awk '{print $3}' ;;
    esac
}

use_own_documents() {
    local work=$1
    shift
    if (($# == 0)); then
        export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
        mkdir -p "$HOME"
        documents=$HOME/Documents
        return 0
    fi
    documents=$work/Documents
    mkdir -p "$documents"
    local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
    local saved=$work/shell-folders.reg
    if "$@" reg.exe export "$key" "$(windows_path "$saved")" /y >/dev/null 2>&1; then
        restore=("$@" reg.exe import "$(windows_path "$saved")")
    else
        restore=("$@" reg.exe delete "$key" /v Personal /f)
    fi
    "$@" reg.exe add "$key" /v Personal /t REG_EXPAND_SZ /d "$(windows_path "$documents")" \
        /f >/dev/null
}
