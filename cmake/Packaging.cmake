# The Debian package: sldplay and sldtool in /usr/bin, their man pages
# (gzipped at build time) and the README in /usr/share/doc/sldplay.
# ./package.sh builds it; tests/package checks it.
#
# The binaries are stripped with eu-strip, which leaves the program headers
# where they are: GNU strip would lay the file out anew and put the program
# header table back over file offset 252, undoing sldplay's stamp (see
# cmake/Stamp.cmake). CPack's own stripping stays off for the same reason.
# The install step checks the installed player's word at 252 is still free.
include(GNUInstallDirs)

if(TARGET sldplay AND TARGET sldtool)
  find_program(SLD_GZIP gzip REQUIRED)
  find_program(SLD_EU_STRIP eu-strip)

  set(man_out ${CMAKE_BINARY_DIR}/man)
  set(man_pages)
  foreach(page sldplay.1 sldtool.1)
    set(src ${PROJECT_SOURCE_DIR}/docs/man/${page})
    add_custom_command(OUTPUT ${man_out}/${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${man_out}
      COMMAND ${SLD_GZIP} -9 -n -c ${src} > ${man_out}/${page}.gz
      DEPENDS ${src}
      COMMENT "Compressing the man page ${page}"
      VERBATIM)
    list(APPEND man_pages ${man_out}/${page}.gz)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_pages})

  # As built files, so that install() rewrites nothing in them.
  install(PROGRAMS $<TARGET_FILE:sldplay> $<TARGET_FILE:sldtool> DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    if(EXISTS \"${SLD_EU_STRIP}\")
      foreach(program sldplay sldtool)
        execute_process(COMMAND \"${SLD_EU_STRIP}\" --remove-comment \"\${bin}/\${program}\"
                        RESULT_VARIABLE rc)
        if(rc)
          message(FATAL_ERROR \"eu-strip failed on \${program}\")
        endif()
      endforeach()
    else()
      message(STATUS \"eu-strip (elfutils) not found: sldplay and sldtool installed unstripped\")
    endif()
    file(READ \"\${bin}/sldplay\" word OFFSET 252 LIMIT 4 HEX)
    if(NOT word STREQUAL \"00000000\")
      message(FATAL_ERROR \"installed sldplay has bytes 252-255 in use (\${word}): its stamp was undone\")
    endif()
  ")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sldplay)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "sldplay maintainers <sldplay@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-running full-screen slide-show player and its presentation tool")
set(CPACK_PACKAGE_DESCRIPTION
  "sldplay is a full-screen slide-show player whose presentation travels inside its own\n executable. sldtool packs, checks, renders and re-bundles such presentations, makes\n PDF handouts and contact sheets, and brings old Windows presentations to this player.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link, found by dpkg-shlibdeps (Qt's platform
# and multimedia plugins come with libqt6gui6 and libqt6multimedia6); the
# fonts that stand in for the presentations' Windows fonts are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
# Only our own paths: the standard directories belong to base-files.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
