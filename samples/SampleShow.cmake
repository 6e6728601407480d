# sample-show: the player with the sample presentation appended, so that
# ./run.sh can start the show directly (build/bin/sample-show).
if(TARGET sldplay AND TARGET sldtool)
  set(sample_show ${CMAKE_BINARY_DIR}/bin/sample-show)
  add_custom_command(OUTPUT ${sample_show}
    COMMAND $<TARGET_FILE:sldtool> pack ${sample_src}/manifest.json
            --player $<TARGET_FILE:sldplay> -o ${sample_show}
    DEPENDS sldtool sldplay ${sample_files}
    COMMENT "Packing the sample presentation into sample-show"
    VERBATIM)
  add_custom_target(sample_show ALL DEPENDS ${sample_show})
endif()
