# Where an installed Orvo puts its files, and the Debian packages made of them.
# The modules install themselves through orvo_module() to
# ${CMAKE_INSTALL_LIBDIR}/orvo/modules; tests, benchmarks and fuzz targets have
# no install rules and stay out. Two packages: orvo (the program, its other
# modules, the menu entry) and orvo-browser (the web engine's module, most of
# an install's size).

install(TARGETS orvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(orvo_desktop_dir ${CMAKE_SOURCE_DIR}/assets/desktop)
install(FILES ${orvo_desktop_dir}/orvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${orvo_desktop_dir}/icons/orvo-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME orvo.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/shell/app_icon.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME orvo.svg)

# Debian's policy files: the copyright of each package and the changelog,
# compressed the reproducible way (no name or time in the gzip header).
set(orvo_package_dir ${CMAKE_SOURCE_DIR}/assets/package)
set(orvo_changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
execute_process(COMMAND gzip -9nc ${orvo_package_dir}/changelog OUTPUT_FILE ${orvo_changelog}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND gzip -9nc ${orvo_package_dir}/orvo.1 OUTPUT_FILE ${CMAKE_BINARY_DIR}/package/orvo.1.gz
  COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${orvo_package_dir}/changelog ${orvo_package_dir}/orvo.1)
install(FILES ${CMAKE_BINARY_DIR}/package/orvo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
foreach(package orvo orvo-browser)
  if(package STREQUAL "orvo")
    set(component orvo)
  else()
    set(component browser)
  endif()
  install(FILES ${orvo_package_dir}/copyright ${orvo_changelog}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# The Debian packages. The program finds its modules relative to its own
# folder, so the packages may be made from any build: scripts/package.sh makes
# a clean /usr build, and the package check of the tests packs the test build
# (configured for /usr/local) as /usr.
set(ORVO_PACKAGE_MAINTAINER "Orvo developers <orvo-dev@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ORVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Without it the package files get the build's umask (group-writable files).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# One package for each component.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_COMPONENTS_ALL orvo browser)
set(CPACK_DEBIAN_ORVO_PACKAGE_NAME orvo)
set(CPACK_DEBIAN_BROWSER_PACKAGE_NAME orvo-browser)
set(CPACK_DEBIAN_ORVO_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_BROWSER_PACKAGE_SECTION web)

set(CPACK_DEBIAN_ORVO_DESCRIPTION
  "desktop toolbox sidebar with a dozen Chinese-language tools
Orvo is a narrow sidebar docked at the left screen edge that hides into the
system tray and opens small tools: a program launcher, a network disk kept
inside an ordinary mailbox, a batch mail sender, a multi-engine web search, a
weather viewer, a rich-text diary with ZIP backups, a month calendar with
Chinese lunar dates, alarms and memos, a process manager, a CD tray control, a
settings backup tool and an Access database browser.
.
Its texts are Chinese and its files and mails are GBK encoded. Each user's
data lives in ~/.local/share/Orvo. The web search shows its pages in the
user's browser unless orvo-browser is installed.")
set(CPACK_DEBIAN_BROWSER_DESCRIPTION
  "embedded web browser for Orvo's web search
The web engine that shows search results inside Orvo's web search window.
Without this package the window opens them in the user's browser.")

# Libraries that the program and its modules link are found by
# dpkg-shlibdeps, which scans every binary of the package. Without it they are
# named here, with what a module loads.
find_program(ORVO_DPKG_SHLIBDEPS dpkg-shlibdeps)
# Every word of the program is Chinese: without a CJK font it shows empty
# boxes, so one is a dependency. The pictures are drawn by Qt's SVG image
# plugin and SQLite files read by Qt's SQLite driver plugin, which nothing
# links; xdg-utils opens files and web pages in the user's programs.
set(orvo_depends "fonts-wqy-microhei | fonts-noto-cjk | fonts-wqy-zenhei | fonts-arphic-uming, xdg-utils, libqt6svg6, libqt6sql6-sqlite")
if(ORVO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_ORVO_PACKAGE_DEPENDS "${orvo_depends}")
  set(CPACK_DEBIAN_BROWSER_PACKAGE_DEPENDS "orvo (= ${PROJECT_VERSION})")
else()
  set(CPACK_DEBIAN_ORVO_PACKAGE_DEPENDS "${orvo_depends}, libqt6widgets6, libqt6gui6, libqt6network6, libqt6core6, \
libminizip1, zlib1g, libsdl2-mixer-2.0-0, libmdb3, libqt6sql6, libsodium23")
  set(CPACK_DEBIAN_BROWSER_PACKAGE_DEPENDS "orvo (= ${PROJECT_VERSION}), libqt6webenginewidgets6")
endif()
# The embedded browser, the fallback icon theme for file icons and a General
# MIDI sound font for the default reminder melody; the settings backup's
# export program and the disc mounter.
set(CPACK_DEBIAN_ORVO_PACKAGE_RECOMMENDS
  "orvo-browser, adwaita-icon-theme, timgm6mb-soundfont | fluid-soundfont-gm, dconf-cli, udisks2")

include(CPack)

# The packages as a new user would get them, made from this very build:
# lintian, the menu entry and the dependencies (scripts/check-package.sh).
if(ORVO_TESTS)
  add_test(NAME package_check COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_check PROPERTIES LABELS package TIMEOUT 600)
endif()
