# What every shipped image carries. One source for the version and the names: the TAXLINK_*
# cache variables; the log file's name takes its version from ProductVersion.h, every image its
# version resource (Windows) or version notes (Linux).
#
# Signing: with a certificate and its key (never in the repository) the shipped images are
# Authenticode-signed as they are built, and every image of a package and the .msi as they are
# packed (stripped, then signed again). The key is a PEM file or a key in a token (a pkcs11:
# URI, with the token's PKCS#11 module); its PIN is never cached: it comes from the environment
# (TAXLINK_SIGN_PIN) when the build or cpack runs. With a time-stamping URL every signature
# carries an RFC 3161 timestamp, so it stays valid once the certificate has expired. Unsigned
# is the default; the environment variables of the same names serve as well.
set(TAXLINK_SIGN_CERT "$ENV{TAXLINK_SIGN_CERT}" CACHE FILEPATH "Code-signing certificate chain (PEM)")
set(TAXLINK_SIGN_KEY "$ENV{TAXLINK_SIGN_KEY}" CACHE STRING
    "Key of the code-signing certificate: a PEM file, or a pkcs11: URI of a key in a token")
set(TAXLINK_SIGN_PKCS11_MODULE "$ENV{TAXLINK_SIGN_PKCS11_MODULE}" CACHE FILEPATH
    "PKCS#11 module of the token that holds the signing key")
set(TAXLINK_TIMESTAMP_URL "$ENV{TAXLINK_TIMESTAMP_URL}" CACHE STRING
    "RFC 3161 time-stamping service for the signatures (http://...)")
if(TAXLINK_SIGN_KEY MATCHES "[?;&]pin-(value|source)=")
    # The cache is a file anyone who reads the build folder reads: the entry does not stay.
    unset(TAXLINK_SIGN_KEY CACHE)
    message(FATAL_ERROR "TAXLINK_SIGN_KEY holds the token's PIN: give it in TAXLINK_SIGN_PIN in the environment instead")
endif()
if(WIN32 AND TAXLINK_SIGN_CERT AND TAXLINK_SIGN_KEY)
    find_program(TAXLINK_OSSLSIGNCODE osslsigncode REQUIRED)
endif()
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

# Makes `target` a shipped image: its version resource (`description` says what the image is)
# and, when a certificate is given, its signature.
function(taxlink_product_image target description)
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
        if(TAXLINK_SIGN_CERT AND TAXLINK_SIGN_KEY)
            add_custom_command(TARGET ${target} POST_BUILD
                COMMAND ${CMAKE_COMMAND} -E env TAXLINK_SIGN_CERT=${TAXLINK_SIGN_CERT}
                        TAXLINK_SIGN_KEY=${TAXLINK_SIGN_KEY}
                        TAXLINK_SIGN_PKCS11_MODULE=${TAXLINK_SIGN_PKCS11_MODULE}
                        TAXLINK_TIMESTAMP_URL=${TAXLINK_TIMESTAMP_URL}
                        ${PROJECT_SOURCE_DIR}/scripts/pack-folder.sh --sign-image
                        $<TARGET_FILE:${target}>
                VERBATIM)
        endif()
    else()
        taxlink_cxx_literal(note_company "${TAXLINK_COMPANY}")
        taxlink_cxx_literal(note_product "${TAXLINK_PRODUCT}")
        taxlink_cxx_literal(note_copyright "${TAXLINK_COPYRIGHT}")
        configure_file(${PROJECT_SOURCE_DIR}/cmake/version/VersionNote.cpp.in
                       ${dir}/VersionNote.cpp @ONLY)
        target_sources(${target} PRIVATE ${dir}/VersionNote.cpp)
        if(TAXLINK_SANITIZE OR TAXLINK_BUILD_FUZZERS)
            # AddressSanitizer would pad the notes with red zones and break their layout.
            set_source_files_properties(${dir}/VersionNote.cpp TARGET_DIRECTORY ${target}
                                        PROPERTIES COMPILE_OPTIONS -fno-sanitize=address)
        endif()
    endif()
endfunction()
