# SPDX-License-Identifier: MIT
# Writes pelrec.1 with help2man from the command's own --help texts: the main
# one, and each verb's in a section of its own.
#   -DCOMMAND=<pelrec> -DHELP2MAN=<help2man> -DINCLUDE=<pelrec.h2m> -DOUTPUT=<pelrec.1>
set(verbs "[COMMANDS]\n")
foreach(verb convert info check)
  execute_process(COMMAND ${COMMAND} ${verb} --help OUTPUT_VARIABLE help RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${COMMAND} ${verb} --help failed")
  endif()
  # roff takes a backslash as an escape and a leading dot or quote as a request.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND verbs ".SS \"pelrec ${verb}\"\n.nf\n${help}.fi\n")
endforeach()
get_filename_component(dir ${OUTPUT} DIRECTORY)
file(READ ${INCLUDE} examples)
file(WRITE ${dir}/pelrec-sections.h2m "${verbs}${examples}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr --section=1
          "--name=convert ROM images between binary, Intel HEX and Motorola S-records"
          --include=${dir}/pelrec-sections.h2m --output=${OUTPUT} ${COMMAND}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "help2man failed")
endif()
