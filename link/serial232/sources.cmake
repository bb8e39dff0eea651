# COM ports: the port operations over one internal interface, the termios
# ports behind it, and in-process devices attached in place of a port.
list(APPEND ORVEL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/serial232.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serial_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/serial_seam.cpp
)
