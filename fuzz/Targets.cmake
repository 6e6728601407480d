# The fuzz targets and the libraries each one exercises. Shared by the fuzz
# build (fuzz/CMakeLists.txt) and the replay test (tests/fuzzreplay), so
# both run the very same FuzzOne.
set(SLD_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(sld_fuzz_targets payload part record bmp metafile rtf widefmt media slide)
set(sld_fuzz_links_payload sld_demo)
set(sld_fuzz_links_part sld_demo)
set(sld_fuzz_links_record sld_demo)
set(sld_fuzz_links_bmp sld_platform_picture)
set(sld_fuzz_links_metafile sld_platform_metafile)
set(sld_fuzz_links_rtf sld_platform_rtf)
set(sld_fuzz_links_widefmt sld_text)
set(sld_fuzz_links_media sld_platform_media)
set(sld_fuzz_links_slide sld_present)

# Defines the object library sld_fuzz_<target> from fuzz/<target>.cpp when
# the libraries it needs exist; out_var is set to TRUE when it is there.
function(sld_fuzz_target_library target out_var)
  set(${out_var} FALSE PARENT_SCOPE)
  foreach(lib IN LISTS sld_fuzz_links_${target})
    if(NOT TARGET ${lib})
      message(STATUS "fuzz target ${target}: ${lib} does not exist yet, left out")
      return()
    endif()
  endforeach()
  if(NOT TARGET sld_fuzz_${target})
    add_library(sld_fuzz_${target} OBJECT ${SLD_FUZZ_DIR}/${target}.cpp ${SLD_FUZZ_DIR}/support/FuzzTarget.h)
    target_include_directories(sld_fuzz_${target} PUBLIC ${SLD_FUZZ_DIR})
    target_link_libraries(sld_fuzz_${target} PUBLIC ${sld_fuzz_links_${target}})
  endif()
  set(${out_var} TRUE PARENT_SCOPE)
endfunction()
