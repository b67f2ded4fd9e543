# 32-bit Windows (x86) with mingw-w64: the program that loads 32-bit engines.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TAXLINK_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
