# The Debian package: `cpack -G DEB` in a build directory (scripts/package.sh does it all).
# It holds what `cmake --install` puts under /usr: the game and ayaboshi-sim (in games/ when
# configured with -DAYABOSHI_INSTALL_BINDIR=games, as package.sh does), their manual pages,
# the desktop file, the metainfo, the icon, the copyright file and the changelog.
set(CPACK_PACKAGE_NAME ayaboshi)
set(CPACK_PACKAGE_VENDOR "The 綾星カードゲーム developers")

# The Maintainer field, "Name <address>": -DAYABOSHI_PACKAGE_MAINTAINER=..., else the git
# identity of the source tree. With neither, cpack stops and asks for one.
set(AYABOSHI_PACKAGE_MAINTAINER "" CACHE STRING "The package's Maintainer field: Name <address>")
set(ayaboshi_maintainer "${AYABOSHI_PACKAGE_MAINTAINER}")
if(NOT ayaboshi_maintainer)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} config user.name WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${GIT_EXECUTABLE} config user.email WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_name AND git_email)
      set(ayaboshi_maintainer "${git_name} <${git_email}>")
    endif()
  endif()
endif()
if(ayaboshi_maintainer AND NOT ayaboshi_maintainer MATCHES "^[^<>@]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "AYABOSHI_PACKAGE_MAINTAINER must read \"Name <address>\", not \"${ayaboshi_maintainer}\"")
endif()
set(CPACK_PACKAGE_CONTACT "${ayaboshi_maintainer}")

# The long description: paragraphs of lines lintian accepts (at most 80 characters).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "綾星カードゲーム, a single-player Japanese card game")
set(CPACK_PACKAGE_DESCRIPTION "\
Press START: three cards are dealt. Hold some, press Change once, and the
others are redrawn; the hand pays points. Pots, the 楓ぼーなす roulette with
its bonus plays and a final bonus complete the game.

Also installs ayaboshi-sim, the game without a window: it replays scripts of
clicks, checks a results file, prints the exact odds of every hand and plays
whole games for statistics.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Install under DESTDIR with the real prefix, so that paths written at install time (the
# launcher's Exec) are the installed ones, not the staging folder's.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # ayaboshi_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The window needs the Qt 6 Widgets, Svg and Concurrent runtime and its platform plugins, Qt's Japanese
# translations for the boxes' buttons, the SQLite driver for the history, and a Japanese font:
# without one every caption is empty boxes.
set(ayaboshi_runtime_depends
    "qt6-qpa-plugins, qt6-translations-l10n, libqt6sql6-sqlite, fonts-ipafont-gothic | fonts-noto-cjk")
find_program(AYABOSHI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(AYABOSHI_DPKG_SHLIBDEPS)
  # The libraries, with their least versions, read from the binaries themselves.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ayaboshi_runtime_depends}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6, libqt6svg6, libqt6sql6, libqt6concurrent6, libqt6gui6, libqt6core6, ${ayaboshi_runtime_depends}")
endif()

# Tags lintian raises that do not apply here, each with its reason.
install(FILES ${PROJECT_SOURCE_DIR}/dist/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ayaboshi)

include(CPack)
