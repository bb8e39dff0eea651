list(APPEND ORVEL_CORE_SOURCES
  hart/hart_block.cpp
)
