# Warnings on for our own targets; call orvel_warnings(<target>).
# ORVEL_WERROR makes them errors: the CI command (tools/test.sh) switches it
# on for every build it makes, while a developer's own build may keep them as
# warnings. Presets leave it off; `-DORVEL_WERROR=ON` on a configure sets it.
option(ORVEL_WERROR "Treat compiler warnings of the project's own targets as errors" OFF)

function(orvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wconversion -Wno-sign-conversion -Wformat=2 -Wundef
    $<$<CXX_COMPILER_ID:GNU>:-Wcast-align=strict>
    $<$<BOOL:${ORVEL_WERROR}>:-Werror>)
endfunction()
