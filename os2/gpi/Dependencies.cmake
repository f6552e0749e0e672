# Fonts come from FreeType, found through fontconfig; PNG snapshots use libpng.
find_package(Freetype REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
find_package(PNG REQUIRED)
set(OS2_GPI_LIBS Freetype::Freetype PkgConfig::FONTCONFIG PNG::PNG)
