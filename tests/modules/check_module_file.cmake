# Reads a module's headers with objdump -p: it must import the MATLAB
# services library (SERVICES, the file the host process loads) and export
# mexFunction alone. A module carrying its own copy of the services would
# have its own allocator, console and call scope.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE _headers
                RESULT_VARIABLE _status ERROR_VARIABLE _err)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "objdump -p ${MODULE} failed:\n${_err}")
endif()

if(_headers MATCHES "\nPE File Base Relocations|\nThe Import Tables|\nThe Export Tables")
  # PE: "DLL Name: <dll>" per import; the export table lists
  # "[   0] name" rows after "[Ordinal/Name Pointer] Table".
  string(REGEX MATCHALL "DLL Name: [^\n]+" _imports "${_headers}")
  string(REPLACE "DLL Name: " "" _imports "${_imports}")
  string(REGEX REPLACE ".*\\[Ordinal/Name Pointer\\] Table\n" "" _table
                       "${_headers}")
  string(REGEX REPLACE "\n[ \t]*\n.*" "" _table "${_table}")
  string(REGEX MATCHALL "\\][ \t]+[^\n]+" _exports "${_table}")
  string(REGEX REPLACE "\\][ \t]+" "" _exports "${_exports}")
else()
  # ELF: "NEEDED <soname>" per import; the global dynamic symbols that
  # objdump -T lists as defined (not *UND*) are the exports.
  string(REGEX MATCHALL "NEEDED +[^\n]+" _imports "${_headers}")
  string(REGEX REPLACE "NEEDED +" "" _imports "${_imports}")
  execute_process(COMMAND ${OBJDUMP} -T ${MODULE} OUTPUT_VARIABLE _symbols)
  string(REGEX MATCHALL "\n[0-9a-f]+ g[^\n]*" _rows "${_symbols}")
  set(_exports)
  foreach(_row ${_rows})
    if(_row MATCHES "\\*UND\\*")
      continue()
    endif()
    string(REGEX REPLACE ".*[ \t]" "" _name "${_row}")
    list(APPEND _exports ${_name})
  endforeach()
endif()

string(REGEX REPLACE "[ \t\r]+" "" _imports "${_imports}")
if(NOT SERVICES IN_LIST _imports)
  message(FATAL_ERROR "${MODULE} does not import ${SERVICES}; imports: "
                      "${_imports}")
endif()
if(NOT _exports STREQUAL "mexFunction")
  message(FATAL_ERROR "${MODULE} exports '${_exports}', not mexFunction "
                      "alone")
endif()
message(STATUS "${MODULE}: imports ${SERVICES}, exports mexFunction")
