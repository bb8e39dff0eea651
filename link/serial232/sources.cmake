# COM ports: the port operations over one internal interface, the termios
# ports behind it, and in-process devices attached in place of a port.
list(APPEND ORVEL_CORE_SOURCES
  serial232/serial232.cpp
  serial232/serial_ports.cpp
  serial232/serial_posix.cpp
  serial232/serial_seam.cpp
)
