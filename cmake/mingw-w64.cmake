# Cross-compiles for Windows with Debian's mingw-w64 (POSIX threads variant, which is the one with
# std::thread): the program and the libraries it is built against. The per-architecture files set
# TAXLINK_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR, then include this one.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TAXLINK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAXLINK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TAXLINK_MINGW_TRIPLE}-windres)

# Only the mingw sysroot and what a caller adds (a prefix of cross-built libraries) are searched
# for libraries, headers and packages; build tools come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TAXLINK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No mingw runtime DLL has to travel with the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
