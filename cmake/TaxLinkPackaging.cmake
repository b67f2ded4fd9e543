# What a product team ships: `cmake --install` lays out one folder the program runs from (the
# program, the sample engine, log4cxx and what it needs, the engine's contract), and CPack packs
# it: a ZIP per Windows program, a tar.gz and a .deb for Linux.
install(TARGETS AppRunEngine LIBRARY DESTINATION . RUNTIME DESTINATION .)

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
    foreach(target TaxLink AppRunEngine)
        set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN"
                                                   BUILD_WITH_INSTALL_RPATH ON)
        target_link_options(${target} PRIVATE LINKER:--disable-new-dtags)
    endforeach()
endif()

set(CPACK_PACKAGE_NAME TaxLink)
set(CPACK_PACKAGE_VENDOR Talvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Linkage launcher of the corporate-tax filing application")
set(CPACK_PACKAGE_CONTACT "Talvo <support@talvo.invalid>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES OFF)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(CPACK_SYSTEM_NAME win32)
    else()
        set(CPACK_SYSTEM_NAME win64)
    endif()
else()
    set(CPACK_GENERATOR "TGZ;DEB")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_NAME taxlink)
    set(CPACK_DEBIAN_PACKAGE_SECTION misc)
    # What the program and the libraries it carries take from the base system.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libexpat1, libuuid1, libcrypt1")
    # The .deb puts the folder under /opt; the tar.gz unpacks it wherever it is wanted.
    set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/TaxLinkCPackOptions.cmake)
endif()
include(CPack)
