# Writes a program's manual page from its own --help text, so the two never
# drift apart. Run as
#   cmake -DPROGRAM=<file> -DNAME=<name> -DSUMMARY=<one line> -DVERSION=<v>
#         -DDESCRIPTION=<paragraph> -DOUTPUT=<page.1> -P ManPage.cmake
# The usage text goes in as the program prints it (preformatted).
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help gave nothing (${result})")
endif()

# roff: a backslash is \e, a dash an unbreakable minus (options are typed as
# printed), and a line may not begin with a control character.
function(roff_escape text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

roff_escape("${help}" help)
roff_escape("${SUMMARY}" summary)
roff_escape("${DESCRIPTION}" description)
string(TOUPPER "${NAME}" title)
file(WRITE ${OUTPUT}
".TH ${title} 1 \"\" \"orvel ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${summary}
.SH DESCRIPTION
${description}
.SH USAGE
.nf
${help}.fi
.SH SEE ALSO
.BR arm_brask (1),
.BR orvelctl (1),
.BR calsim (1)
")
