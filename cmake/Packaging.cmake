# The Debian package: sldplay and sldtool in /usr/bin, their man pages
# (gzipped at build time), the README with its pictures, the copyright file
# and the changelog in /usr/share/doc/sldplay, and the desktop integration
# from packaging/: the desktop entry, the MIME type of bare presentations and
# the icon (the SVG, and PNGs rendered from it at build time).
# ./package.sh builds it; tests/package checks it, lintian included.
#
# The caches of desktop entries, MIME types and icons are brought up to date
# by the file triggers of desktop-file-utils, shared-mime-info and the icon
# theme's cache, so the package carries no maintainer scripts.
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

  set(pkg ${PROJECT_SOURCE_DIR}/packaging)
  # The changelog names the version the package is built as; a new version
  # without its entry would make lintian and apt show the wrong history.
  file(STRINGS ${pkg}/changelog top LIMIT_COUNT 1)
  if(NOT top MATCHES "^sldplay \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with '${top}', not with version ${PROJECT_VERSION}")
  endif()
  set(changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND ${SLD_GZIP} -9 -n -c ${pkg}/changelog > ${changelog}
    DEPENDS ${pkg}/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)

  find_program(SLD_RSVG_CONVERT rsvg-convert REQUIRED)
  set(icon_sizes 16 32 48 64 128 256)
  set(icons)
  foreach(size IN LISTS icon_sizes)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/sldplay.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${SLD_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${pkg}/sldplay.svg
      DEPENDS ${pkg}/sldplay.svg
      COMMENT "Rendering the ${size} x ${size} icon"
      VERBATIM)
    list(APPEND icons ${png})
  endforeach()
  add_custom_target(package_files ALL DEPENDS ${changelog} ${icons})

  # As built files, so that install() rewrites nothing in them.
  install(PROGRAMS $<TARGET_FILE:sldplay> $<TARGET_FILE:sldtool> DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The README's pictures where its links look for them.
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${pkg}/copyright ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
  install(FILES ${pkg}/sldplay.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${pkg}/sldplay.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES ${pkg}/sldplay.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size IN LISTS icon_sizes)
    install(FILES ${CMAKE_BINARY_DIR}/icons/${size}x${size}/sldplay.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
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
# Whoever publishes the package names themselves here (-DSLD_PACKAGE_MAINTAINER=...).
set(SLD_PACKAGE_MAINTAINER "sldplay developers <dev@sldplay.invalid>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${SLD_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SLD_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-running full-screen slide-show player and its presentation tool")
# Lines of at most 80 characters; CPack starts each with the space the
# control file wants (two would mark a line to be shown verbatim).
set(CPACK_PACKAGE_DESCRIPTION
  "sldplay is a full-screen slide-show player whose presentation travels\ninside its own executable; it also plays a bare presentation or an old\nWindows presentation given by name. sldtool packs, checks, renders and\nre-bundles such presentations, makes PDF handouts and contact sheets, and\nbrings old Windows presentations to this player.")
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
