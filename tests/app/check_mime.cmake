# SPDX-License-Identifier: MIT
# The desktop entry's MIME types against the MIME database as it is compiled:
# the entry claims exactly the two text formats, our package defines them with
# every extension the command takes for them, and the system's own database
# has no type of its own for any of those extensions (else the entry would
# take the system's name, and our package would not define it again).
#   -DUPDATE_MIME_DATABASE=<program> -DPACKAGE=<ours.xml> -DSYSTEM_PACKAGE=<freedesktop.org.xml>
#   -DDESKTOP_ENTRY=<entry> -DWORK_DIR=<scratch>
set(claimed "text/x-ihex;text/x-srecord;")
set(globs_of_text/x-ihex hex ihx ihex mcs)
set(globs_of_text/x-srecord mot s19 s28 s37 srec sx)

function(compile_database dir)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/packages)
  file(COPY ${ARGN} DESTINATION ${dir}/packages)
  execute_process(COMMAND ${UPDATE_MIME_DATABASE} ${dir} RESULT_VARIABLE status
                  ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR errors MATCHES "[Ee]rror|[Ww]arning")
    message(FATAL_ERROR "update-mime-database failed (${status}): ${errors}")
  endif()
endfunction()

file(READ ${DESKTOP_ENTRY} entry)
string(REGEX MATCH "\nMimeType=([^\n]*)" _ "${entry}")
if(NOT CMAKE_MATCH_1 STREQUAL claimed)
  message(FATAL_ERROR "the desktop entry claims '${CMAKE_MATCH_1}', not '${claimed}'")
endif()

compile_database(${WORK_DIR} ${PACKAGE})
file(READ ${WORK_DIR}/globs2 globs)
file(READ ${WORK_DIR}/types types)
file(READ ${SYSTEM_PACKAGE} system)
string(TOLOWER "${system}" system)

string(REPLACE ";" "\n" claimed_types "${claimed}")
string(STRIP "${claimed_types}" claimed_types)
string(REPLACE "\n" ";" claimed_types "${claimed_types}")
foreach(type IN LISTS claimed_types)
  string(FIND "\n${types}" "\n${type}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the entry claims ${type}, which no package defines")
  endif()
  string(FIND "${system}" "<mime-type type=\"${type}\"" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${type} is the system's; our package defines it again")
  endif()
  foreach(extension IN LISTS globs_of_${type})
    string(FIND "${globs}" ":${type}:*.${extension}\n" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the compiled database lacks ${type} for *.${extension}:\n${globs}")
    endif()
    string(FIND "${system}" "<glob pattern=\"*.${extension}\"" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "the system names *.${extension} already")
    endif()
  endforeach()
endforeach()
string(FIND "${globs}" "text/x-ihex:*.bin\n" at1)
string(FIND "${globs}" "text/x-srecord:*.bin\n" at2)
if(NOT at1 EQUAL -1 OR NOT at2 EQUAL -1)
  message(FATAL_ERROR "our package claims *.bin")
endif()
