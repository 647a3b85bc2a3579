# SPDX-License-Identifier: MIT
# For test scripts run with cmake -P: run(command...) runs it in WORK, stops the
# script with its output if it fails, and leaves its output in `output`.
function(run) # command...
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}\nfailed (${status}):\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()
