# cmake -DTARGET_FILE=<file> -DTAIL_FILE=<file> -P AppendFile.cmake
# Appends TAIL_FILE's bytes to TARGET_FILE, keeping it executable. A file that
# already ends with those bytes is left alone, so running it twice is harmless.

foreach(var TARGET_FILE TAIL_FILE)
  if(NOT DEFINED ${var} OR NOT EXISTS "${${var}}")
    message(FATAL_ERROR "AppendFile: ${var} is missing or names no file")
  endif()
endforeach()

file(SIZE "${TARGET_FILE}" target_size)
file(SIZE "${TAIL_FILE}" tail_size)
if(target_size GREATER_EQUAL tail_size)
  math(EXPR tail_offset "${target_size} - ${tail_size}")
  file(READ "${TARGET_FILE}" present OFFSET ${tail_offset} HEX)
  file(READ "${TAIL_FILE}" wanted HEX)
  if(present STREQUAL wanted)
    return()
  endif()
endif()

# CMake's own file commands write text, not bytes; its `-E cat` copies bytes
# exactly, and execute_process sends them straight into the new file.
set(joined "${TARGET_FILE}.with-tail")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E cat "${TARGET_FILE}" "${TAIL_FILE}"
  OUTPUT_FILE "${joined}"
  RESULT_VARIABLE status)
file(SIZE "${joined}" joined_size)
math(EXPR expected "${target_size} + ${tail_size}")
if(NOT status EQUAL 0 OR NOT joined_size EQUAL expected)
  file(REMOVE "${joined}")
  message(FATAL_ERROR "AppendFile: could not append ${TAIL_FILE} to ${TARGET_FILE}")
endif()
file(CHMOD "${joined}" FILE_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(RENAME "${joined}" "${TARGET_FILE}")
