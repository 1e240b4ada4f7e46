# Runs the model runner on one model and compares its report (standard
# output) and exit status with the expected file, whose first line is
# "exit <status>". EMULATOR, when given, runs the runner (a cross-built one).
set(_args --modules ${MODULES})
if(FORMAT STREQUAL "json")
  list(APPEND _args --json)
endif()
execute_process(COMMAND ${EMULATOR} ${RUNNER} ${_args} ${MODEL}
                OUTPUT_VARIABLE _out ERROR_VARIABLE _err
                RESULT_VARIABLE _status)
# Nothing is left for the MATLAB services to release at exit: each call's
# memory went when the call ended, the persistent memory at termination.
if(_err MATCHES "released at exit")
  message(FATAL_ERROR "the run left memory behind:\n${_err}")
endif()
set(_actual "exit ${_status}\n${_out}")
file(READ ${EXPECTED} _expected)
if(NOT _actual STREQUAL _expected)
  file(WRITE ${ACTUAL} "${_actual}")
  message(FATAL_ERROR "report differs from ${EXPECTED}\n"
                      "(written to ${ACTUAL})\n${_actual}${_err}")
endif()
