# cmake -DCPACK=<cpack> -DBIN=<build dir> -P BuildPackage.cmake
# Builds the Debian package afresh, so that the test looks at exactly one.
file(GLOB old ${BIN}/packages/*.deb)
if(old)
  file(REMOVE ${old})
endif()
execute_process(COMMAND ${CPACK} -G DEB --config ${BIN}/CPackConfig.cmake
                WORKING_DIRECTORY ${BIN} RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "cpack failed (${rc})")
endif()
