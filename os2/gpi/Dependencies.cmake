# Fonts come from FreeType, found through fontconfig; PNG snapshots use libpng.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(PNG REQUIRED)
# Only fontconfig's headers: the library is loaded on the first lookup that
# the font cache cannot answer (fontconfig_library.h).
add_library(os2_fontconfig_headers INTERFACE)
target_include_directories(os2_fontconfig_headers INTERFACE ${Fontconfig_INCLUDE_DIRS})
# FreeType and libpng are linked in where their static archives are there:
# loading and binding them and what they bring (zlib, brotli) took a good
# part of a millisecond of every start.
set(OS2_IMAGING_ARCHIVES freetype png16 z brotlidec brotlicommon)
set(OS2_IMAGING_STATIC ON)
foreach(name IN LISTS OS2_IMAGING_ARCHIVES)
  find_library(OS2_ARCHIVE_${name} NAMES lib${name}.a)
  if(NOT OS2_ARCHIVE_${name})
    set(OS2_IMAGING_STATIC OFF)
  endif()
endforeach()
add_library(os2_imaging INTERFACE)
if(OS2_IMAGING_STATIC)
  target_include_directories(os2_imaging INTERFACE ${FREETYPE_INCLUDE_DIRS} ${PNG_INCLUDE_DIRS})
  foreach(name IN LISTS OS2_IMAGING_ARCHIVES)
    target_link_libraries(os2_imaging INTERFACE ${OS2_ARCHIVE_${name}})
  endforeach()
  target_link_libraries(os2_imaging INTERFACE m)
else()
  message(STATUS "FreeType or libpng have no static archives here: linked as shared libraries")
  target_link_libraries(os2_imaging INTERFACE Freetype::Freetype PNG::PNG)
endif()
set(OS2_GPI_LIBS os2_imaging os2_fontconfig_headers ${CMAKE_DL_LIBS})
