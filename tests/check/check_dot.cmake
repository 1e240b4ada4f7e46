# Renders the runner's graph of example models with Graphviz's dot and
# looks for what each must show. EMULATOR, when given, runs the runner (a
# cross-built one).
function(render name)
  execute_process(COMMAND ${EMULATOR} ${RUNNER} --dot --modules ${MODULES}
                          ${MODELS}/${name}.model
                  COMMAND ${DOT} -Tsvg -o ${OUT}/${name}.svg
                  RESULTS_VARIABLE _status ERROR_VARIABLE _err)
  if(NOT _status STREQUAL "0;0")
    message(FATAL_ERROR "${name}: runner and dot ended with ${_status}\n${_err}")
  endif()
  file(READ ${OUT}/${name}.svg _svg)
  foreach(_text "<svg" ${ARGN})
    string(FIND "${_svg}" "${_text}" _at)
    if(_at EQUAL -1)
      message(FATAL_ERROR "the picture of ${name} lacks ${_text}")
    endif()
  endforeach()
endfunction()

render(definition_road ">Sensor<" ">orvane_example_io_definition<"
       ">io_def speed<" ">defines<" ">claims<")
render(counter_gain ">Count<" ">Gain<" ">0 &#45")  # the label "0 -> 0"
