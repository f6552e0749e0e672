# Warnings for every target of the project; errors in CI.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers)
if(OS2_WERROR)
  add_compile_options(-Werror)
endif()
