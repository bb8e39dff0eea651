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
  calibrator/reply_retry.cpp
  calibrator/reply_wait.cpp
)
# The calibrator tasks: connection, measurement loop and control, settings,
# measuring channels, external module, relay check, verification.
list(APPEND ORVEL_CORE_SOURCES
  calibrator/calibrator_state.cpp
  calibrator/value_text.cpp
  calibrator/connection.cpp
  calibrator/measurement.cpp
  calibrator/settings_codec.cpp
  calibrator/settings.cpp
  calibrator/channel_convert.cpp
  calibrator/channel_module.cpp
  calibrator/external_module.cpp
  calibrator/relay_check.cpp
  calibrator/verification.cpp
)
