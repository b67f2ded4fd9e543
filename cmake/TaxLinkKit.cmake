# The engine authors' kit: what a product team needs to build an engine for this program, kept
# apart from the runtime folder (install component TaxLinkKit, never part of a plain install):
#   include/   the contract, the calendar and file-system library's headers and the base/
#              headers they include, at the paths the tree uses; the program's own log4cxx
#              headers
#   lib/       libtaxlink_utility.a (static, position-independent) and the link library of the
#              program's log4cxx
#   bin/       check-package.sh and the probe (taxlink_probe) for this platform
#   README.md, engines.md (the guide)
#   lib/cmake/TaxLink (the exported targets TaxLink::contract, ::utility, ::log4cxx, the config
#              file with taxlink_add_engine, the version file), lib/pkgconfig/taxlink.pc,
#              share/taxlink/ (the export lists, the example)
#   cmake --install BUILD --component TaxLinkKit --prefix KIT
# cpack packs it beside the runtime packages (TaxLinkPackFolder.cmake).

# The targets whose sources make the library, by name: the calendar, the string, the path text,
# splitter, finder and folder operations, and the platform's file-system part under them.
set(TAXLINK_KIT_LIBRARY_PARTS taxlink_text taxlink_calendar taxlink_filesystem
                              taxlink_platform_filesystem)

