# `cmake --install`: the programs in bin/ (the installer, the vendor's tools and
# the desktop viewer, the installed command), the documentation under share/doc/,
# and a man page for each tool, the viewer and the command.
include(GNUInstallDirs)

foreach(program lzss mkmedia desktop installed)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
if(TARGET install_program)
  # Built as bin/install (see install/CMakeLists.txt).
  install(PROGRAMS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/install DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/architecture.md docs/script.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES media/demo/answers.script DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

foreach(page lzss.1 mkmedia.1 desktop.1 installed.1)
  configure_file(man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
