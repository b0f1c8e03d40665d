# zelt_version: an interface library whose include folder holds the generated
# ZeltVersion.h (ZELT_VERSION, taken from project(... VERSION)). The programs
# link it to answer --version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/ZeltVersion.h.in ${PROJECT_BINARY_DIR}/generated/ZeltVersion.h @ONLY)
add_library(zelt_version INTERFACE)
target_include_directories(zelt_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
