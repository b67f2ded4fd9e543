# CPack's External generator: the folder that `cmake --install` laid out is packed by
# scripts/pack-folder.sh, which checks it first, as a packager's own folder would be.
set(folder ${CPACK_TEMPORARY_DIRECTORY})
if(NOT EXISTS ${folder}/TaxLink AND NOT EXISTS ${folder}/TaxLink.exe)
    message(FATAL_ERROR "pack: no program in the staged folder ${folder}")
endif()
set(environment)
if(CPACK_TAXLINK_SIGN_CERT AND CPACK_TAXLINK_SIGN_KEY)
    set(environment TAXLINK_SIGN_CERT=${CPACK_TAXLINK_SIGN_CERT}
                    TAXLINK_SIGN_KEY=${CPACK_TAXLINK_SIGN_KEY})
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment}
            ${CPACK_TAXLINK_PACK_FOLDER} --out ${CPACK_TOPLEVEL_DIRECTORY}/packed ${folder}
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(STATUS "${output}")
if(failed)
    message(FATAL_ERROR "pack-folder.sh failed")
endif()
string(REGEX MATCHALL "packed: [^\n]*" lines "${output}")
set(built)
foreach(line IN LISTS lines)
    string(REPLACE "packed: " "" path "${line}")
    list(APPEND built ${path})
endforeach()
set(CPACK_EXTERNAL_BUILT_PACKAGES ${built})
