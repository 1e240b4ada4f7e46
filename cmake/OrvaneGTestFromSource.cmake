# Builds GoogleTest and GoogleMock from their sources (Debian's
# /usr/src/googletest by default) for the current target, for toolchains
# that the installed, natively built libraries do not serve (-m32, MinGW).
# The sources define the same GTest:: targets that find_package(GTest) does.
set(ORVANE_GTEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources for ORVANE_GTEST_FROM_SOURCE")
if(NOT EXISTS ${ORVANE_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${ORVANE_GTEST_SOURCE_DIR}")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${ORVANE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL SYSTEM)
