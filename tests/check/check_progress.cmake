# On a terminal the runner shows its phase and the blocks done on one line
# that it rewrites and clears at the end; --quiet shows none. Away from a
# terminal it is quiet, which the tools' tests check on stderr.
function(run_on_terminal out)
  string(REPLACE ";" " " _command "${ARGN}")
  execute_process(COMMAND ${SCRIPT} -qefc "${_command} >/dev/null" /dev/null
                  INPUT_FILE /dev/null OUTPUT_VARIABLE _out
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "${_command}: exit ${_status}\n${_out}")
  endif()
  set(${out} "${_out}" PARENT_SCOPE)
endfunction()

run_on_terminal(_shown ${RUNNER} --modules ${MODULES} ${MODEL})
string(ASCII 13 _cr)
string(ASCII 27 _esc)
foreach(_line "${_cr}compiling 0/3 blocks${_esc}[K"
              "${_cr}compiling 3/3 blocks${_esc}[K"
              "${_cr}simulating 0/1 steps${_esc}[K")
  string(FIND "${_shown}" "${_line}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "no progress line '${_line}' in:\n${_shown}")
  endif()
endforeach()
string(LENGTH "${_shown}" _length)
math(EXPR _from "${_length} - 4")
string(SUBSTRING "${_shown}" ${_from} 4 _end)
if(NOT _end STREQUAL "${_cr}${_esc}[K")
  message(FATAL_ERROR "the progress line is not cleared at the end")
endif()

run_on_terminal(_quiet ${RUNNER} --quiet --modules ${MODULES} ${MODEL})
if(NOT _quiet STREQUAL "")
  message(FATAL_ERROR "--quiet still shows: ${_quiet}")
endif()
