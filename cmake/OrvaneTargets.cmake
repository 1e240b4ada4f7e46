# Builds the block record services, the support library and the protocol
# block's objects against one backend of the MATLAB services.
function(orvane_add_layers suffix backend)
  add_library(orvane_record${suffix} STATIC ${ORVANE_RECORD_SOURCES})
  target_link_libraries(orvane_record${suffix} PUBLIC ${backend})

  add_library(orvane_support${suffix} STATIC ${ORVANE_REGISTRY_SOURCES}
                                             ${ORVANE_SUPPORT_SOURCES})
  target_link_libraries(orvane_support${suffix} PUBLIC orvane_record${suffix})

  # The services of block sources in the conventional layout, whose headers
  # (simstruc.h, simulink.c) they include by their bare names.
  add_library(orvane_conventional${suffix} STATIC ${ORVANE_CONVENTIONAL_SOURCES})
  target_link_libraries(orvane_conventional${suffix} PUBLIC orvane_record${suffix})

  add_library(orvane_protocol_block${suffix} STATIC ${ORVANE_BLOCK_SOURCES})
  # The support library joins a module as a whole archive only; a plain
  # link here would clash with that in the module's link line.
  target_link_libraries(orvane_protocol_block${suffix}
                        PUBLIC orvane_record${suffix})
endfunction()

# A loadable module: the given objects or block library, the whole support
# library, and nothing exported but mexFunction.
function(orvane_add_module target output_name suffix output_dir)
  cmake_parse_arguments(MOD "" "" "SOURCES;BLOCK" ${ARGN})
  if(NOT MOD_BLOCK)
    set(MOD_BLOCK orvane_protocol_block${suffix})
  endif()
  add_library(${target} MODULE ${PROJECT_SOURCE_DIR}/host/module_anchor.c ${MOD_SOURCES})
  target_link_libraries(${target} PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,${MOD_BLOCK}>"
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,orvane_support${suffix}>"
    orvane_record${suffix})
  orvane_module_properties(${target} ${output_name} ${output_dir})
endfunction()
