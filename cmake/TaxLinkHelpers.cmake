# Compiler settings shared by every target of the project.
function(taxlink_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Adds a static library from the listed sources and gives it the project defaults.
function(taxlink_library target)
    add_library(${target} STATIC ${ARGN})
    taxlink_target_defaults(${target})
endfunction()

# The program's exports that in-process servers call (CoGetApartmentType), for the program and
# whatever stands in for it. Handed to the linker as one argument: a "-Wl," option would split
# a checkout's path at its commas.
function(taxlink_export_to_engines target)
    set(list ${PROJECT_SOURCE_DIR}/launcher/Unix/exports.list)
    target_link_options(${target} PRIVATE "SHELL:-Xlinker \"--dynamic-list=${list}\"")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list})
endfunction()
