# CPack's External generator: the folder that `cmake --install` laid out is packed by
# scripts/pack-folder.sh, which checks it first, as a packager's own folder would be.
set(folder ${CPACK_TEMPORARY_DIRECTORY})
if(NOT EXISTS ${folder}/TaxLink AND NOT EXISTS ${folder}/TaxLink.exe)
    message(FATAL_ERROR "pack: no program in the staged folder ${folder}")
endif()
# What the build was configured with; the environment (a PIN above all) is passed on as it is.
set(environment)
foreach(name SIGN_CERT SIGN_KEY SIGN_PKCS11_MODULE TIMESTAMP_URL MSI_UPGRADE_CODE)
    if(CPACK_TAXLINK_${name})
        list(APPEND environment TAXLINK_${name}=${CPACK_TAXLINK_${name}})
    endif()
endforeach()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment}
            ${CPACK_TAXLINK_PACK_FOLDER} --out ${CPACK_TOPLEVEL_DIRECTORY}/packed ${folder}
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "${output}")
if(failed)
    message(FATAL_ERROR "pack-folder.sh failed")
endif()

# The engine authors' kit of the same build, beside the runtime packages.
set(kit ${CPACK_TOPLEVEL_DIRECTORY}/kit)
file(REMOVE_RECURSE ${kit})
execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${CPACK_TAXLINK_BINARY_DIR} --component TaxLinkKit
            --prefix ${kit}
    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE kit_output)
if(failed)
    message(FATAL_ERROR "pack: the kit does not install: ${kit_output}")
endif()
execute_process(
    COMMAND ${CPACK_TAXLINK_PACK_FOLDER} --out ${CPACK_TOPLEVEL_DIRECTORY}/packed --kit ${kit}
    RESULT_VARIABLE failed OUTPUT_VARIABLE kit_output ERROR_VARIABLE kit_output)
message(STATUS "${kit_output}")
if(failed)
    message(FATAL_ERROR "pack-folder.sh --kit failed")
endif()
string(APPEND output "\n${kit_output}")

string(REGEX MATCHALL "packed: [^\n]*" lines "${output}")
set(built)
foreach(line IN LISTS lines)
    string(REPLACE "packed: " "" path "${line}")
    list(APPEND built ${path})
endforeach()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${built})
