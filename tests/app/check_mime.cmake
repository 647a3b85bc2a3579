# SPDX-License-Identifier: MIT
# Compiles the program's MIME package into a scratch database and checks that
# both text formats got their file name pattern.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/packages)
file(COPY ${PACKAGE} DESTINATION ${WORK_DIR}/packages)
execute_process(COMMAND ${UPDATE_MIME_DATABASE} ${WORK_DIR} RESULT_VARIABLE status
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR errors MATCHES "[Ee]rror|[Ww]arning")
  message(FATAL_ERROR "update-mime-database failed (${status}): ${errors}")
endif()
file(READ ${WORK_DIR}/globs2 globs)
foreach(entry IN ITEMS "text/x-ihex:*.hex" "text/x-srecord:*.mot")
  string(FIND "${globs}" ":${entry}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the compiled database lacks ${entry}:\n${globs}")
  endif()
endforeach()
