# Warnings for every target of the project; errors in CI.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports impossible overlaps inside std::string at -O2 (a known false positive).
  add_compile_options(-Wno-restrict)
endif()
if(OS2_WERROR)
  add_compile_options(-Werror)
endif()
