# Packs the media folder into the media archive the program mounts:
#   cmake -DSOURCE=<media folder> -DSTAGING=<scratch folder> -DARCHIVE=<media.zip> -P packmedia.cmake
# Every entry lies under "media/" with a lower-case name (the archive's file
# system looks names up in lower case); entries are stored or deflated, with
# their sizes in the local headers. Two files whose names differ only in case
# stop the build.
cmake_minimum_required(VERSION 3.21)

foreach(var SOURCE STAGING ARCHIVE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "packmedia: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${STAGING}")
file(MAKE_DIRECTORY "${STAGING}/media")
file(GLOB_RECURSE files RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT files)
set(seen "")
foreach(relative IN LISTS files)
  string(TOLOWER "${relative}" lower)
  if(lower IN_LIST seen)
    message(FATAL_ERROR "packmedia: two files are named ${lower} in lower case")
  endif()
  list(APPEND seen "${lower}")
  get_filename_component(folder "${STAGING}/media/${lower}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${SOURCE}/${relative}" "${STAGING}/media/${lower}")
endforeach()

# -X: no extra attributes; -D: no folder entries. zip stores or deflates each file.
execute_process(
  COMMAND zip -q -X -r -D media.zip media
  WORKING_DIRECTORY "${STAGING}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "packmedia: zip failed (${result})")
endif()
file(RENAME "${STAGING}/media.zip" "${ARCHIVE}")
