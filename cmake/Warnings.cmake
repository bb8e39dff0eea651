# Warnings on for our own targets; call orvel_warnings(<target>).
function(orvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
    -Wconversion -Wno-sign-conversion -Wformat=2 -Wundef
    $<$<CXX_COMPILER_ID:GNU>:-Wcast-align=strict>)
endfunction()
