# Compiles one #include with the include path that a target's own sources get, and checks that
# the build refuses it or lets it through as the layering says. Run as a test:
#   cmake -DCOMPILER=<c++> -DINCLUDE_PATH=<file listing the folders> -DHEADER=<folder/name.h>
#         -DEXPECT=refused|compiles -DWORK=<scratch folder> -P CompileInclude.cmake
cmake_minimum_required(VERSION 3.25)
foreach(name COMPILER INCLUDE_PATH HEADER EXPECT WORK)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "CompileInclude.cmake: ${name} is not set")
    endif()
endforeach()

file(READ ${INCLUDE_PATH} folders)
string(STRIP "${folders}" folders)
set(flags "")
foreach(folder IN LISTS folders)
    list(APPEND flags -I${folder})
endforeach()
# A folder of its own, so the quoted include finds nothing beside the source.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/Includes.cpp "#include \"${HEADER}\"\n")
execute_process(COMMAND ${COMPILER} -std=c++17 -fsyntax-only ${flags} Includes.cpp
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)

# GCC says "<header>: No such file or directory", clang "'<header>' file not found".
string(REPLACE "." "\\." pattern "${HEADER}")
set(not_found "${pattern}'?: No such file|'${pattern}' file not found")
if(EXPECT STREQUAL "refused")
    if(result EQUAL 0)
        message(FATAL_ERROR "${HEADER} is reachable, which the layering forbids; include path:\n"
                            "  ${folders}")
    elseif(NOT output MATCHES "${not_found}")
        message(FATAL_ERROR "The compile failed, but not for want of ${HEADER}:\n${output}")
    endif()
    message(STATUS "Refused, as it must be: ${HEADER}")
elseif(EXPECT STREQUAL "compiles")
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${HEADER} does not compile with the include path it may use:\n"
                            "${output}")
    endif()
    message(STATUS "Compiles: ${HEADER}")
else()
    message(FATAL_ERROR "CompileInclude.cmake: EXPECT is refused or compiles, not '${EXPECT}'")
endif()
