# Warnings for the project's own targets.
function(zelt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
  if(ZELT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
