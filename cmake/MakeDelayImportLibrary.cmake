# Script mode: makes a delay-load import library from an ordinary one, for the same DLL. Its
# functions are bound at their first call instead of when the image is loaded. Data exports are
# left out: a delayed slot holds no data, so a use of one still links through the ordinary
# library (and loads the DLL at start, which the test of the program's imports then shows).
#   -DNM=<nm> -DDLLTOOL=<dlltool> -DIMPORT_LIBRARY=<lib.a> -DDLL=<name.dll>
#   -DOUTPUT=<delay lib.a> -DUNDERSCORED=<ON for 32-bit x86, whose C symbols carry a leading _>
#   -DCALLERS=<the libraries that call the DLL, separated by |; none: every function may be called>
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} ${IMPORT_LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not list ${IMPORT_LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(thunks "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]+ T (.+)$")
        list(APPEND thunks "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[0-9a-fA-F]+ I __imp_(.+)$")
        set("slot:${CMAKE_MATCH_1}" ON)
    endif()
endforeach()
# The functions the callers reach through their slots (32-bit x86 only needs them, below).
set(called "")
if(UNDERSCORED AND CALLERS)
    string(REPLACE "|" ";" callers "${CALLERS}")
    execute_process(COMMAND ${NM} -u ${callers} OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${NM} could not list ${CALLERS}")
    endif()
    string(REGEX MATCHALL "__imp_[^\n ]+" called "${undefined}")
    foreach(slot IN LISTS called)
        string(SUBSTRING "${slot}" 6 -1 symbol)
        set("called:${symbol}" ON)
    endforeach()
endif()
set(def "LIBRARY \"${DLL}\"\nEXPORTS\n")
set(keep "")
set(count 0)
list(REMOVE_DUPLICATES thunks)
foreach(symbol IN LISTS thunks)
    if(NOT DEFINED "slot:${symbol}")
        continue()
    endif()
    set(name "${symbol}")
    if(UNDERSCORED)
        if(NOT name MATCHES "^_")
            continue() # fastcall and the like: nothing of ours calls them
        endif()
        string(SUBSTRING "${name}" 1 -1 name)
    endif()
    string(APPEND def "    ${name}\n")
    if(NOT CALLERS OR DEFINED "called:${symbol}")
        string(APPEND keep "-u ${symbol}\n")
    endif()
    math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "${IMPORT_LIBRARY} names no function of ${DLL}")
endif()
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
set(def_file "${OUTPUT}.def")
file(WRITE "${def_file}" "${def}")
set(kill_at "")
if(UNDERSCORED)
    set(kill_at --kill-at) # the DLL exports stdcall names without their @N
    # The 32-bit linker drops the jump of an import member whose function is reached through
    # its __imp_ slot alone, and the delayed slot, which starts out pointing at that jump, is
    # left 0: the linker is told to keep the jump of every function the callers reach (`-u`
    # each one, a response file for ld); of every function when the callers are not known.
    file(WRITE "${OUTPUT}.keep" "${keep}")
endif()
execute_process(COMMAND ${DLLTOOL} --input-def ${def_file} --dllname ${DLL}
                        --output-delaylib ${OUTPUT} ${kill_at}
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${DLLTOOL} could not make ${OUTPUT}")
endif()