# One archive of the parts' own objects: an engine links only what it calls, and none of it
# shows outside the engine. So the parts are compiled position-independent with hidden symbols,
# for the program too, which links them statically into a position-independent executable
# where that changes nothing, and each source is compiled once. Static rather than shared, so
# the engine carries what it uses and the program's folder needs no further library to ship,
# version or keep in step.
add_library(taxlink_utility STATIC)
foreach(part IN LISTS TAXLINK_KIT_LIBRARY_PARTS)
    set_target_properties(${part} PROPERTIES POSITION_INDEPENDENT_CODE ON
                                             CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
    target_sources(taxlink_utility PRIVATE $<TARGET_OBJECTS:${part}>)
endforeach()
set_target_properties(taxlink_utility PROPERTIES LINKER_LANGUAGE CXX
                                                 ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
                                                 EXPORT_NAME utility)

# The kit's targets as an author's build sees them (TaxLink::contract, ::utility, ::log4cxx),
# installed by export: their paths are the kit's own, wherever it was unpacked.
# The contract is C and C++, so it asks for no language standard: a C engine's project need not
# enable C++; the library's C++17 headers ask for theirs.
add_library(taxlink_kit_contract INTERFACE)
set_target_properties(taxlink_kit_contract PROPERTIES EXPORT_NAME contract)
target_include_directories(taxlink_kit_contract INTERFACE $<INSTALL_INTERFACE:include>)
target_compile_features(taxlink_utility INTERFACE cxx_std_17)
target_link_libraries(taxlink_utility INTERFACE taxlink_kit_contract)
# What turns an engine without its own DllGetClassObject into a link error that says so
# (kit/check/EngineCheck.c); taxlink_add_engine and pkg-config's engine_ldflags link it.
add_library(taxlink_engine_check STATIC ${PROJECT_SOURCE_DIR}/kit/check/EngineCheck.c)
target_link_libraries(taxlink_engine_check PRIVATE $<BUILD_INTERFACE:taxlink_contract>)
set_target_properties(taxlink_engine_check PROPERTIES POSITION_INDEPENDENT_CODE ON
                                                      ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib
                                                      EXPORT_NAME engine_check)
# The program's own log4cxx, linked by its path in the kit, never found by name on the system's
# library path.
add_library(taxlink_kit_log4cxx INTERFACE)
set_target_properties(taxlink_kit_log4cxx PROPERTIES EXPORT_NAME log4cxx)
target_include_directories(taxlink_kit_log4cxx INTERFACE $<INSTALL_INTERFACE:include>)

# The headers an engine may include: every public header of the contract, of the library's
# parts and of base/ (their own header sets), and whatever those include from another
# library's set (the seam's file-system interface and code page), so each one compiles from the
# kit alone and nothing the program keeps to itself goes with them.
function(taxlink_kit_headers out)
    set(headers "")
    foreach(target IN ITEMS taxlink_base taxlink_contract ${TAXLINK_KIT_LIBRARY_PARTS})
        get_target_property(own ${target} TAXLINK_PUBLIC_HEADERS)
        list(APPEND headers ${own})
    endforeach()
    set(pending ${headers})
    while(pending)
        list(POP_FRONT pending header)
        file(STRINGS ${PROJECT_SOURCE_DIR}/${header} includes REGEX "^#include \"[^\"]+\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
            if(NOT included IN_LIST headers AND EXISTS ${PROJECT_SOURCE_DIR}/${included})
                list(APPEND headers ${included})
                list(APPEND pending ${included})
            endif()
        endforeach()
    endwhile()
    list(SORT headers)
    set(${out} ${headers} PARENT_SCOPE)
endfunction()
taxlink_kit_headers(TAXLINK_KIT_HEADERS)

# What the kit says of the program it belongs to; its package refuses any other build.
if(WIN32)
    set(TAXLINK_KIT_SYSTEM Windows)
    if(TAXLINK_WINDOWS_ARCHITECTURE STREQUAL "x86")
        set(TAXLINK_KIT_DESCRIPTION "32-bit Windows (x86)")
        set(TAXLINK_KIT_COMPILER i686-w64-mingw32-g++-posix)
        set(TAXLINK_KIT_PACKAGE_SYSTEM win32)
    else()
        set(TAXLINK_KIT_DESCRIPTION "64-bit Windows (amd64)")
        set(TAXLINK_KIT_COMPILER x86_64-w64-mingw32-g++-posix)
        set(TAXLINK_KIT_PACKAGE_SYSTEM win64)
    endif()
else()
    set(TAXLINK_KIT_SYSTEM ${CMAKE_SYSTEM_NAME})
    math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
    set(TAXLINK_KIT_DESCRIPTION "${bits}-bit ${CMAKE_SYSTEM_NAME} (${CMAKE_SYSTEM_PROCESSOR})")
    set(TAXLINK_KIT_COMPILER g++)
    set(TAXLINK_KIT_PACKAGE_SYSTEM ${CMAKE_SYSTEM_NAME})
endif()
set(TAXLINK_KIT_POINTER_SIZE ${CMAKE_SIZEOF_VOID_P})
if(WIN32)
    set(TAXLINK_KIT_WINDOWS 1)
else()
    set(TAXLINK_KIT_WINDOWS 0)
endif()
# What the contract checks against the compiler (pkg-config's Cflags carry it).
set(TAXLINK_KIT_TARGET_FLAGS
    "-DTAXLINK_KIT_POINTER_SIZE=${TAXLINK_KIT_POINTER_SIZE} -DTAXLINK_KIT_WINDOWS=${TAXLINK_KIT_WINDOWS}")

# The program's own log4cxx: its headers, its character type and the library an engine links.
get_target_property(log4cxx_includes log4cxx INTERFACE_INCLUDE_DIRECTORIES)
list(GET log4cxx_includes 0 log4cxx_include)
file(STRINGS ${log4cxx_include}/log4cxx/log4cxx.h wide REGEX "define LOG4CXX_LOGCHAR_IS_WCHAR 1")
if(wide)
    set(TAXLINK_KIT_LOG4CXX_CHAR "wchar_t (LogString is std::wstring)")
else()
    set(TAXLINK_KIT_LOG4CXX_CHAR "char, UTF-8 (LogString is std::string)")
endif()
# Three numbers, as the guide and the README spell it, whatever its package's version file says.
string(REGEX MATCH "^[0-9]+\\.[0-9]+\\.[0-9]+" TAXLINK_KIT_LOG4CXX_VERSION "${log4cxx_VERSION}")
if(WIN32)
    set(TAXLINK_KIT_LOG4CXX_LIBRARY liblog4cxx.dll.a)
else()
    set(TAXLINK_KIT_LOG4CXX_LIBRARY liblog4cxx.so)
endif()
target_link_libraries(taxlink_kit_log4cxx
                      INTERFACE $<INSTALL_INTERFACE:$<INSTALL_PREFIX>/lib/${TAXLINK_KIT_LOG4CXX_LIBRARY}>)

# The link flags of an engine built without CMake (pkg-config's taxlink-engine, and taxlink's
# engine_ldflags as before): the same as taxlink_add_engine's.
# On Windows log4cxx is named by its file (-l:): the engine's -static makes -llog4cxx take
# archives only. Every path is in a -I, -L or one -Wl, flag: pkg-config escapes those whole, but
# a bare path, or a second -Wl, flag, comes out with its blanks unescaped.
if(WIN32)
    set(TAXLINK_KIT_PC_LIBS "-L\${libdir} -ltaxlink_utility -l:liblog4cxx.dll.a")
    set(linker_options "")
    if(TAXLINK_WINDOWS_ARCHITECTURE STREQUAL "x86")
        set(linker_options "--enable-stdcall-fixup,--kill-at,")
    endif()
    set(TAXLINK_KIT_ENGINE_LDFLAGS
        "-shared -static -static-libgcc -static-libstdc++ -Wl,${linker_options}\${prefix}/share/taxlink/engine.def -L\${libdir} -ltaxlink_engine_check")
else()
    set(TAXLINK_KIT_PC_LIBS "-L\${libdir} -ltaxlink_utility -llog4cxx")
    set(TAXLINK_KIT_ENGINE_LDFLAGS
        "-shared -fPIC -Wl,--no-undefined,--no-undefined-version,--undefined=DllGetClassObject,--version-script=\${prefix}/share/taxlink/engine.map -L\${libdir} -ltaxlink_engine_check")
endif()

# The README's commands for this platform.
string(REPLACE "\${prefix}" "<this folder>" TAXLINK_KIT_BARE_LDFLAGS "${TAXLINK_KIT_ENGINE_LDFLAGS}")
string(REPLACE "\${libdir}" "<this folder>/lib" TAXLINK_KIT_BARE_LDFLAGS "${TAXLINK_KIT_BARE_LDFLAGS}")
string(REGEX REPLACE "(-Wl,[^ ]*<this folder>[^ ]*)" "\"\\1\"" TAXLINK_KIT_BARE_LDFLAGS "${TAXLINK_KIT_BARE_LDFLAGS}")
string(REGEX REPLACE "(-L<this folder>/lib)" "\"\\1\"" TAXLINK_KIT_BARE_LDFLAGS "${TAXLINK_KIT_BARE_LDFLAGS}")
string(REPLACE "g++" "gcc" TAXLINK_KIT_C_COMPILER "${TAXLINK_KIT_COMPILER}")
if(WIN32)
    set(TAXLINK_KIT_EXAMPLE_OUTPUT AppRunEngine.dll)
    set(TAXLINK_KIT_PROGRAM TaxLink.exe)
    set(TAXLINK_KIT_EXAMPLE_CONFIGURE
        "-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER=${TAXLINK_KIT_COMPILER}")
    set(TAXLINK_KIT_EXAMPLE_C_CONFIGURE
        "-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=${TAXLINK_KIT_C_COMPILER}")
    if(TAXLINK_WINDOWS_ARCHITECTURE STREQUAL "x86")
        set(TAXLINK_KIT_RUN "WINEARCH=win32 WINEPREFIX=<a 32-bit prefix> wine ")
    else()
        set(TAXLINK_KIT_RUN "wine ")
    endif()
else()
    set(TAXLINK_KIT_EXAMPLE_OUTPUT libAppRunEngine.so)
    set(TAXLINK_KIT_PROGRAM TaxLink)
    set(TAXLINK_KIT_EXAMPLE_CONFIGURE "")
    set(TAXLINK_KIT_EXAMPLE_C_CONFIGURE "")
    set(TAXLINK_KIT_RUN "")
endif()

# The Debian package's name, as scripts/make-deb.sh forms it from the product's.
string(TOLOWER "${TAXLINK_PRODUCT}" TAXLINK_KIT_PACKAGE)
string(REGEX REPLACE "[^a-z0-9+.-]" "-" TAXLINK_KIT_PACKAGE "${TAXLINK_KIT_PACKAGE}")

set(kit_source ${PROJECT_SOURCE_DIR}/kit)
set(kit_generated ${CMAKE_BINARY_DIR}/kit)
set(kit_options COMPONENT TaxLinkKit EXCLUDE_FROM_ALL)
configure_file(${kit_source}/TaxLinkConfig.cmake.in ${kit_generated}/TaxLinkConfig.cmake @ONLY)
# Any version of the kit serves a request for an older one of the same major number. The
# system and bitness are checked by TaxLinkConfig.cmake itself, which says what is wrong instead
# of passing the kit over in silence as the version file's own pointer-size check would.
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${kit_generated}/TaxLinkConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion
                                 ARCH_INDEPENDENT)
configure_file(${kit_source}/taxlink.pc.in ${kit_generated}/taxlink.pc @ONLY)
configure_file(${kit_source}/taxlink-engine.pc.in ${kit_generated}/taxlink-engine.pc @ONLY)
configure_file(${kit_source}/README.md ${kit_generated}/README.md @ONLY)

foreach(header IN LISTS TAXLINK_KIT_HEADERS)
    cmake_path(GET header PARENT_PATH folder)
    install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION include/${folder} ${kit_options})
