# The software centres' screenshots, made from the demo itself: a headless run writes its frames,
# and the last frame before a moment is kept for each picture (the story's first spoken line, typed
# out; the choice that waits for its pick).
#   cmake -DPROGRAM=tiru_demo -DCONTENT=DIR -DOUT=DIR -P Screenshots.cmake
set(work ${OUT}/run)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work}/frames ${work}/config)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env HOME=${work} XDG_CONFIG_HOME=${work}/config XDG_DATA_HOME=${work}/data
          XDG_CACHE_HOME=${work}/cache
          ${PROGRAM} --headless OPEN.SCN --content ${CONTENT} --config ${work}/config --run-for 90
          --frames ${work}/frames
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the headless run for the screenshots failed (${status}): ${err}")
endif()
file(GLOB frames RELATIVE ${work}/frames ${work}/frames/*.png)
list(SORT frames)
foreach(shot "story;00014600" "choice;00090000")
  list(GET shot 0 name)
  list(GET shot 1 before)
  set(kept "")
  foreach(frame IN LISTS frames)
    if(frame STRLESS "${before}")
      set(kept ${frame})
    endif()
  endforeach()
  if(kept STREQUAL "")
    message(FATAL_ERROR "no frame before ${before} ms for the ${name} screenshot")
  endif()
  file(COPY_FILE ${work}/frames/${kept} ${OUT}/${name}.png)
endforeach()
file(REMOVE_RECURSE ${work})
