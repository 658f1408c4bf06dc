# One static library per source folder. A folder's library is named after its path
# ("foundation/text" builds foundation_text) and links exactly the libraries of the folders its
# sources include, so the folders are declared lowest layer first and the link order shows the
# layers. A missing folder, a folder without sources, or one used before it is declared stops the
# configuration.
include_guard(GLOBAL)

function(quenlark_folder_library_name folder out)
  string(REPLACE "/" "_" name ${folder})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# quenlark_add_folder_library(<folder> [USES <folder>...] [LIBRARIES <target>...] [EXCLUDE <file>...]
#                             [HEADERS_ONLY])
#   USES: the folders whose headers the folder's sources include.
#   LIBRARIES: outside libraries the folder's sources call.
#   EXCLUDE: sources of the folder that are not part of its library (a program's main).
#   HEADERS_ONLY: other folders include only the folder's headers (its sources build a plug-in of
#   their own), so its library carries just the include root and what the headers need.
function(quenlark_add_folder_library folder)
  cmake_parse_arguments(ARG "HEADERS_ONLY" "" "USES;LIBRARIES;EXCLUDE" ${ARGN})
  if(NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${folder})
    message(FATAL_ERROR "The source folder ${folder} is missing")
  endif()
  quenlark_folder_library_name(${folder} target)
  if(ARG_HEADERS_ONLY)
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    foreach(excluded IN LISTS ARG_EXCLUDE)
      list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${folder}/${excluded})
    endforeach()
    if(NOT sources)
      message(FATAL_ERROR "The source folder ${folder} holds no source file")
    endif()
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
  foreach(used IN LISTS ARG_USES)
    quenlark_folder_library_name(${used} used_library)
    if(NOT TARGET ${used_library})
      message(FATAL_ERROR "${folder} uses ${used}, whose library is not declared before it")
    endif()
    target_link_libraries(${target} ${scope} ${used_library})
  endforeach()
  target_link_libraries(${target} ${scope} ${ARG_LIBRARIES})
endfunction()
