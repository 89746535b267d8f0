# What a first try at each installed tool meets: --help prints its usage to standard output,
# --version the tool's name and the project's version, and a wrong option one line on standard
# error that names it and points at --help, with status 2.
#   cmake -DVERSION=x.y.z "-DTOOLS=path;path..." -P CommandLineTest.cmake
set(problems)
foreach(tool ${TOOLS})
  get_filename_component(name ${tool} NAME)
  execute_process(COMMAND ${tool} --help OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^Usage: ${name} " OR NOT err STREQUAL "")
    list(APPEND problems "${name} --help: status ${status}, printed \"${out}\" and on errors \"${err}\"")
  endif()
  execute_process(COMMAND ${tool} --version OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${name} ${VERSION}\n" OR NOT err STREQUAL "")
    list(APPEND problems "${name} --version: status ${status}, printed \"${out}\" and on errors \"${err}\"")
  endif()
  execute_process(COMMAND ${tool} --bogus OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 2 OR NOT out STREQUAL ""
     OR NOT err STREQUAL "${name}: unknown option --bogus (${name} --help lists the options)\n")
    list(APPEND problems "${name} --bogus: status ${status}, printed \"${out}\" and on errors \"${err}\"")
  endif()
endforeach()
if(problems)
  string(REPLACE ";" "\n  " problems "${problems}")
  message(FATAL_ERROR "${problems}")
endif()
