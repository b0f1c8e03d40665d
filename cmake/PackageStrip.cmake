# Run by CPack on the files it is about to pack, after its own strip: removes
# the .comment section (compiler identification strings) from the programs,
# as Debian's own packages do.
file(GLOB programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND ${CPACK_ZELT_OBJCOPY} --remove-section=.comment ${program} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "objcopy failed on ${program}")
  endif()
endforeach()
