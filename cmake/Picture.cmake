# The game finds its picture appended to its own executable file.

set(PADDLE13_APPEND_FILE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/AppendFile.cmake)

# Appends background.bmp to the file that links `target`. A new picture forces
# a relink, and every link writes the executable afresh, so the picture is
# appended exactly once to each linked file.
function(paddle13_carry_picture target)
  set(picture ${CMAKE_BINARY_DIR}/background.bmp)
  add_dependencies(${target} background_picture)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${picture})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DTARGET_FILE=$<TARGET_FILE:${target}> -DTAIL_FILE=${picture}
            -P ${PADDLE13_APPEND_FILE_SCRIPT}
    COMMENT "Appending background.bmp to ${target}"
    VERBATIM)
endfunction()
