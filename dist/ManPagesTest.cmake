# Each built man page renders without a warning from troff in the C locale (ASCII), in C.UTF-8, and
# with groff's UTF-8 and ASCII devices directly; the game's Japanese texts show in C.UTF-8.
#   cmake -DBUILT=DIR -DWORK=DIR -P ManPagesTest.cmake
find_program(MAN man)
find_program(GROFF groff)
if(NOT MAN OR NOT GROFF)
  message(FATAL_ERROR "man and groff are needed (scripts/install-deps.sh installs them)")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
set(problems)
set(env ${CMAKE_COMMAND} -E env --unset=MANOPT --unset=GROFF_TYPESETTER HOME=${WORK}/home MANPAGER=cat
        PAGER=cat MANWIDTH=80)
foreach(page tiru_demo.6 tiru_check.1 tiru_scramble.1)
  foreach(run "LC_ALL=C;${MAN};-l" "LC_ALL=C.UTF-8;${MAN};-l" "LC_ALL=C;${GROFF};-man;-Tutf8;-ww"
              "LC_ALL=C;${GROFF};-man;-Tascii;-ww")
    execute_process(COMMAND ${env} ${run} ${BUILT}/${page} OUTPUT_VARIABLE out ERROR_VARIABLE err
                    RESULT_VARIABLE status)
    string(REPLACE ";" " " shown "${run}")
    if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR out STREQUAL "")
      list(APPEND problems "${shown} ${page}: status ${status}\n${err}")
    endif()
    if(page STREQUAL "tiru_demo.6" AND run MATCHES "UTF-8" AND NOT out MATCHES "ゲームを終了する")
      list(APPEND problems "${shown} ${page}: the quit label's text is not shown")
    endif()
  endforeach()
endforeach()
if(problems)
  string(REPLACE ";" "\n  " problems "${problems}")
  message(FATAL_ERROR "${problems}")
endif()
