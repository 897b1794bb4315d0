# Compiles help.chm: the pages and the project file of PAGES with the
# captures of IMAGES as images/, gathered in STAGE, compiled there by
# CHMCMD and copied to OUTPUT. chmcmd leaves out a picture or page it cannot
# find with no more than a warning, so any warning fails the build here.
#
#   cmake -DCHMCMD=... -DPAGES=... -DIMAGES=... -DSTAGE=... -DOUTPUT=... -P CompileHelp.cmake
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/images)
file(GLOB pages ${PAGES}/*.html ${PAGES}/*.css ${PAGES}/*.hhc ${PAGES}/*.hhk ${PAGES}/*.hhp)
file(GLOB images ${IMAGES}/*.png)
file(COPY ${pages} DESTINATION ${STAGE})
file(COPY ${images} DESTINATION ${STAGE}/images)
file(GLOB projects ${STAGE}/*.hhp)
list(LENGTH projects count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "help: expected one project file (.hhp) in ${PAGES}, found ${count}")
endif()

execute_process(COMMAND ${CHMCMD} ${projects}
                WORKING_DIRECTORY ${STAGE}
                RESULT_VARIABLE result
                OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT result EQUAL 0 OR out MATCHES "(Warning|Error)")
  message(FATAL_ERROR "chmcmd did not compile the help cleanly:\n${out}")
endif()
file(STRINGS ${projects} compiled REGEX "^Compiled file=")
string(REGEX REPLACE "^Compiled file=" "" compiled "${compiled}")
file(COPY_FILE ${STAGE}/${compiled} ${OUTPUT})
