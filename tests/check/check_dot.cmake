# Renders the runner's graph of a model with Graphviz's dot.
execute_process(COMMAND ${RUNNER} --dot --modules ${MODULES} ${MODEL}
                COMMAND ${DOT} -Tsvg -o ${OUT}
                RESULTS_VARIABLE _status ERROR_VARIABLE _err)
if(NOT _status STREQUAL "0;0")
  message(FATAL_ERROR "runner and dot ended with ${_status}\n${_err}")
endif()
file(READ ${OUT} _svg)
foreach(_text "<svg" ">Sensor<" ">orvane_example_io_definition<"
        ">io_def speed<" ">defines<" ">claims<")
  string(FIND "${_svg}" "${_text}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "the picture lacks ${_text}")
  endif()
endforeach()
