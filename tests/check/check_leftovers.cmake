# Each case: a model of blocks, the runner's options, the exit status and
# what its standard output must hold. EMULATOR, when given, runs the runner
# (a cross-built one).
set(_failures "")
file(MAKE_DIRECTORY ${WORK})

function(expect name blocks status regex)
  set(_model ${WORK}/${name}.model)
  file(WRITE ${_model} "model ${name}\n${blocks}")
  execute_process(COMMAND ${EMULATOR} ${RUNNER} --modules ${MODULES} ${ARGN} ${_model}
                  OUTPUT_VARIABLE _out ERROR_VARIABLE _err
                  RESULT_VARIABLE _status)
  if(NOT _status STREQUAL "${status}" OR NOT _out MATCHES "${regex}")
    set(_failures "${_failures}\n${name} ${ARGN}: exit ${_status}\n${_out}${_err}"
        PARENT_SCOPE)
  endif()
endfunction()

set(_leaky "block Clean orvane_sfun_dexcal_protocol 0
block Leaky orvane_test_leftovers 1
block Leaver orvane_test_leftovers 2
")
expect(leaky "${_leaky}" 0 "registry after termination: 1 entry\n[^\n]*\n$")
expect(leaky "${_leaky}" 3 "check: 3 findings
  leaky/Leaky: 1 memory block \\(24 bytes\\) made persistent and never freed
  leaky/Leaver: [0-9]+ memory blocks \\([0-9]+ bytes\\) made persistent and never freed
  leaky/Leaver: registry entry vardec left_behind still present
$" --check)
expect(leaky "${_leaky}" 3 "\"check\": {\"findings\": \\[
    {\"kind\": \"memory\", \"block\": \"leaky/Leaky\", \"message\": \"1 memory block \\(24 bytes\\) made persistent and never freed\"},
    {\"kind\": \"memory\", \"block\": \"leaky/Leaver\", [^\n]*},
    {\"kind\": \"registry\", \"block\": \"leaky/Leaver\", \"message\": \"registry entry vardec left_behind still present\"}
  \\]}
}
$" --check --json)

# An error status at terminate ends the model with an error: exit 1, and
# the check is still printed.
expect(failing "block Clean orvane_test_leftovers 0
block Failing orvane_test_leftovers 3
" 1 "check: 1 finding
  failing/Failing: error status set at terminate: Could not release the channel
$" --check)
expect(clean "block Clean orvane_test_leftovers 0
" 0 "check: nothing left behind\n$" --check)

# Console output that is not UTF-8: U+FFFD for each bad byte, and said.
expect(noisy "block Noisy orvane_test_leftovers 4
" 0 "console \\(compile; 2 bytes not UTF-8, shown as U\\+FFFD\\):
caf� �
")
expect(noisy "block Noisy orvane_test_leftovers 4
" 0 "\"text\": \"caf� �\\\\n\", \"replacedBytes\": 2}" --json)

if(_failures)
  message(FATAL_ERROR "${_failures}")
endif()
