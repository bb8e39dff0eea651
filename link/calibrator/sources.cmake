list(APPEND ORVEL_CORE_SOURCES
  calibrator/statistics.cpp
)
