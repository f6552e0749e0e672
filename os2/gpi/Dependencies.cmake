# Fonts come from FreeType, found through fontconfig; PNG snapshots use libpng.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(PNG REQUIRED)
# Only fontconfig's headers: the library is loaded on the first lookup that
# the font cache cannot answer (fontconfig_library.h).
add_library(os2_fontconfig_headers INTERFACE)
target_include_directories(os2_fontconfig_headers INTERFACE ${Fontconfig_INCLUDE_DIRS})
set(OS2_GPI_LIBS Freetype::Freetype os2_fontconfig_headers PNG::PNG ${CMAKE_DL_LIBS})
