# Configures the project with a manifest it must refuse, and checks that the refusal names the
# reason and the manifest. CMake wraps a message at its blanks wherever the path makes the line
# long, so white space is folded before looking, and the file is looked for by its name alone.
#   cmake -DSOURCE=DIR -DBINARY=DIR -DMANIFEST=FILE -DREASON=TEXT -P expect-refusal.cmake
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G Ninja -DTAXLINK_BUILD_TESTS=OFF
            -DTAXLINK_MANIFEST=${MANIFEST}
    RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT failed)
    message(FATAL_ERROR "Configuring accepted ${MANIFEST}:\n${output}")
endif()
string(REGEX REPLACE "[ \t\r\n]+" " " folded "${output}")
get_filename_component(name "${MANIFEST}" NAME)
foreach(expected "TAXLINK_MANIFEST cannot be embedded" "${name}" "${REASON}")
    string(FIND "${folded}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The refusal does not say \"${expected}\":\n${output}")
    endif()
endforeach()
message(STATUS "Refused ${name}: ${REASON}")
