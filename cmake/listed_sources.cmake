# Source files are listed by hand, so that the folder a file sits in never
# decides how it is built. This check catches a .cpp that was added to the
# tree but to no list: it would otherwise be silently left out of the build.
#   velmora_check_listed(FOLDER LISTED file...)
function(velmora_check_listed folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LISTED")
  file(GLOB_RECURSE present RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  set(listed)
  foreach(file IN LISTS arg_LISTED)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    file(RELATIVE_PATH file ${PROJECT_SOURCE_DIR} ${file})
    list(APPEND listed ${file})
  endforeach()
  list(REMOVE_ITEM present ${listed})
  if(present)
    list(JOIN present "\n  " missing)
    message(FATAL_ERROR "These sources are in no source list (cmake/sources.cmake for the "
                        "program, tests/CMakeLists.txt for the tests):\n  ${missing}")
  endif()
endfunction()
