# The calibrator command protocol: checksum, encodings, reply parser and
# field accessors (pure), and the senders and polls on the active port.
list(APPEND ORVEL_CORE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/protocol_crc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol_errors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol_parser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol_fields.cpp
  ${CMAKE_CURRENT_LIST_DIR}/protocol.cpp
)
