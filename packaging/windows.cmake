# SPDX-License-Identifier: MIT
# pelrec-VERSION-win64.zip or -win32.zip: one folder of that name with the DLL,
# its import library and .def, the header, the command where it is built, the
# licence and a short README, the text files with CR LF line ends.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(PELREC_WINDOWS_KIND win64)
  set(PELREC_WINDOWS_TITLE 64-bit)
  set(PELREC_WINDOWS_SSE2 "")
else()
  set(PELREC_WINDOWS_KIND win32)
  set(PELREC_WINDOWS_TITLE 32-bit)
  set(PELREC_WINDOWS_SSE2 "\r\nThe 32-bit files need a processor with SSE2.")
endif()
set(PELREC_ZIP_DIR ${PROJECT_BINARY_DIR} CACHE PATH "Where the Windows zip is written")
set(name pelrec-${PROJECT_VERSION}-${PELREC_WINDOWS_KIND})
set(zip ${PELREC_ZIP_DIR}/${name}.zip)
set(stage ${PROJECT_BINARY_DIR}/zip)

set(PELREC_WINDOWS_COMMAND_LINE "")
set(targets pelrec)
set(programs $<TARGET_FILE:pelrec>)
set(staged ${name}/pelrec.dll)
if(TARGET pelrec_command)
  set(PELREC_WINDOWS_COMMAND_LINE "  pelrec.exe    the command: pelrec --help tells its verbs\r\n")
  list(APPEND targets pelrec_command)
  list(APPEND programs $<TARGET_FILE:pelrec_command>)
  list(APPEND staged ${name}/pelrec.exe)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-README.txt ${stage}/text/README.txt @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${stage}/text/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}/${name}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${name}
  COMMAND ${CMAKE_COMMAND} -E copy ${programs} ${PROJECT_BINARY_DIR}/library/pelrec.lib
          ${PROJECT_SOURCE_DIR}/library/pelrec.def ${PROJECT_SOURCE_DIR}/include/pelrec.h
          ${stage}/text/README.txt ${stage}/text/LICENSE.txt ${stage}/${name}
  COMMAND ${CMAKE_STRIP} --strip-unneeded ${staged}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${name}
  WORKING_DIRECTORY ${stage}
  DEPENDS ${targets} pelrec_import_library ${PROJECT_BINARY_DIR}/library/pelrec.lib
          ${PROJECT_SOURCE_DIR}/library/pelrec.def ${PROJECT_SOURCE_DIR}/include/pelrec.h
          ${stage}/text/README.txt ${stage}/text/LICENSE.txt
  COMMENT "Writing ${zip}"
  VERBATIM)
add_custom_target(windows_zip ALL DEPENDS ${zip})

# What a user unpacks, and that its text files end their lines in CR LF.
if(BUILD_TESTING)
  set(listed ${staged} ${name}/pelrec.lib ${name}/pelrec.def ${name}/pelrec.h ${name}/README.txt
             ${name}/LICENSE.txt)
  string(REPLACE ";" "|" listed "${listed}")
  add_test(NAME windows.zip_holds_the_release
    COMMAND ${CMAKE_COMMAND} -DZIP=${zip} -DFILES=${listed} -DWORK=${PROJECT_BINARY_DIR}/zip/check
            -DHEADER=${PROJECT_SOURCE_DIR}/include/pelrec.h
            -P ${CMAKE_CURRENT_LIST_DIR}/check_windows_zip.cmake)
endif()
