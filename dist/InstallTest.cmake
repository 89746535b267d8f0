# Installs the build (BUILD) into a fresh prefix under WORK, plays the installed demo headless from
# another directory without LD_LIBRARY_PATH, and checks that nothing was written under the prefix,
# that the installed checker finds the installed content clean, that the man page renders and names
# every option of --help, that both name every key and mouse action of the README's table, that the
# desktop entry validates, and that no run path entry of an installed program or library is
# relative to the current directory.
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)
set(home ${WORK}/home)
set(elsewhere ${WORK}/elsewhere)
file(MAKE_DIRECTORY ${home} ${elsewhere})

function(run)
  cmake_parse_arguments(R "" "EXPECT;OUT;ERR" "COMMAND" ${ARGN})
  execute_process(COMMAND ${R_COMMAND} WORKING_DIRECTORY ${elsewhere}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status STREQUAL "${R_EXPECT}")
    message(FATAL_ERROR "${R_COMMAND}\nexit status ${status}, not ${R_EXPECT}\n${out}\n${err}")
  endif()
  if(R_OUT)
    set(${R_OUT} "${out}" PARENT_SCOPE)
  endif()
  if(R_ERR)
    set(${R_ERR} "${err}" PARENT_SCOPE)
  endif()
endfunction()

run(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} EXPECT 0)
foreach(f bin/tiru_demo bin/tiru_check bin/tiru_scramble lib/tiru_demo/libVexel32.so
          lib/tiru_demo/libtiru_platform.so share/tiru_demo/OPEN.SCN share/tiru_demo/title.bmp
          share/doc/tiru-demo/README.md share/man/man6/tiru_demo.6 share/man/man1/tiru_check.1 share/man/man1/tiru_scramble.1
          share/applications/tiru_demo.desktop share/icons/hicolor/scalable/apps/tiru_demo.svg)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# No run path entry of an installed program or library is relative to the current directory.
set(DIRS ${prefix}/bin ${prefix}/lib)
include(${CMAKE_CURRENT_LIST_DIR}/RunpathCheck.cmake)

# Everything under the prefix, with a hash, to show afterwards that nothing changed.
function(snapshot var)
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE ${prefix} ${prefix}/*)
  list(SORT files)
  set(lines)
  foreach(f IN LISTS files)
    if(IS_DIRECTORY ${prefix}/${f})
      list(APPEND lines "${f}/")
    else()
      file(SHA1 ${prefix}/${f} sum)
      list(APPEND lines "${f} ${sum}")
    endif()
  endforeach()
  set(${var} "${lines}" PARENT_SCOPE)
endfunction()
snapshot(before)

set(env ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH HOME=${home} XDG_CONFIG_HOME=${home}/config
    XDG_DATA_HOME=${home}/data XDG_CACHE_HOME=${home}/cache)
run(COMMAND ${env} ${prefix}/bin/tiru_demo --headless OPEN.SCN --run-for 40 --trace - EXPECT 0 OUT trace)
if(NOT trace MATCHES "(^|\n)[0-9]+ cmd " OR NOT trace MATCHES "end timeout\n$")
  message(FATAL_ERROR "the installed demo did not play:\n${trace}")
endif()
if(trace MATCHES "[0-9]+ (error|where) ")
  message(FATAL_ERROR "the installed demo reported an error:\n${trace}")
endif()
run(COMMAND ${env} ${prefix}/bin/tiru_demo --version EXPECT 0 OUT version)
if(NOT version MATCHES "^tiru_demo [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  message(FATAL_ERROR "--version printed: ${version}")
endif()
run(COMMAND ${env} ${prefix}/bin/tiru_check --content ${prefix}/share/tiru_demo EXPECT 0)

snapshot(after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the run wrote under the prefix:\nbefore: ${before}\nafter: ${after}")
endif()

# The man page renders without warnings and documents every option that --help lists.
run(COMMAND man --warnings -l ${prefix}/share/man/man6/tiru_demo.6 EXPECT 0 OUT page ERR warnings)
if(NOT page MATCHES "TIRU_DEMO\\(6\\)" OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man -l: ${warnings}\n${page}")
endif()
run(COMMAND ${prefix}/bin/tiru_demo --help EXPECT 0 OUT help)
file(READ ${prefix}/share/man/man6/tiru_demo.6 source)
string(REPLACE "\\-" "-" source "${source}")
string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
list(REMOVE_DUPLICATES options)
foreach(option IN LISTS options)
  string(FIND "${source}" "${option}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the man page does not document ${option}")
  endif()
endforeach()

# The keys and mouse actions of the README's table ("| Input | Effect |"), each named in the man
# page's KEYS AND MOUSE section and in the keys paragraph of --help: the first cell's names, split
# at commas and semicolons, without what is in brackets or follows " on " or " after ".
file(READ ${prefix}/share/doc/tiru-demo/README.md readme)
string(REGEX MATCH "\n\\| Input \\| Effect \\|\n(\\|[^\n]*\n)+" table "${readme}")
# Semicolons would split CMake's lists: the first cell splits at them as at commas anyway.
string(REPLACE ";" "," table "${table}")
string(REPLACE "\n" ";" rows "${table}")
set(inputs)
foreach(row IN LISTS rows)
  if(row MATCHES "^\\| Input \\|" OR NOT row MATCHES "^\\| ([^|]+) \\|")
    continue()
  endif()
  string(REGEX REPLACE "\\([^)]*\\)" "" cell "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" names "${cell}")
  foreach(name IN LISTS names)
    string(REGEX REPLACE " (on|after) .*" "" name "${name}")
    string(STRIP "${name}" name)
    if(NOT name STREQUAL "")
      list(APPEND inputs "${name}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES inputs)
list(FIND inputs "Ctrl+T" ctrl_t)
list(FIND inputs "right click" right_click)
if(ctrl_t LESS 0 OR right_click LESS 0)
  message(FATAL_ERROR "the README's table of keys was not found: ${inputs}")
endif()
string(REGEX MATCH "\n\\.SH KEYS AND MOUSE\n.*" keys_page "${source}")
string(REGEX REPLACE "^\n\\.SH KEYS AND MOUSE\n" "" keys_page "${keys_page}")
string(REGEX REPLACE "\n\\.SH .*" "" keys_page "${keys_page}")
string(REGEX MATCH "\nKeys and mouse:\n(  [^\n]*\n)*" keys_help "${help}")
foreach(input IN LISTS inputs)
  string(REPLACE "+" "\\+" pattern "${input}")
  set(pattern "(^|[^A-Za-z0-9])${pattern}([^A-Za-z0-9]|$)")
  if(NOT keys_page MATCHES "${pattern}")
    message(FATAL_ERROR "the man page's KEYS AND MOUSE does not name \"${input}\"")
  endif()
  if(NOT keys_help MATCHES "${pattern}")
    message(FATAL_ERROR "--help does not name \"${input}\" under \"Keys and mouse:\"")
  endif()
endforeach()

# The AppStream entry validates (without the network: its screenshots are named, not fetched).
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  run(COMMAND ${APPSTREAMCLI} validate --pedantic --no-net
      ${prefix}/share/metainfo/org.tirudemo.player.metainfo.xml EXPECT 0)
endif()

run(COMMAND desktop-file-validate ${prefix}/share/applications/tiru_demo.desktop EXPECT 0 OUT report)
if(NOT report STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${report}")
endif()
