# Writes zavemu's manual page from its --help, gzipped as Debian keeps
# manual pages. help2man makes the page; the part of the help before the
# host's options is a DOS program's preformatted text, which help2man would
# fill into paragraphs, so it goes back in verbatim.
#
#   cmake -DHELP2MAN=help2man -DPROGRAM=zavemu -DVERSION=1.2 -DNAME="one line"
#         -DINCLUDE=zavemu.h2m -DOUTPUT=zavemu.1.gz -P manpage.cmake

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with status ${status}")
endif()
execute_process(
  COMMAND ${HELP2MAN} --no-info --version-string=${VERSION} --name=${NAME} --include=${INCLUDE} ${PROGRAM}
  OUTPUT_VARIABLE page RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man ended with status ${status}")
endif()

# help2man's description runs up to the first subsection, the host's
# options, whose title is a line of the help.
string(FIND "${page}" ".SH DESCRIPTION\n" start)
string(REGEX MATCH "\n\\.SS \"([^\"\n]*)\"\n" title "${page}")
set(title "${CMAKE_MATCH_1}")
string(FIND "${page}" "\n.SS \"${title}\"\n" end)
string(FIND "${help}" "\n${title}\n" verbatim_end)
if(start LESS 0 OR title STREQUAL "" OR end LESS start OR verbatim_end LESS 0)
  message(FATAL_ERROR "help2man's page has no description followed by a subsection found in the help")
endif()

# Verbatim in roff: backslashes and hyphens escaped, a leading dot or quote
# kept from reading as a request; no filling, and tab stops every 8
# columns as on a terminal.
string(SUBSTRING "${help}" 0 ${verbatim_end} verbatim)
string(REPLACE "\\" "\\e" verbatim "${verbatim}")
string(REPLACE "-" "\\-" verbatim "${verbatim}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" verbatim "${verbatim}")
string(REGEX REPLACE "\n+$" "" verbatim "${verbatim}")

string(LENGTH ".SH DESCRIPTION\n" heading)
math(EXPR body "${start} + ${heading}")
string(SUBSTRING "${page}" 0 ${body} head)
string(SUBSTRING "${page}" ${end} -1 tail)
file(WRITE ${OUTPUT}.tmp "${head}.nf\n.ta 8n 16n 24n 32n 40n 48n 56n 64n\n${verbatim}\n.fi${tail}")
execute_process(COMMAND gzip -9nc ${OUTPUT}.tmp OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
file(REMOVE ${OUTPUT}.tmp)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ended with status ${status}")
endif()
