# The core (standard C++ only) is one static library, zelt_core, assembled from
# the core files of src/model, src/comm, src/state and src/scope. Headers are
# reached as "<folder>/<File>.h".
#
# zelt_core_sources([QT_SOURCES files...]) adds every .cpp of the calling
# folder except the listed Qt files.
function(zelt_core_sources)
  cmake_parse_arguments(ARG "" "" "QT_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(qt_file IN LISTS ARG_QT_SOURCES)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${qt_file})
  endforeach()
  target_sources(zelt_core PRIVATE ${sources})
endfunction()
