# SPDX-License-Identifier: MIT
# For the scripts that hold the Windows build to the Linux one, each side in a
# folder of its own under WORK.

# copy_inputs(VARIABLE file...): copies each file into WORK/linux/in and
# WORK/windows/in, a fuzz seed named after its target (fuzz/corpus/h2b/x as
# h2b-x, data/x as data-x), and sets VARIABLE to their names there.
function(copy_inputs variable)
  set(names "")
  foreach(input IN LISTS ARGN)
    file(RELATIVE_PATH name ${SOURCE} ${input})
    string(REGEX REPLACE "^fuzz/corpus/" "" name "${name}")
    string(REPLACE "/" "-" name "${name}")
    foreach(side linux windows)
      configure_file(${input} ${WORK}/${side}/in/${name} COPYONLY)
    endforeach()
    list(APPEND names ${name})
  endforeach()
  set(${variable} ${names} PARENT_SCOPE)
endfunction()

# Fails unless WORK/linux.transcript and WORK/windows.transcript are the same,
# and the folders WORK/linux and WORK/windows, byte for byte.
function(compare_sides)
  execute_process(COMMAND diff -u linux.transcript windows.transcript WORKING_DIRECTORY ${WORK}
                  OUTPUT_VARIABLE told RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "the transcripts differ:\n${told}")
  endif()
  execute_process(COMMAND diff -r linux windows WORKING_DIRECTORY ${WORK}
                  OUTPUT_VARIABLE told RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "the files differ:\n${told}")
  endif()
endfunction()
