# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 the Quenzel developers
# cmake -P: the man page from the program's own help. PROGRAM, HELP2MAN,
# OUTPUT, WORK_DIR. Each subcommand's --help becomes a subsection.
set(include ${WORK_DIR}/quenzel.h2m)
set(text "[COMMANDS]\n")
foreach(sub filter design demo)
  execute_process(COMMAND ${PROGRAM} ${sub} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} ${sub} --help failed")
  endif()
  # roff: backslashes escaped, minus signs as such, no line read as a request.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS \"quenzel ${sub}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${include} "${text}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --no-discard-stderr
          "--name=FIR audio filters of the Quenzel engine, on sound files"
          --include=${include} --output=${OUTPUT} ${PROGRAM}
  RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "help2man failed: ${error}")
endif()
# help2man fills the EXAMPLES section as one paragraph; each example is a
# line of its own.
file(READ ${OUTPUT} page)
string(FIND "${page}" ".SH EXAMPLES\n.IP\n" at)
if(at GREATER -1)
  string(LENGTH ".SH EXAMPLES\n.IP\n" head)
  math(EXPR body "${at} + ${head}")
  string(SUBSTRING "${page}" 0 ${body} before)
  string(SUBSTRING "${page}" ${body} -1 rest)
  string(FIND "${rest}" "\n.SH " next)
  if(next GREATER -1)
    math(EXPR next "${next} + 1")
    string(SUBSTRING "${rest}" 0 ${next} examples)
    string(SUBSTRING "${rest}" ${next} -1 after)
  else()
    set(examples "${rest}")
    set(after "")
  endif()
  file(WRITE ${OUTPUT} "${before}.nf\n${examples}.fi\n${after}")
endif()
