# SPDX-License-Identifier: MIT
# Installs the runtime and dev components under WORK/root, then builds
# consumer.c against them twice and runs both programs.
set(root ${WORK}/root)
set(libdir ${root}${PREFIX}/${LIBDIR})
if(IS_ABSOLUTE "${LIBDIR}")
  set(libdir ${root}${LIBDIR})
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../run.cmake)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
foreach(component runtime dev)
  run(${CMAKE_COMMAND} -E env DESTDIR=${root} ${CMAKE_COMMAND} --install ${BUILD_DIR} --component ${component})
endforeach()

# Through pkg-config, its paths moved into the scratch root as a sysroot does.
if(NOT PKG_CONFIG)
  message(FATAL_ERROR "pkg-config is missing")
endif()
run(${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${libdir}/pkgconfig PKG_CONFIG_SYSROOT_DIR=${root}
    ${PKG_CONFIG} --cflags --libs pelrec)
separate_arguments(flags UNIX_COMMAND "${output}")
run(${CC} -Wall -Wextra -Werror ${SOURCE}/consumer.c ${flags} -o ${WORK}/consumer-pkgconfig)

# Through find_package.
run(${CMAKE_COMMAND} -S ${SOURCE}/project -B ${WORK}/cmake -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${CC} -DCMAKE_PREFIX_PATH=${root}${PREFIX})
run(${CMAKE_COMMAND} --build ${WORK}/cmake)

foreach(program consumer-pkgconfig cmake/consumer)
  run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${WORK}/${program})
endforeach()
