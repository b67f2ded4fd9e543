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
