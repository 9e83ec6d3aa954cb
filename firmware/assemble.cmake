# Assembles one source with pasmo in 8080 mode and fails on any diagnostic
# but one: pasmo 0.5 warns "not a 8080 instruction" on OUT (n),A, which is
# the 8080's OUT (D3h). That warning passes when the line it names is such
# an OUT; every other warning, error or stray output fails.
#
#   cmake -DPASMO=pasmo -DSOURCE=x.asm -DOUTPUT=x.bin [-DINCLUDES=dir;dir]
#         [-DSIZE=bytes] [-DSYMBOLS=x.sym] -P assemble.cmake
#
# SYMBOLS names a file for pasmo's symbol table, one "NAME EQU 0F800H" a line.
cmake_minimum_required(VERSION 3.20)

set(args --w8080)
foreach(dir IN LISTS INCLUDES)
  list(APPEND args -I ${dir})
endforeach()
execute_process(COMMAND ${PASMO} ${args} ${SOURCE} ${OUTPUT} ${SYMBOLS}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)

# The text of line number of file, found as pasmo names it.
function(source_line file number result)
  get_filename_component(source_dir ${SOURCE} DIRECTORY)
  set(path "")
  foreach(candidate ${file} ${source_dir}/${file})
    if(EXISTS ${candidate})
      set(path ${candidate})
      break()
    endif()
  endforeach()
  foreach(dir IN LISTS INCLUDES)
    if(path STREQUAL "" AND EXISTS ${dir}/${file})
      set(path ${dir}/${file})
    endif()
  endforeach()
  set(text "")
  if(NOT path STREQUAL "")
    # Characters with a meaning in CMake lists are masked while splitting.
    file(READ ${path} content)
    string(REPLACE "\\" "<bsl>" content "${content}")
    string(REPLACE ";" "<sem>" content "${content}")
    string(REPLACE "[" "<lbr>" content "${content}")
    string(REPLACE "]" "<rbr>" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    math(EXPR index "${number} - 1")
    list(LENGTH lines count)
    if(index LESS count)
      list(GET lines ${index} text)
      string(REPLACE "<rbr>" "]" text "${text}")
      string(REPLACE "<lbr>" "[" text "${text}")
      string(REPLACE "<sem>" ";" text "${text}")
      string(REPLACE "<bsl>" "\\" text "${text}")
    endif()
  endif()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

set(bad "")
string(REPLACE "\n" ";" diagnostics "${out}${err}")
foreach(diagnostic IN LISTS diagnostics)
  if(diagnostic STREQUAL "")
    continue()
  endif()
  if(diagnostic MATCHES "^WARNING: not a 8080 instruction on line ([0-9]+) of file (.+)$")
    source_line("${CMAKE_MATCH_2}" ${CMAKE_MATCH_1} text)
    string(TOLOWER "${text}" text)
    # OUT (C),A is the Z80's port-by-register form and stays an error.
    if(text MATCHES "^([a-z_.$?@][a-z0-9_.$?@]*:?)?[ \t]+out[ \t]*\\(([^)]*)\\)[ \t]*,[ \t]*a[ \t]*(;.*)?$")
      string(STRIP "${CMAKE_MATCH_2}" port)
      if(NOT port STREQUAL "c")
        continue()
      endif()
    endif()
    set(diagnostic "${diagnostic}: ${text}")
  endif()
  string(APPEND bad "  ${diagnostic}\n")
endforeach()

if(NOT status EQUAL 0 OR NOT bad STREQUAL "")
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "pasmo on ${SOURCE} (status ${status}):\n${bad}")
endif()
if(DEFINED SIZE)
  file(SIZE ${OUTPUT} size)
  if(NOT size EQUAL SIZE)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "${OUTPUT} is ${size} bytes, not ${SIZE}")
  endif()
endif()