endforeach()
install(DIRECTORY ${log4cxx_include}/log4cxx DESTINATION include ${kit_options})
install(TARGETS taxlink_utility taxlink_engine_check taxlink_kit_contract taxlink_kit_log4cxx
        EXPORT TaxLinkKitTargets
        ARCHIVE DESTINATION lib ${kit_options})
install(EXPORT TaxLinkKitTargets NAMESPACE TaxLink:: FILE TaxLinkTargets.cmake
        DESTINATION lib/cmake/TaxLink ${kit_options})
if(WIN32)
    install(FILES $<TARGET_LINKER_FILE:log4cxx> DESTINATION lib ${kit_options})
else()
    # The library file with its soname link, and the link that -llog4cxx finds: without it in
    # the kit, -L<kit>/lib -llog4cxx would quietly take the system's copy.
    install(FILES $<TARGET_FILE:log4cxx> DESTINATION lib ${kit_options})
    install(CODE "
        set(lib \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib\")
        file(CREATE_LINK $<TARGET_FILE_NAME:log4cxx> \"\${lib}/$<TARGET_SONAME_FILE_NAME:log4cxx>\" SYMBOLIC)
        file(CREATE_LINK $<TARGET_SONAME_FILE_NAME:log4cxx> \"\${lib}/liblog4cxx.so\" SYMBOLIC)"
            ${kit_options})
endif()
install(FILES ${kit_generated}/TaxLinkConfig.cmake ${kit_generated}/TaxLinkConfigVersion.cmake
        DESTINATION lib/cmake/TaxLink ${kit_options})
install(FILES ${kit_generated}/taxlink.pc ${kit_generated}/taxlink-engine.pc DESTINATION lib/pkgconfig
        ${kit_options})
if(WIN32)
    install(FILES ${kit_source}/engine.def DESTINATION share/taxlink ${kit_options})
else()
    install(FILES ${kit_source}/engine.map DESTINATION share/taxlink ${kit_options})
endif()
install(DIRECTORY ${kit_source}/example ${kit_source}/example-c DESTINATION share/taxlink ${kit_options})
install(FILES ${kit_generated}/README.md ${PROJECT_SOURCE_DIR}/docs/engines.md DESTINATION .
        ${kit_options})
# What the guide sends an author to before shipping: the package check and, for this platform,
# the probe that creates AppRun as the program does.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/scripts/check-package.sh DESTINATION bin ${kit_options})
install(TARGETS taxlink_probe RUNTIME DESTINATION bin ${kit_options})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/licenses DESTINATION . ${kit_options})
