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

# The licence texts of what the program carries and is linked with, in every package.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/licenses DESTINATION .)

if(WIN32)
    install(TARGETS TaxLink RUNTIME DESTINATION .)
    # The C and C++ runtimes are linked in statically; log4cxx is the one DLL the program needs.
    # Its build makes no version resource, so the copy that ships gets one (its own version and
    # makers' names); the shared prefix it comes from stays as it was built.
    get_target_property(log4cxx_dll log4cxx LOCATION)
    get_filename_component(log4cxx_file_name ${log4cxx_dll} NAME)
    string(REGEX MATCHALL "[0-9]+" log4cxx_rc_version "${log4cxx_VERSION}.0.0.0")
    list(SUBLIST log4cxx_rc_version 0 4 log4cxx_rc_version)
    list(JOIN log4cxx_rc_version "," log4cxx_rc_version)
    set(shipped ${CMAKE_BINARY_DIR}/shipped)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/version/Log4cxxVersion.rc.in
                   ${shipped}/Log4cxxVersion.rc @ONLY)
    add_custom_command(
        OUTPUT ${shipped}/${log4cxx_file_name}
        COMMAND ${PROJECT_SOURCE_DIR}/scripts/add-version-resource.sh ${log4cxx_dll}
                ${shipped}/Log4cxxVersion.rc ${shipped}/${log4cxx_file_name}
        DEPENDS ${log4cxx_dll} ${shipped}/Log4cxxVersion.rc
                ${PROJECT_SOURCE_DIR}/scripts/add-version-resource.sh
        COMMENT "Giving the shipped log4cxx its version resource"
        VERBATIM)
    add_custom_target(taxlink_shipped_log4cxx ALL DEPENDS ${shipped}/${log4cxx_file_name})
    # Built with the program: an install of the program alone ships it.
    add_dependencies(TaxLink taxlink_shipped_log4cxx)
    install(PROGRAMS ${shipped}/${log4cxx_file_name} DESTINATION .)
else()
    install(TARGETS TaxLink RUNTIME_DEPENDENCY_SET taxlink_libraries RUNTIME DESTINATION .)
    # log4cxx and the APR libraries under it travel with the program; the rest is the base
    # system's. The program and the engine look in their own folder first (see below).
    install(RUNTIME_DEPENDENCY_SET taxlink_libraries
            PRE_INCLUDE_REGEXES "^liblog4cxx\\.so" "^libapr-1\\.so" "^libaprutil-1\\.so"
            PRE_EXCLUDE_REGEXES "."
            DESTINATION .)
    # DT_RPATH rather than RUNPATH: it also serves log4cxx's own search for the APR libraries.
    # The build folder's libraries get the same path: left to itself CMake pads their RPATH with
    # empty entries for the install to rewrite, and an empty entry is the working folder.
    foreach(target AppRunEngine SampleComponent)
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN"
                                                   BUILD_WITH_INSTALL_RPATH ON)
        target_link_options(${target} PRIVATE LINKER:--disable-new-dtags)
    endforeach()
    # The program in the build folder runs with the system's log4cxx and has nothing of its own
    # to find beside it: without a search path, no library it loads is first looked for there
    # (some thirty failed look-ups at every start). The installed copy, whose folder carries
    # log4cxx and APR, gets the search path written in by the install.
    set_target_properties(TaxLink PROPERTIES SKIP_BUILD_RPATH ON)
    find_program(TAXLINK_PATCHELF patchelf REQUIRED)
    install(CODE "
        execute_process(COMMAND \"${TAXLINK_PATCHELF}\" --force-rpath --set-rpath [[$ORIGIN]]
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/$<TARGET_FILE_NAME:TaxLink>\"
                        COMMAND_ERROR_IS_FATAL ANY)")
endif()

set(CPACK_PACKAGE_NAME ${TAXLINK_PRODUCT})
set(CPACK_PACKAGE_VENDOR ${TAXLINK_COMPANY})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TaxLinkPackFolder.cmake)
# The generator's own description of the package, copied beside them, names no build folder.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/TaxLinkPackDone.cmake)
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
set(CPACK_TAXLINK_SIGN_PKCS11_MODULE "${TAXLINK_SIGN_PKCS11_MODULE}")
set(CPACK_TAXLINK_TIMESTAMP_URL "${TAXLINK_TIMESTAMP_URL}")
# The .msi's upgrade code: by default derived from the product, the company and the
# architecture (scripts/make-msi.sh), so it is the product's own and the same on every build.
set(TAXLINK_MSI_UPGRADE_CODE "" CACHE STRING
    "Upgrade code of the .msi (a GUID); empty: derived from product, company and architecture")
string(REPEAT "[0-9A-Fa-f]" 4 hex4)
string(REPEAT "[0-9A-Fa-f]" 12 hex12)
if(TAXLINK_MSI_UPGRADE_CODE AND NOT TAXLINK_MSI_UPGRADE_CODE MATCHES
   "^{?${hex4}${hex4}-${hex4}-${hex4}-${hex4}-${hex12}}?$")
    message(FATAL_ERROR "TAXLINK_MSI_UPGRADE_CODE must be a GUID (got '${TAXLINK_MSI_UPGRADE_CODE}')")
endif()
set(CPACK_TAXLINK_MSI_UPGRADE_CODE "${TAXLINK_MSI_UPGRADE_CODE}")
include(CPack)
