# Runs the model runner on one model file, optionally under a virtual memory
# limit (ULIMIT, in KiB, through the shell), and checks its exit status and
# that its output (standard output and error together) holds EXPECT.
separate_arguments(_options UNIX_COMMAND "${OPTIONS}")
# EMULATOR, when given, runs the runner (a cross-built one).
set(_command ${EMULATOR} ${RUNNER} --modules ${MODULES} ${_options} ${MODEL})
if(ULIMIT)
  list(JOIN _command " " _line)
  set(_command sh -c "ulimit -v ${ULIMIT} && exec ${_line}")
endif()
execute_process(COMMAND ${_command} OUTPUT_VARIABLE _out ERROR_VARIABLE _err
                RESULT_VARIABLE _status TIMEOUT 60)
string(FIND "${_out}${_err}" "${EXPECT}" _at)
if(NOT _status STREQUAL "${EXIT}" OR _at EQUAL -1)
  message(FATAL_ERROR "expected exit ${EXIT} and \"${EXPECT}\", got exit "
                      "${_status}:\n${_out}${_err}")
endif()
