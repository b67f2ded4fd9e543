# One source for the version and the names the images carry: the TAXLINK_* cache variables.
# The log file's name takes its version from ProductVersion.h; every image gets a version
# resource (Windows) or version notes (Linux) from them.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version/ProductVersion.h.in
               ${CMAKE_BINARY_DIR}/generated/version/ProductVersion.h @ONLY)
add_library(taxlink_product_version INTERFACE)
target_include_directories(taxlink_product_version INTERFACE ${CMAKE_BINARY_DIR}/generated)

# Text as a literal of the resource compiler ("" for a quotation mark) or of C++.
function(taxlink_rc_text out text)
    string(REPLACE "\"" "\"\"" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
function(taxlink_cxx_literal out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out} "u8\"${text}\"" PARENT_SCOPE)
endfunction()

# Gives `target` its version resource: `description` says what the image is.
function(taxlink_version_resource target description)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-version)
    if(WIN32)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            set(rc_file_type VFT_APP)
            set(rc_file_name ${target}.exe)
        else()
            set(rc_file_type VFT_DLL)
            set(rc_file_name ${target}.dll)
        endif()
        set(rc_internal_name ${target})
        taxlink_rc_text(rc_company "${TAXLINK_COMPANY}")
        taxlink_rc_text(rc_product "${TAXLINK_PRODUCT}")
        taxlink_rc_text(rc_copyright "${TAXLINK_COPYRIGHT}")
        taxlink_rc_text(rc_description "${description}")
        configure_file(${PROJECT_SOURCE_DIR}/cmake/version/Version.rc.in ${dir}/Version.rc @ONLY)
        target_sources(${target} PRIVATE ${dir}/Version.rc)
        # The texts are UTF-8.
        set_source_files_properties(${dir}/Version.rc TARGET_DIRECTORY ${target}
                                    PROPERTIES COMPILE_OPTIONS "-c;65001")
    else()
        taxlink_cxx_literal(note_company "${TAXLINK_COMPANY}")
        taxlink_cxx_literal(note_product "${TAXLINK_PRODUCT}")
        taxlink_cxx_literal(note_copyright "${TAXLINK_COPYRIGHT}")
        configure_file(${PROJECT_SOURCE_DIR}/cmake/version/VersionNote.cpp.in
                       ${dir}/VersionNote.cpp @ONLY)
        target_sources(${target} PRIVATE ${dir}/VersionNote.cpp)
    endif()
endfunction()
