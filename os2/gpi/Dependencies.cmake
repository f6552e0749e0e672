# Fonts come from FreeType, found through fontconfig; PNG snapshots use libpng.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(PNG REQUIRED)
set(OS2_GPI_LIBS Freetype::Freetype Fontconfig::Fontconfig PNG::PNG)
