# Windows images that bind a DLL's functions at their first call instead of at load. A DLL
# imported at load is found by the loader's search before any code of the image runs, and so is
# every library it imports: under wine, user32 imports version.dll, and a version.dll planted
# beside the program was loaded in place of the system's.
set(TAXLINK_DELAY_IMPORT_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/MakeDelayImportLibrary.cmake)

function(_taxlink_delay_import_library target import_library dll output callers)
    set(underscored OFF)
    string(REPLACE "|" ";" caller_files "${callers}")
    if(TAXLINK_WINDOWS_ARCHITECTURE STREQUAL "x86")
        set(underscored ON)
    endif()
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DDLLTOOL=${CMAKE_DLLTOOL}
                -DIMPORT_LIBRARY=${import_library} -DDLL=${dll} -DOUTPUT=${output}
                -DUNDERSCORED=${underscored} "-DCALLERS=${callers}"
                -P ${TAXLINK_DELAY_IMPORT_SCRIPT}
        DEPENDS ${TAXLINK_DELAY_IMPORT_SCRIPT} ${import_library} ${caller_files}
        BYPRODUCTS ${output}.keep
        COMMENT "Making the delay-load library ${output}"
        VERBATIM)
    if(underscored)
        # -Xlinker, not LINKER: (-Wl,): the build folder's path may hold a comma, where -Wl,
        # would split it.
        target_link_options(${target} PRIVATE "SHELL:-Xlinker \"@${output}.keep\"")
    endif()
endfunction()

# The system libraries `libraries` (ole32, user32, ...) delay-loaded wherever `target` links
# them: their delay-load libraries, under the same names, sit in a folder searched first.
function(taxlink_delay_load_system target)
    set(folder ${CMAKE_BINARY_DIR}/delay-load/${target})
    set(outputs "")
    foreach(library IN LISTS ARGN)
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${library}.a
                        OUTPUT_VARIABLE import_library OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT IS_ABSOLUTE "${import_library}")
            message(FATAL_ERROR "no import library lib${library}.a for ${target}")
        endif()
        _taxlink_delay_import_library(${target} ${import_library} ${library}.dll
                                      ${folder}/lib${library}.a "")
        list(APPEND outputs ${folder}/lib${library}.a)
    endforeach()
    add_custom_target(${target}_delay_system DEPENDS ${outputs})
    add_dependencies(${target} ${target}_delay_system)
    target_link_directories(${target} BEFORE PRIVATE ${folder})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${outputs})
endfunction()

# The delay-load library of the imported DLL target `library`, in `variable`: to be linked right
# after the libraries that call it (the targets after CALLERS, all of them) and before the
# ordinary import library.
function(taxlink_delay_load_library target library variable)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "CALLERS")
    set(callers "")
    foreach(caller IN LISTS arg_CALLERS)
        list(APPEND callers $<TARGET_FILE:${caller}>)
    endforeach()
    list(JOIN callers "|" callers)
    set(output ${CMAKE_BINARY_DIR}/delay-load/${target}/${library}-delayed.a)
    _taxlink_delay_import_library(${target} $<TARGET_LINKER_FILE:${library}>
                                  $<TARGET_FILE_NAME:${library}> ${output} "${callers}")
    add_custom_target(${target}_delay_${library} DEPENDS ${output})
    add_dependencies(${target} ${target}_delay_${library})
    set(${variable} ${output} PARENT_SCOPE)
endfunction()
