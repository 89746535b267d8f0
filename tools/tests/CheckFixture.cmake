# Copies the broken fixture, scrambles its scrambled.txt into scrambled.scz, runs the checker over
# it and compares the report with the expected one line for line; the exit status must be 1.
file(REMOVE_RECURSE ${WORK})
file(COPY ${FIXTURE}/ DESTINATION ${WORK})
execute_process(COMMAND ${SCRAMBLE} scramble ${WORK}/scrambled.txt ${WORK}/scrambled.scz
  RESULT_VARIABLE scrambled)
if(NOT scrambled EQUAL 0)
  message(FATAL_ERROR "tiru_scramble failed: ${scrambled}")
endif()
file(REMOVE ${WORK}/scrambled.txt)
execute_process(COMMAND ${CHECK} --content ${WORK}
  OUTPUT_VARIABLE report RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
if(NOT report STREQUAL expected)
  file(WRITE ${WORK}.report ${report})
  execute_process(COMMAND diff -u ${EXPECTED} ${WORK}.report)
  message(FATAL_ERROR "the report differs from ${EXPECTED} (the report is in ${WORK}.report)")
endif()
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, not 1")
endif()
