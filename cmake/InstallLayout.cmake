# Where the installed package puts things (Debian's layout): programs in
# bin, the link library, the office helper and the plug-ins in a private
# folder of the multiarch library folder, the data in share/orvel. The
# programs find the last two from their own folder (host/shipped_folders.h),
# so these relative paths are compiled in, not the prefix.
include(GNUInstallDirs)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(ORVEL_INSTALL_LIBRARIES_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/orvel)
else()
  set(ORVEL_INSTALL_LIBRARIES_DIR lib/orvel)
endif()
set(ORVEL_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/orvel)
file(RELATIVE_PATH ORVEL_PROGRAMS_TO_LIBRARIES
  /root/${CMAKE_INSTALL_BINDIR} /root/${ORVEL_INSTALL_LIBRARIES_DIR})
file(RELATIVE_PATH ORVEL_PROGRAMS_TO_DATA
  /root/${CMAKE_INSTALL_BINDIR} /root/${ORVEL_INSTALL_DATA_DIR})
