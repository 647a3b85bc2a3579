# SPDX-License-Identifier: MIT
# The locales wine takes its code pages from (en_US 1252, ja_JP 932, zh_TW
# 950), made from Debian's sources into a folder of the build tree, which
# LOCPATH points the tests to: nothing of the system's changes.
#   cmake -DDIR=folder -P locales.cmake
file(MAKE_DIRECTORY ${DIR})
foreach(locale en_US ja_JP zh_TW)
  if(NOT EXISTS ${DIR}/${locale}.UTF-8/LC_CTYPE)
    execute_process(COMMAND localedef -i ${locale} -f UTF-8 ${DIR}/${locale}.UTF-8
                    RESULT_VARIABLE status)
    if(NOT EXISTS ${DIR}/${locale}.UTF-8/LC_CTYPE)
      message(FATAL_ERROR "localedef made no ${locale}.UTF-8 (status ${status}): "
                          "the locales package has its sources")
    endif()
  endif()
endforeach()
