# Finds GNU Octave's MEX API through mkoctfile and builds the same module
# sources as an Octave MEX file.
find_program(ORVANE_MKOCTFILE mkoctfile)
find_program(ORVANE_OCTAVE_CLI octave-cli)
if(ORVANE_MKOCTFILE AND ORVANE_OCTAVE_CLI)
  execute_process(COMMAND ${ORVANE_MKOCTFILE} -p INCFLAGS
                  OUTPUT_VARIABLE _oct_inc OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${ORVANE_MKOCTFILE} -p OCTLIBDIR
                  OUTPUT_VARIABLE _oct_libdir OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "-I" "" _oct_inc "${_oct_inc}")
  separate_arguments(_oct_inc)
  set(_oct_found FALSE)
  foreach(_dir ${_oct_inc})
    if(EXISTS ${_dir}/mex.h)
      set(_oct_found TRUE)
    endif()
  endforeach()
endif()

if(NOT _oct_found)
  if(ORVANE_OCTAVE STREQUAL "ON")
    message(FATAL_ERROR "Octave's MEX development files were not found")
  endif()
  message(STATUS "Octave MEX build: off (no octave-dev)")
  set(ORVANE_HAVE_OCTAVE FALSE)
  return()
endif()

message(STATUS "Octave MEX build: on (${ORVANE_OCTAVE_CLI})")
set(ORVANE_HAVE_OCTAVE TRUE)
add_library(orvane_octave_api INTERFACE)
target_include_directories(orvane_octave_api SYSTEM INTERFACE ${_oct_inc})
target_compile_definitions(orvane_octave_api INTERFACE ORVANE_BACKEND_OCTAVE)
target_link_directories(orvane_octave_api INTERFACE ${_oct_libdir})
target_link_libraries(orvane_octave_api INTERFACE octinterp octave)

orvane_add_layers(_octave orvane_octave_api)
set(ORVANE_OCTAVE_DIR ${CMAKE_BINARY_DIR}/octave)
orvane_add_module(orvane_sfun_dexcal_protocol_octave
                  orvane_sfun_dexcal_protocol _octave ${ORVANE_OCTAVE_DIR})
set_target_properties(orvane_sfun_dexcal_protocol_octave PROPERTIES SUFFIX ".mex")

# The block record services are small functions the protocol block calls
# dozens of times per sizes call; link-time optimisation inlines them, so
# the module adds next to nothing to the host's own call cost.
include(CheckIPOSupported)
check_ipo_supported(RESULT _oct_ipo OUTPUT _oct_ipo_output LANGUAGES CXX)
if(_oct_ipo)
  foreach(_target orvane_record_octave orvane_support_octave
                  orvane_protocol_block_octave orvane_sfun_dexcal_protocol_octave)
    set_property(TARGET ${_target} PROPERTY INTERPROCEDURAL_OPTIMIZATION TRUE)
  endforeach()
  # The record services and the support library are installed for block
  # projects, which link them without link-time optimisation: their objects
  # carry machine code beside the optimiser's.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(orvane_record_octave PRIVATE -ffat-lto-objects)
    target_compile_options(orvane_support_octave PRIVATE -ffat-lto-objects)
  else()
    set_property(TARGET orvane_record_octave orvane_support_octave
                 PROPERTY INTERPROCEDURAL_OPTIMIZATION FALSE)
  endif()
endif()

include(${PROJECT_SOURCE_DIR}/cmake/OrvaneInstallOctave.cmake)
