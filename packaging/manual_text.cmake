# SPDX-License-Identifier: MIT
# The manual page as plain ASCII text with CR LF line ends, for the Windows zip.
#   cmake -DGROFF=groff -DPAGE=pelrec.1 -DTEXT=MANUAL.txt -P manual_text.cmake
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE} (status ${status})")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
