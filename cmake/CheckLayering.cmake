# The layering, held by the build: every `#include "folder/..."` of the sources under ROOT must
# name a folder that the including folder may use, a platform's private headers
# (platform/Unix/, platform/Windows/) are reached only from platform code, and the platform's
# own objects (platform/Native.h, NativeFileSystem.h, ProcessEnd.h) only from platform code and
# tests: a library is handed them. Run as a test:
#   cmake -DROOT=<source folder> -P CheckLayering.cmake
# It lists every include that breaks the rule and fails when there is one.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "CheckLayering.cmake: ROOT is not set")
endif()

# From the bottom up: what each folder's own code may include besides itself. Tests of a
# folder (its tests/) may use the same, the helpers in tests/support, and, for the platform's
# tests, the finder above it that they reach the layer through, the engine's contract and the
# program's manifest that they activate from.
set(allowed_base "")
set(allowed_contract base)
set(allowed_text base)
set(allowed_calendar base text)
set(allowed_resources base contract platform)
set(allowed_platform base)
set(allowed_filesystem base text platform)
set(allowed_logging base text calendar filesystem platform version)
set(allowed_launcher base contract text platform logging resources)
set(allowed_engine base contract platform)
set(allowed_probe base contract platform probe)
set(test_extra_platform contract filesystem resources)
# The programs beside the product (tests, benchmarks, fuzzers, run-time defaults) may use all.
set(unrestricted tests bench fuzz sanitize)

set(folders base contract text calendar resources platform filesystem logging launcher engine
            probe ${unrestricted})

set(sources "")
foreach(folder IN LISTS folders)
    if(NOT folder IN_LIST unrestricted)
        file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp
             ${ROOT}/${folder}/*.cmake)
        list(APPEND sources ${found})
    endif()
endforeach()
set(faults "")
foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" folder "${source}")
    set(may ${folder} ${allowed_${folder}})
    if(source MATCHES "^[^/]+/tests/")
        list(APPEND may tests ${test_extra_${folder}})
    endif()
    # Code written for one platform (a Unix/ or Windows/ folder) may use that platform's layer.
    set(platform_code FALSE)
    if(folder STREQUAL "platform" OR source MATCHES "/(Unix|Windows)/")
        set(platform_code TRUE)
    endif()
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
        string(REGEX MATCH "^[^/]+" used "${header}")
        # A quoted include is looked for beside its file first, where no include path holds it:
        # one that climbs out of the folder would reach any header.
        if(header MATCHES "(^|/)\\.\\.(/|$)")
            list(APPEND faults "${source}: climbs out of its folder (#include \"${header}\")")
            continue()
        endif()
        if(NOT used IN_LIST folders)
            continue() # a relative include inside the folder, or a generated header's folder
        endif()
        if(NOT used IN_LIST may)
            list(APPEND faults "${source}: ${folder} may not use ${used} (#include \"${header}\")")
        elseif(header MATCHES "^platform/(Unix|Windows)/" AND NOT platform_code)
            list(APPEND faults "${source}: ${header} is private to the platform layer")
        elseif(header MATCHES "^platform/(Native|NativeFileSystem|ProcessEnd)\\.h$"
               AND NOT platform_code AND NOT source MATCHES "^[^/]+/tests/")
            list(APPEND faults "${source}: ${header} is the entries' own, a library is handed it")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Includes that break the layering (docs/architecture.md):\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "Layering holds over ${count} files")
