# The installed layout (cmake/InstallLayout.cmake) and the Debian packages
# made from it by `cmake --build --preset default --target package`:
#   orvel      the programs, the link library, the office helper, the
#              stand-in ambient meter, catalogs, model codes, templates
#   orvel-dev  the library's public headers
# Every install rule names its component; anything else stays out.

set(ORVEL_PACKAGE_DIR ${CMAKE_SOURCE_DIR}/packaging)

# ---- orvel -------------------------------------------------------------------
install(TARGETS orvelctl calsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(TARGETS orvel EksisExchangeSim
  LIBRARY DESTINATION ${ORVEL_INSTALL_LIBRARIES_DIR} COMPONENT runtime)
if(ORVEL_BUILD_WORKSTATION)
  install(TARGETS arm_brask RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  install(FILES
    ${CMAKE_SOURCE_DIR}/workstation/data/Models_Brask.xml
    ${CMAKE_SOURCE_DIR}/workstation/data/Models_Orvel.xml
    ${CMAKE_SOURCE_DIR}/workstation/data/Errors.xml
    ${CMAKE_SOURCE_DIR}/workstation/data/ModelCodes.ini
    DESTINATION ${ORVEL_INSTALL_DATA_DIR} COMPONENT runtime)
endif()
# The office helper is started by the programs, not by people: it lives
# with the library.
if(TARGET arm_calc)
  install(TARGETS arm_calc RUNTIME DESTINATION ${ORVEL_INSTALL_LIBRARIES_DIR} COMPONENT runtime)
  # Its run path to the office's own folder is how a UNO client finds the
  # office's libraries; lintian is told so.
  install(FILES ${ORVEL_PACKAGE_DIR}/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME orvel COMPONENT runtime)
  install(FILES "${CMAKE_BINARY_DIR}/bin/template_xml/Протокол поверки.xls"
    DESTINATION ${ORVEL_INSTALL_DATA_DIR}/template_xml COMPONENT runtime)
endif()

# ---- orvel-dev ---------------------------------------------------------------
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/orvel DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT dev FILES_MATCHING PATTERN "*.h")

# ---- what Debian asks of every package: copyright and changelog --------------
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND gzip -9n -c ${ORVEL_PACKAGE_DIR}/changelog > ${changelog_gz}
  DEPENDS ${ORVEL_PACKAGE_DIR}/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})
foreach(package runtime:orvel dev:orvel-dev)
  string(REPLACE ":" ";" package ${package})
  list(GET package 0 component)
  list(GET package 1 name)
  install(FILES ${ORVEL_PACKAGE_DIR}/copyright ${changelog_gz}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${name} COMPONENT ${component})
endforeach()

# ---- the packages --------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvel workstation team")
set(CPACK_PACKAGE_CONTACT "Orvel workstation team <orvel@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvel.example.org/")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME orvel)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "operator's workstation for pressure calibrators
The workstation (arm_brask) reads and regulates the pressure of a Brask or
Orvel calibrator on a serial port, configures and trims the HART
transmitters wired to it, verifies them at a list of pressure points and
writes the protocol into a spreadsheet template. The package also holds
the link library, the command-line host orvelctl and the calibrator
simulator calsim for training without hardware.")
# The libraries the programs link are worked out by dpkg-shlibdeps; the Qt
# SQL drivers are plug-ins (loaded by name) and the office is a program the
# helper starts, so those are named here. Without an office everything but
# the protocol works.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS
  "libreoffice-calc | libreoffice-calc-nogui, qt6-translations-l10n")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME orvel-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "orvel (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "operator's workstation for pressure calibrators - library headers
The public contract of the link library liborvel.so: its entry point
SetTask with the task codes, message kinds and notices, the shared record
TDev, the serial device seam and the ports folder rule.")


# ---- the desktop: menu entries, icon, manual pages, the dialout note ---------
if(ORVEL_BUILD_WORKSTATION)
  install(FILES ${ORVEL_PACKAGE_DIR}/orvel-arm-brask.desktop
    ${ORVEL_PACKAGE_DIR}/orvel-arm-brask-training.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT runtime)
  install(FILES ${ORVEL_PACKAGE_DIR}/orvel.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT runtime)
endif()
# The manual pages are the programs' own --help texts (cmake/ManPage.cmake).
set(man_pages)
foreach(entry
    "orvelctl|command-line host of the calibrator link library|Runs the link library from the command line, on a calibrator at a COM port or on the built-in simulator, for scripting and lab automation. Results go to standard output as text or CSV, progress to standard error."
    "calsim|pressure calibrator simulator on pseudo-terminals|Plays a whole calibrator bench (calibrator, measuring-channel module, HART transmitters, external reference module) on pseudo-terminals published as COM ports in the ports directory, for training and tests without hardware."
    "arm_brask|operator's workstation for pressure calibrators|The Qt workstation: reads and regulates pressure, configures and trims HART transmitters, verifies them and writes the protocol. An operator outside the group dialout cannot open the serial ports, and the status line says so.")
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 program)
  list(GET fields 1 summary)
  list(GET fields 2 description)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(page ${CMAKE_BINARY_DIR}/packaging/${program}.1)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
      "-DSUMMARY=${summary}" "-DDESCRIPTION=${description}" -DVERSION=${PROJECT_VERSION}
      -DOUTPUT=${page} -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMAND gzip -9nf ${page}
    DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Manual page ${program}(1) from its --help"
    VERBATIM)
  list(APPEND man_pages ${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)

# The package says how to give an operator the serial ports; it changes no
# groups itself.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${ORVEL_PACKAGE_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
