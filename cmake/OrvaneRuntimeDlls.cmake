# Where programs and modules find the shared libraries they import. On
# Windows that is the program's own directory (or a DLL already in the
# process), so the DLLs are copied there; elsewhere the run path says it.
# Used by this project and, installed with the package, by block projects.

# The compiler's runtime DLLs: given by the installed package, otherwise
# asked of the compiler. Empty for compilers that link no runtime DLL.
if(WIN32 AND NOT DEFINED ORVANE_RUNTIME_DLLS)
  set(ORVANE_RUNTIME_DLLS)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    foreach(_dll libgcc_s_dw2-1.dll libgcc_s_seh-1.dll libstdc++-6.dll
                 libwinpthread-1.dll)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_dll}
                      OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
      # An unknown file comes back as its bare name.
      if(IS_ABSOLUTE "${_path}" AND EXISTS "${_path}")
        get_filename_component(_path "${_path}" REALPATH)
        list(APPEND ORVANE_RUNTIME_DLLS "${_path}")
      endif()
    endforeach()
  endif()
endif()

# orvane_runtime_dlls(<target>)
#
# After each build of <target>, puts beside it the compiler's runtime DLLs
# and, for a program, every DLL of the libraries it links (the MATLAB
# services DLL among them). A module gets the runtime DLLs only: the
# services DLL is the host's, already in the process when a module loads.
# Call it before gtest_discover_tests, which runs the program after its
# build.
function(orvane_runtime_dlls target)
  if(NOT WIN32)
    return()
  endif()
  set(_dlls ${ORVANE_RUNTIME_DLLS})
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "EXECUTABLE")
    list(APPEND _dlls "$<TARGET_RUNTIME_DLLS:${target}>")
  endif()
  if(NOT _dlls)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_dlls}
            $<TARGET_FILE_DIR:${target}>
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()
