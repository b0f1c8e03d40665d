# Applies ZELT_SANITIZE to every target of the build.
if(ZELT_SANITIZE)
  add_compile_options(-fsanitize=${ZELT_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${ZELT_SANITIZE})
endif()
