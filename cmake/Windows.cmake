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

# The zip for Windows players: the three programs (stripped, the picture
# behind the two that carry it), SDL2.dll, the licences and a README.txt,
# in one folder named for the version.
function(paddle13_windows_zip)
  find_program(PADDLE13_ZIP zip REQUIRED)
  set(folder paddle13-${PROJECT_VERSION}-windows)
  set(stage ${CMAKE_BINARY_DIR}/windows-zip)
  set(zip ${CMAKE_BINARY_DIR}/${folder}.zip)
  set(licences ${PADDLE13_WINDOWS_PREFIX}/share/licences)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${zip}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${folder}/licences
    COMMAND ${CMAKE_COMMAND} -E copy ${PADDLE13_STRIPPED_PROGRAMS} ${stage}/${folder}
    COMMAND ${PADDLE13_STRIP} --strip-unneeded -o ${stage}/${folder}/SDL2.dll $<TARGET_FILE:SDL2::SDL2>
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage}/${folder}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/NOTICE ${stage}/${folder}/NOTICE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/dist/windows/README.txt ${stage}/${folder}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${licences} ${stage}/${folder}/licences
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${PADDLE13_ZIP} -q -9 -X -r ${zip} ${folder}
    DEPENDS stripped_programs ${PADDLE13_STRIPPED_PROGRAMS} ${PROJECT_SOURCE_DIR}/dist/windows/README.txt
            ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICE
    COMMENT "Packing ${folder}.zip"
    VERBATIM)
  add_custom_target(paddle13-windows-zip DEPENDS ${zip})
endfunction()
