# Two clips for the sample, made at build time by ffmpeg from its own test
# sources: one that waits for Next (MS Video 1) and one that plays by itself
# (MJPEG), both with PCM sound. They live in the build tree, so the sample is
# packed from a build-tree copy of its folder whose manifest gains the two
# clip slides at its end. Without ffmpeg the sample stays as committed.
find_program(SLD_FFMPEG ffmpeg)
if(SLD_FFMPEG)
  set(sample_copy ${CMAKE_BINARY_DIR}/samples/sample)
  set(ffmpeg_run ${SLD_FFMPEG} -nostdin -hide_banner -loglevel error -y)
  add_custom_command(
    OUTPUT ${sample_copy}/manifest.json ${sample_copy}/clip-wait.avi ${sample_copy}/clip-auto.avi
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${sample_src} ${sample_copy}
    COMMAND ${ffmpeg_run} -f lavfi -i testsrc=size=320x240:rate=15
            -f lavfi -i sine=frequency=440:sample_rate=22050 -t 4
            -c:v msvideo1 -pix_fmt rgb555le -c:a pcm_s16le ${sample_copy}/clip-wait.avi
    COMMAND ${ffmpeg_run} -f lavfi -i testsrc2=size=320x240:rate=15
            -f lavfi -i sine=frequency=660:sample_rate=22050 -t 4
            -c:v mjpeg -q:v 4 -pix_fmt yuvj420p -c:a pcm_s16le ${sample_copy}/clip-auto.avi
    COMMAND ${CMAKE_COMMAND} -DIN=${sample_src}/manifest.json -DOUT=${sample_copy}/manifest.json
            -P ${CMAKE_CURRENT_SOURCE_DIR}/SampleClipSlides.cmake
    DEPENDS ${sample_files} ${CMAKE_CURRENT_SOURCE_DIR}/SampleClipSlides.cmake
    COMMENT "Making the sample's clips with ffmpeg"
    VERBATIM)
  # The packing steps below take the copy.
  set(sample_src ${sample_copy})
  set(sample_files ${sample_copy}/manifest.json ${sample_copy}/clip-wait.avi ${sample_copy}/clip-auto.avi)
endif()
