# SPDX-License-Identifier: MIT
# Fails unless ZIP holds exactly FILES (joined by |), its README.txt and
# LICENSE.txt end every line in CR LF and its pelrec.h is the source's.
string(REPLACE "|" ";" expected "${FILES}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot list ${ZIP}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$") # the folder itself
list(SORT entries)
list(SORT expected)
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "${ZIP} holds\n  ${entries}\nnot\n  ${expected}")
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK})
foreach(entry IN LISTS entries)
  if(entry MATCHES "\\.txt$")
    # In hex digits, which keep every CR; in ASCII text a 0d0a or 0a can only
    # stand at a byte's start.
    file(READ ${WORK}/${entry} text HEX)
    string(REPLACE "0d0a" "" rest "${text}")
    string(FIND "${rest}" "0a" bare)
    if(NOT bare EQUAL -1 OR rest STREQUAL text)
      message(FATAL_ERROR "${entry}: not every line ends in CR LF")
    endif()
  endif()
endforeach()
list(GET entries 0 first)
get_filename_component(folder "${first}" DIRECTORY)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${HEADER} ${WORK}/${folder}/pelrec.h
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "pelrec.h in ${ZIP} is not ${HEADER}")
endif()
message(STATUS "${ZIP}: ${entries}")
