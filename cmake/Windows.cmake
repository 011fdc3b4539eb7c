# What the Windows build adds to an executable: the game's icon and a
# version resource, which Explorer shows in the file's properties.
set(PADDLE13_WINDOWS_ICON ${CMAKE_BINARY_DIR}/icons/paddle13.ico)

function(paddle13_windows_resource target description)
  set(PADDLE13_RESOURCE_NAME ${target})
  set(PADDLE13_RESOURCE_DESCRIPTION ${description})
  set(resource ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_resource.rc.in ${resource} @ONLY)
  set_source_files_properties(${resource} PROPERTIES OBJECT_DEPENDS ${PADDLE13_WINDOWS_ICON})
  target_sources(${target} PRIVATE ${resource})
  add_dependencies(${target} windows_icon)
endfunction()
