# What a product team ships: `cmake --install` lays out one folder the program runs from (the
# program, the sample libraries that the manifest lists, log4cxx and what it needs), and
# `cpack` packs that folder with scripts/pack-folder.sh, the same command that packs a folder a
# packager laid out and checked: a ZIP and an .msi per Windows program, a tar.gz and a .deb for
# Linux, and the images' debug information beside them. The runtime packages hold no headers.

# A sample library ships only when the manifest lists it (as X.dll; on Linux loaded as libX.so).
get_property(listed GLOBAL PROPERTY TAXLINK_MANIFEST_FILES)
string(TOLOWER "${listed}" listed)
foreach(sample AppRunEngine SampleComponent)
    string(TOLOWER "${sample}.dll" name)
    if(name IN_LIST listed)
        install(TARGETS ${sample} LIBRARY DESTINATION . RUNTIME DESTINATION .)
    endif()
endforeach()

if(WIN32)
    install(TARGETS TaxLink RUNTIME DESTINATION .)
    # The C and C++ runtimes are linked in statically; log4cxx is the one DLL the program needs.
    install(IMPORTED_RUNTIME_ARTIFACTS log4cxx RUNTIME DESTINATION . LIBRARY DESTINATION .)
else()
    install(TARGETS TaxLink RUNTIME_DEPENDENCY_SET taxlink_libraries RUNTIME DESTINATION .)
    # log4cxx and the APR libraries under it travel with the program; the rest is the base
    # system's. The program and the engine look in their own folder first (see below).
    install(RUNTIME_DEPENDENCY_SET taxlink_libraries
            PRE_INCLUDE_REGEXES "^liblog4cxx\\.so" "^libapr-1\\.so" "^libaprutil-1\\.so"
            PRE_EXCLUDE_REGEXES "."
            DESTINATION .)
    # DT_RPATH rather than RUNPATH: it also serves log4cxx's own search for the APR libraries.
    # The build folder's copies get the same path: left to itself CMake pads their RPATH with
    # empty entries for the install to rewrite, and an empty entry is the working folder.
    foreach(target TaxLink AppRunEngine SampleComponent)
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN"
                                                   BUILD_WITH_INSTALL_RPATH ON)
        target_link_options(${target} PRIVATE LINKER:--disable-new-dtags)
    endforeach()
endif()

set(CPACK_PACKAGE_NAME ${TAXLINK_PRODUCT})
set(CPACK_PACKAGE_VENDOR ${TAXLINK_COMPANY})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TaxLinkPackFolder.cmake)
# One install without components: the runtime folder alone (the kit's install component is
# never part of it). The package script installs and packs the kit on its own.
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /)
# Read by the package script.
set(CPACK_TAXLINK_PACK_FOLDER ${PROJECT_SOURCE_DIR}/scripts/pack-folder.sh)
set(CPACK_TAXLINK_BINARY_DIR ${CMAKE_BINARY_DIR})
set(CPACK_TAXLINK_SIGN_CERT "${TAXLINK_SIGN_CERT}")
set(CPACK_TAXLINK_SIGN_KEY "${TAXLINK_SIGN_KEY}")
include(CPack)
