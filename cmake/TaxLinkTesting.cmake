# GoogleTest for both builds. The native build uses Debian's packaged library; the Windows build
# compiles the source Debian ships, with the cross compiler, and runs every test under wine.
include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
    set(TAXLINK_GTEST_MAIN GTest::gtest_main)

    # One wine prefix per build folder, made once at build time.
    set(TAXLINK_WINEPREFIX ${CMAKE_BINARY_DIR}/wine/prefix)
    set(TAXLINK_WINEHOME ${CMAKE_BINARY_DIR}/wine/home)
    # The loader of the program's bitness, never the `wine` wrapper (see wine-run.sh.in).
    if(TAXLINK_WINDOWS_ARCHITECTURE STREQUAL "amd64")
        set(TAXLINK_WINE_LOADER /usr/lib/wine/wine64)
    else()
        set(TAXLINK_WINE_LOADER /usr/lib/wine/wine)
    endif()
    configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine/wine-run.sh
                   @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                   GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    add_custom_command(
        OUTPUT ${CMAKE_BINARY_DIR}/wine/prefix.ready
        COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-wineprefix.sh ${TAXLINK_WINEPREFIX}
                ${TAXLINK_WINEHOME} ${CMAKE_BINARY_DIR}/wine/prefix.ready
                ${TAXLINK_WINE_LOADER}
        COMMENT "Making the wine prefix for the tests"
        VERBATIM)
    add_custom_target(wine_prefix ALL DEPENDS ${CMAKE_BINARY_DIR}/wine/prefix.ready)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine/wine-run.sh)
else()
    find_package(GTest REQUIRED)
    set(TAXLINK_GTEST_MAIN GTest::gtest_main)
endif()

# A GoogleTest program whose cases CTest lists one by one.
#   taxlink_test(target sources... [SERIAL] [ENVIRONMENT VAR=value...])
# SERIAL: its cases run while no other test does.
function(taxlink_test target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "SERIAL" "" "ENVIRONMENT")
    add_executable(${target} ${arg_UNPARSED_ARGUMENTS})
    taxlink_target_defaults(${target})
    taxlink_reach_whole_tree(${target})
    target_link_libraries(${target} PRIVATE ${TAXLINK_GTEST_MAIN})
    set(properties TIMEOUT 300)
    if(arg_SERIAL)
        list(APPEND properties RUN_SERIAL TRUE)
    endif()
    if(arg_ENVIRONMENT)
        list(APPEND properties ENVIRONMENT "${arg_ENVIRONMENT}")
    endif()
    if(CMAKE_CROSSCOMPILING)
        set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
                                                   ${CMAKE_CROSSCOMPILING_EMULATOR})
        add_dependencies(${target} wine_prefix)
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                             PROPERTIES ${properties})
    else()
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES ${properties})
    endif()
endfunction()
