# A build of the program alone installs a program that starts. In a build directory of its own
# (WORK/build, kept between runs so that a rerun builds only what changed) this builds only the
# tiru_demo target, installs it into a fresh prefix, checks that the program came with both of its
# libraries, its content and its documentation, that the tools it did not build were skipped with
# a note, and plays the installed demo; then it runs scripts/run-demo.sh on the same directory, as
# the README does, and checks that the install now lays out everything, the tools included.
#   cmake -DSOURCE=DIR -DWORK=DIR [-DLAUNCHER=ccache] -P ProgramOnlyInstallTest.cmake
set(build ${WORK}/build)
set(elsewhere ${WORK}/elsewhere)
set(home ${WORK}/home)
file(REMOVE_RECURSE ${WORK}/program ${WORK}/all ${elsewhere} ${home})
file(MAKE_DIRECTORY ${elsewhere} ${home})

function(run)
  cmake_parse_arguments(R "" "EXPECT;OUT" "COMMAND" ${ARGN})
  execute_process(COMMAND ${R_COMMAND} WORKING_DIRECTORY ${elsewhere}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status STREQUAL "${R_EXPECT}")
    message(FATAL_ERROR "${R_COMMAND}\nexit status ${status}, not ${R_EXPECT}\n${out}\n${err}")
  endif()
  if(R_OUT)
    set(${R_OUT} "${out}${err}" PARENT_SCOPE)
  endif()
endfunction()

function(expect_files prefix present absent)
  foreach(f IN LISTS present)
    if(NOT EXISTS ${prefix}/${f})
      message(FATAL_ERROR "not installed: ${f}")
    endif()
  endforeach()
  foreach(f IN LISTS absent)
    if(EXISTS ${prefix}/${f})
      message(FATAL_ERROR "installed, but never built: ${f}")
    endif()
  endforeach()
endfunction()

# Ninja, as scripts/run-demo.sh configures it; Debug, the quickest to compile (the install is the
# same in every configuration).
set(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G Ninja -DCMAKE_BUILD_TYPE=Debug
    -DTIRU_TESTS=OFF -DTIRU_BENCHMARKS=OFF)
if(LAUNCHER)
  list(APPEND configure -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER} -DCMAKE_C_COMPILER_LAUNCHER=${LAUNCHER})
endif()
run(COMMAND ${configure} EXPECT 0)
# What the second half built in an earlier run goes, so the first half sees the program alone.
file(REMOVE ${build}/bin/tiru_check ${build}/bin/tiru_scramble)
run(COMMAND ${CMAKE_COMMAND} --build ${build} --target tiru_demo EXPECT 0)

set(tools bin/tiru_check bin/tiru_scramble share/man/man1/tiru_check.1 share/man/man1/tiru_scramble.1)
set(program bin/tiru_demo lib/tiru_demo/libtiru_platform.so lib/tiru_demo/libVexel32.so
    share/tiru_demo/OPEN.SCN share/doc/tiru-demo/README.md share/man/man6/tiru_demo.6)
run(COMMAND ${CMAKE_COMMAND} --install ${build} --prefix ${WORK}/program EXPECT 0 OUT log)
expect_files(${WORK}/program "${program}" "${tools}")
foreach(tool tiru_check tiru_scramble)
  if(NOT log MATCHES "Not built, so not installed: [^\n]*/${tool} ")
    message(FATAL_ERROR "the install does not say that it skipped ${tool}:\n${log}")
  endif()
endforeach()

# The installed program plays, effects included, from another directory and without
# LD_LIBRARY_PATH.
set(env ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH HOME=${home} XDG_CONFIG_HOME=${home}/config
    XDG_DATA_HOME=${home}/data XDG_CACHE_HOME=${home}/cache)
run(COMMAND ${env} ${WORK}/program/bin/tiru_demo --headless OPEN.SCN --run-for 12 --trace - EXPECT 0 OUT trace)
if(NOT trace MATCHES "(^|\n)[0-9]+ cmd " OR NOT trace MATCHES "end timeout\n")
  message(FATAL_ERROR "the installed program did not play:\n${trace}")
endif()

# The README's command builds everything the install lays out.
run(COMMAND ${CMAKE_COMMAND} -E env BUILD_DIR=${build} bash ${SOURCE}/scripts/run-demo.sh --version EXPECT 0)
run(COMMAND ${CMAKE_COMMAND} --install ${build} --prefix ${WORK}/all EXPECT 0 OUT log)
expect_files(${WORK}/all "${program};${tools}" "")
if(log MATCHES "Not built")
  message(FATAL_ERROR "the install after scripts/run-demo.sh skipped something:\n${log}")
endif()
run(COMMAND ${env} ${WORK}/all/bin/tiru_check --content ${WORK}/all/share/tiru_demo EXPECT 0)
