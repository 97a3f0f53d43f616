# The Debian package: `cpack -G DEB` in a build directory (scripts/package.sh does it all).
# It holds what `cmake --install` puts under /usr: the game, ayaboshi-sim, the desktop file,
# the metainfo and the icon.
set(CPACK_PACKAGE_NAME ayaboshi)
set(CPACK_PACKAGE_VENDOR "Ayaboshi developers")
set(CPACK_PACKAGE_CONTACT "Ayaboshi developers <ayaboshi@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "綾星カードゲーム, a single-player Japanese card game")
set(CPACK_PACKAGE_DESCRIPTION
    "Press START: three cards are dealt. Hold some, press Change once, and the others are\n\
redrawn; the hand pays points. Pots, the 楓ぼーなす roulette with its bonus plays and a\n\
final bonus complete the game. Also installs ayaboshi-sim, the game without a window.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # ayaboshi_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The window needs the Qt 6 Widgets and Svg runtime and its platform plugins, and a Japanese
# font: without one every caption is empty boxes.
set(ayaboshi_runtime_depends "qt6-qpa-plugins, fonts-ipafont-gothic | fonts-noto-cjk")
find_program(AYABOSHI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(AYABOSHI_DPKG_SHLIBDEPS)
  # The libraries, with their least versions, read from the binaries themselves.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ayaboshi_runtime_depends}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6widgets6, libqt6svg6, libqt6gui6, libqt6core6, ${ayaboshi_runtime_depends}")
endif()

include(CPack)
