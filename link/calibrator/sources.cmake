# The calibrator tasks' sources. The command protocol: checksum, encodings,
# reply parser and field accessors (pure), and the senders and polls on the
# active port.
list(APPEND ORVEL_CORE_SOURCES
  calibrator/statistics.cpp
  calibrator/protocol_crc.cpp
  calibrator/protocol_codec.cpp
  calibrator/protocol_errors.cpp
  calibrator/protocol_parser.cpp
  calibrator/protocol_fields.cpp
  calibrator/protocol.cpp
  calibrator/protocol_library.cpp
)
