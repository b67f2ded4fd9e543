# Cross toolchain for 64-bit Windows with Debian's mingw-w64, posix threads
# variant (std::thread and std::mutex need it).
#
# Libraries, headers and CMake packages are looked up only under
# CMAKE_FIND_ROOT_PATH, so nothing from the Linux host leaks into the Windows
# link; build tools (pkg-config, the host's cmake helpers) still come from the
# host.  Point CMAKE_FIND_ROOT_PATH at the dependency prefix on the command line.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${MINGW_TRIPLET}-windres)

# The mingw sysroot stays searchable next to whatever the caller adds.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
