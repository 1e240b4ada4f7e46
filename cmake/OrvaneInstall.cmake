# What `cmake --install` puts in place for toolchain block projects, with a
# CMake package configuration (find_package(OrvaneBlockSupport)).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(ORVANE_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/orvane)
set(ORVANE_DATA_DIR ${CMAKE_INSTALL_DATADIR}/orvane)
set(ORVANE_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/orvane/modules)
set(ORVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvaneBlockSupport)

foreach(_target orvane_mx_embedded orvane_record orvane_support orvane_simhost)
  target_include_directories(${_target} INTERFACE
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${ORVANE_INCLUDE_DIR}>)
  string(REPLACE "orvane_" "" _name ${_target})
  set_target_properties(${_target} PROPERTIES EXPORT_NAME ${_name})
  add_library(Orvane::${_name} ALIAS ${_target})
endforeach()
set_target_properties(orvane_run_model PROPERTIES EXPORT_NAME run_model)
add_executable(Orvane::run_model ALIAS orvane_run_model)

install(TARGETS orvane_mx_embedded orvane_record orvane_support orvane_simhost
                orvane_run_model
        EXPORT OrvaneBlockSupportTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT OrvaneBlockSupportTargets NAMESPACE Orvane::
        DESTINATION ${ORVANE_CMAKE_DIR})

# The public headers keep their paths, so blocks include them as this
# project's own sources do ("support/block_support.h").
install(DIRECTORY host registry support DESTINATION ${ORVANE_INCLUDE_DIR}
        FILES_MATCHING PATTERN "*.h"
        PATTERN "version_gate_internal.h" EXCLUDE
        PATTERN "embedded_state.h" EXCLUDE
        PATTERN "matlab" EXCLUDE)
install(FILES host/mex_exports.map DESTINATION ${ORVANE_DATA_DIR})
install(FILES support/matlab/orvane_matlab_version.m
        DESTINATION ${ORVANE_DATA_DIR}/matlab)
install(TARGETS orvane_sfun_dexcal_protocol
        LIBRARY DESTINATION ${ORVANE_MODULE_DIR}
        RUNTIME DESTINATION ${ORVANE_MODULE_DIR})

configure_package_config_file(cmake/OrvaneBlockSupportConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/OrvaneBlockSupportConfig.cmake
  INSTALL_DESTINATION ${ORVANE_CMAKE_DIR}
  PATH_VARS ORVANE_DATA_DIR ORVANE_MODULE_DIR)
write_basic_package_version_file(
  ${CMAKE_BINARY_DIR}/package/OrvaneBlockSupportConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/OrvaneBlockSupportConfig.cmake
              ${CMAKE_BINARY_DIR}/package/OrvaneBlockSupportConfigVersion.cmake
              cmake/OrvaneSFunction.cmake
        DESTINATION ${ORVANE_CMAKE_DIR})
