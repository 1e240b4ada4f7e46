# What the package adds when it is built with Octave's MEX API: the block
# record services and the support library built against it, so that a
# block project's orvane_add_sfunction(... OCTAVE) builds the block as an
# Octave MEX file too; and the protocol module's own Octave MEX file.
set(ORVANE_OCTAVE_LIBRARIES orvane_octave_api orvane_record_octave
                            orvane_support_octave orvane_conventional_octave)
foreach(_target ${ORVANE_OCTAVE_LIBRARIES})
  string(REPLACE "orvane_" "" _name ${_target})
  set_target_properties(${_target} PROPERTIES EXPORT_NAME ${_name})
  add_library(Orvane::${_name} ALIAS ${_target})
endforeach()
foreach(_target orvane_record_octave orvane_support_octave
                orvane_conventional_octave)
  target_include_directories(${_target} INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${ORVANE_INCLUDE_DIR}>)
endforeach()
target_include_directories(orvane_conventional_octave INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/conventional>
  $<INSTALL_INTERFACE:${ORVANE_INCLUDE_DIR}/conventional>)

install(TARGETS ${ORVANE_OCTAVE_LIBRARIES}
        EXPORT OrvaneBlockSupportOctaveTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT OrvaneBlockSupportOctaveTargets NAMESPACE Orvane::
        DESTINATION ${ORVANE_CMAKE_DIR})
install(TARGETS orvane_sfun_dexcal_protocol_octave
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/orvane/octave)
