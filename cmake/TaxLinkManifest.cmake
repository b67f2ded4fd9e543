# The packager's manifest: TAXLINK_MANIFEST names the application manifest that the program
# embeds (the sample one unless told otherwise). Configuring stops on a manifest that the
# program could not use, with the checker's own reasons.
set(TAXLINK_MANIFEST ${PROJECT_SOURCE_DIR}/resources/TaxLink.manifest
    CACHE FILEPATH "The application manifest that the program embeds")

# Builds the manifest checker for the build machine (once; later runs only bring it up to date)
# and runs it on `manifest`.
function(taxlink_check_manifest_now manifest)
    if(NOT EXISTS "${manifest}")
        message(FATAL_ERROR "TAXLINK_MANIFEST: ${manifest} does not exist")
    endif()
    set(dir ${CMAKE_BINARY_DIR}/host-tools/manifest-check-configure)
    if(NOT EXISTS ${dir}/CMakeCache.txt)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}/resources/check -B ${dir}
                    -G ${CMAKE_GENERATOR} -DCMAKE_BUILD_TYPE=Release
            RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(failed)
            message(FATAL_ERROR "Configuring the manifest checker failed:\n${output}")
        endif()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed)
        message(FATAL_ERROR "Building the manifest checker failed:\n${output}")
    endif()
    execute_process(COMMAND ${dir}/taxlink_manifest_check${CMAKE_HOST_EXECUTABLE_SUFFIX} --files
                            ${manifest}
                    RESULT_VARIABLE failed OUTPUT_VARIABLE files ERROR_VARIABLE output)
    if(failed)
        message(FATAL_ERROR "TAXLINK_MANIFEST cannot be embedded:\n${output}")
    endif()
    # The files it lists decide which of the sample libraries ship.
    string(REPLACE "\n" ";" files "${files}")
    list(FILTER files EXCLUDE REGEX "^$")
    set_property(GLOBAL PROPERTY TAXLINK_MANIFEST_FILES "${files}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
endfunction()
