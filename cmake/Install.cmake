# `cmake --install`: the three programs in bin/, the documentation under
# share/doc/, and a man page for each of the vendor's tools.
include(GNUInstallDirs)

foreach(program lzss mkmedia)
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

foreach(page lzss.1 mkmedia.1)
  configure_file(man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
