# The hardening Debian builds its packages with, in optimised builds without
# sanitizers (fortified functions need optimisation and get in the sanitizers'
# way): checked buffer functions, stack protection, read-only relocations
# bound at start-up.
option(ZELT_HARDENING "Build optimised code with fortified functions, stack protector, relro and now" ON)
# (ELF only: the Windows build links statically without them.)
if(ZELT_HARDENING AND NOT ZELT_SANITIZE AND NOT ZELT_FUZZ AND NOT WIN32)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2> -fstack-protector-strong)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
