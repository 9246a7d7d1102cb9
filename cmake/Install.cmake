# Where an installed Orvo puts its files, and the Debian package made of them.
# The modules install themselves through orvo_module() to
# ${CMAKE_INSTALL_LIBDIR}/orvo/modules; tests, benchmarks and fuzz targets have
# no install rules and stay out.

install(TARGETS orvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(orvo_desktop_dir ${CMAKE_SOURCE_DIR}/assets/desktop)
install(FILES ${orvo_desktop_dir}/orvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${orvo_desktop_dir}/icons/orvo-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orvo.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/shell/app_icon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME orvo.svg)

# The Debian package. Paths compiled into the program (the install bin
# directory, the module directory) come from CMAKE_INSTALL_PREFIX, so the
# package installs under that same prefix; scripts/package.sh configures /usr.
set(ORVO_PACKAGE_MAINTAINER "Orvo developers <orvo-dev@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sidebar desktop toolbox with launcher, diary and calendar")
set(CPACK_PACKAGE_DESCRIPTION
  "Orvo is a narrow sidebar docked at the left screen edge that hides into the
system tray and opens small tools: a program launcher, a rich-text diary with
ZIP backups, and a month calendar with Chinese lunar dates, alarms and memos.
Its texts are Chinese and its files are GBK encoded. Each user's data lives in
~/.local/share/Orvo.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Libraries that the program and its modules link are found by
# dpkg-shlibdeps, which scans every binary of the package. Without it they are
# named here, with what a module loads.
find_program(ORVO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORVO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The pictures are drawn by Qt's SVG image plugin and SQLite files read by
  # Qt's SQLite driver plugin, which nothing links.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libqt6sql6-sqlite")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6, libqt6gui6, libqt6svg6, libqt6network6, libqt6core6, \
libminizip1, zlib1g, libsdl2-mixer-2.0-0, libmdb3, libqt6sql6, libqt6sql6-sqlite")
endif()
# The Chinese font of the pictures, the fallback icon theme for file icons and
# a General MIDI sound font for the default reminder melody; the settings
# backup's export program and the disc mounter.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "fonts-wqy-microhei, adwaita-icon-theme, timgm6mb-soundfont | fluid-soundfont-gm, dconf-cli, udisks2")

include(CPack)
