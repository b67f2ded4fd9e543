# Compiler settings shared by every target of the project. They give no include path: a target
# reaches the headers of the libraries it links (taxlink_headers), and only the programs beside
# the product reach the whole tree (taxlink_reach_whole_tree).
function(taxlink_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
endfunction()

# The include paths hold the layering (docs/architecture.md): a library shows its users its own
# public headers and nothing else, so an include of a folder it does not link fails to compile
# ("No such file"). Its headers are staged as links under <build>/include/<target>/ at the paths
# the tree spells them ("calendar/Date.h"), and that folder is the target's include path. The
# links point at the sources, so an edited header rebuilds what includes it; a header added to a
# globbed folder is staged at the next build, which checks the glob.
#   taxlink_headers(target PUBLIC|PRIVATE [HEADERS pattern...] [EXCLUDE name...])
# pattern: a header or a glob, relative to the current source folder; by default every *.h of
# the folder itself. EXCLUDE takes out headers that another target of the folder shows. PUBLIC:
# the target and its users (INTERFACE for a header-only library); PRIVATE: the target alone.
# Once per target.
#
# PUBLIC headers are recorded in the target's TAXLINK_PUBLIC_HEADERS property, as paths relative
# to the repository root, for an install of exactly what a target's users may include; with
# taxlink_public_headers_of, those of the libraries it links publicly come too:
#   taxlink_public_headers_of(headers taxlink_contract)
#   foreach(header IN LISTS headers)
#       get_filename_component(folder ${header} DIRECTORY)
#       install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION include/${folder})
#   endforeach()
function(taxlink_headers target scope)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "HEADERS;EXCLUDE")
    if(NOT scope MATCHES "^(PUBLIC|PRIVATE)$")
        message(FATAL_ERROR "taxlink_headers(${target}): PUBLIC or PRIVATE, not '${scope}'")
    endif()
    get_target_property(staged ${target} TAXLINK_HEADER_STAGE)
    if(staged)
        message(FATAL_ERROR "taxlink_headers(${target}): its headers are staged already")
    endif()
    if(NOT arg_HEADERS)
        set(arg_HEADERS *.h)
    endif()
    set(headers "")
    foreach(pattern IN LISTS arg_HEADERS)
        if(pattern MATCHES "[*?[]")
            file(GLOB found CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
                 ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
        elseif(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
            set(found ${pattern})
        else()
            message(FATAL_ERROR "taxlink_headers(${target}): there is no ${pattern} in "
                                "${CMAKE_CURRENT_SOURCE_DIR}")
        endif()
        list(APPEND headers ${found})
    endforeach()
    if(arg_EXCLUDE)
        list(REMOVE_ITEM headers ${arg_EXCLUDE})
    endif()
    list(REMOVE_DUPLICATES headers)

    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(stage ${CMAKE_BINARY_DIR}/include/${target})
    # Made afresh at each configure, so a header taken off the list is no longer reachable. The
    # compiler's dependencies name the links, whose times are their headers' times: a new link
    # to an unchanged header rebuilds nothing.
    file(REMOVE_RECURSE ${stage})
    set(paths "")
    foreach(header IN LISTS headers)
        set(path ${folder}/${header})
        get_filename_component(parent ${stage}/${path} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${stage}/${path} SYMBOLIC)
        list(APPEND paths ${path})
    endforeach()
    set_property(TARGET ${target} PROPERTY TAXLINK_HEADER_STAGE ${stage})

    if(scope STREQUAL "PUBLIC")
        set_property(TARGET ${target} PROPERTY TAXLINK_PUBLIC_HEADERS ${paths})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "INTERFACE_LIBRARY")
            set(scope INTERFACE)
        endif()
    endif()
    target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${stage}>)
endfunction()

# The public headers a user of `target` may include: its own and, through the libraries it links
# publicly, theirs (paths relative to the repository root, each once). Read once the libraries'
# links are made: after the folders that make them are added.
function(taxlink_public_headers_of out target)
    set(headers "")
    set(pending ${target})
    set(seen "")
    list(LENGTH pending left)
    while(left GREATER 0)
        list(POP_FRONT pending current)
        list(LENGTH pending left)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(own ${current} TAXLINK_PUBLIC_HEADERS)
        if(own)
            list(APPEND headers ${own})
        endif()
        get_target_property(linked ${current} INTERFACE_LINK_LIBRARIES)
        if(NOT linked)
            continue()
        endif()
        foreach(library IN LISTS linked)
            # A private dependency of a static library shows as $<LINK_ONLY:...>: not its users'.
            if(NOT library MATCHES "^\\$<")
                list(APPEND pending ${library})
            endif()
        endforeach()
        list(LENGTH pending left)
    endwhile()
    list(REMOVE_DUPLICATES headers)
    set(${out} ${headers} PARENT_SCOPE)
endfunction()

# The programs beside the product (tests, benchmarks, fuzzers) may include any header of the tree.
function(taxlink_reach_whole_tree target)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# Adds a static library from the listed sources, gives it the project defaults and shows its
# users the public headers of its folder (taxlink_headers: HEADERS and EXCLUDE as there).
#   taxlink_library(target sources... [HEADERS pattern...] [EXCLUDE name...])
function(taxlink_library target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;EXCLUDE")
    add_library(${target} STATIC ${arg_UNPARSED_ARGUMENTS})
    taxlink_target_defaults(${target})
    taxlink_headers(${target} PUBLIC HEADERS ${arg_HEADERS} EXCLUDE ${arg_EXCLUDE})
endfunction()

# The program's exports that in-process servers call (CoGetApartmentType), for the program and
# whatever stands in for it. Handed to the linker as one argument: a "-Wl," option would split
# a checkout's path at its commas.
function(taxlink_export_to_engines target)
    set(list ${PROJECT_SOURCE_DIR}/launcher/Unix/exports.list)
    target_link_options(${target} PRIVATE "SHELL:-Xlinker \"--dynamic-list=${list}\"")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list})
endfunction()
