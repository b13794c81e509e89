# kestrel_add_floor(name [LINKS target...] [SOURCES file...])
# Makes the static library kestrel_<name> from the folder src/<name>. Includes are written from
# src/ ("core/codecs.h"), but a floor does not see all of src/: its include root holds its own
# folder alone, and the roots of the floors it links come with them. A source that includes
# from a floor above its own (or one beside it) then fails to compile, so the direction of the
# floors holds by construction. The root is a folder of the build tree holding a link named
# <name> to src/<name>; where the file system makes no links, the floor falls back to src/
# and the direction is not checked in that build.
function(kestrel_add_floor name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LINKS;SOURCES")
  set(target kestrel_${name})
  add_library(${target} STATIC ${arg_SOURCES})
  set(root ${PROJECT_BINARY_DIR}/floors/${name})
  file(MAKE_DIRECTORY ${root})
  # A link that points elsewhere (a build tree copied from another checkout, or one whose
  # checkout moved) would build against those sources: it is made again to point at these.
  if(IS_SYMLINK ${root}/${name})
    file(READ_SYMLINK ${root}/${name} pointsTo)
    if(NOT pointsTo STREQUAL "${PROJECT_SOURCE_DIR}/src/${name}")
      file(REMOVE ${root}/${name})
    endif()
  endif()
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${name} ${root}/${name} SYMBOLIC RESULT linked)
    if(NOT linked EQUAL 0)
      message(STATUS "No link for ${target} (${linked}): its includes are not checked")
      set(root ${PROJECT_SOURCE_DIR}/src)
    endif()
  endif()
  target_include_directories(${target} PUBLIC ${root})
  if(arg_LINKS)
    target_link_libraries(${target} PUBLIC ${arg_LINKS})
  endif()
endfunction()
