if(BRELM_SANITIZE)
  # Without the vptr check: our binaries export instrumented copies of libstdc++'s inline
  # shared_ptr release functions, the dynamic linker binds WebKit's JavaScriptCore to them, and the
  # check then reports WebKit's objects, whose type information it cannot see, as the wrong type.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
endif()

if(BRELM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BRELM_FUZZ needs clang (the fuzz preset selects clang++-16)")
  endif()
  # libstdc++ 12 hides <expected> unless __cpp_concepts >= 202002L; clang 16 implements what
  # <expected> needs but still advertises 201907L. Drop this once Debian's clang advertises it.
  add_compile_options(-Wno-builtin-macro-redefined -U__cpp_concepts -D__cpp_concepts=202002L)
endif()
