# Executables that can carry a presentation keep file offset 252 free for the
# payload offset word. On an ELF file that offset normally falls inside the
# program header table, so such an executable is linked with a fragment that
# reserves room for the table right after .interp, and elfstamp moves the
# table there once the link is done (see tools/elfstamp/ElfStamp.h).
#
#   sld_stamp_executable(<target>)
#
# <target> is an add_executable() target. Anything that rewrites the program
# headers afterwards (strip, objcopy) must run before the stamp, not after.
set(SLD_PHDR_ROOM_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../tools/elfstamp/phdr_room.ld)
cmake_path(NORMAL_PATH SLD_PHDR_ROOM_SCRIPT)

function(sld_stamp_executable target)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    message(FATAL_ERROR "sld_stamp_executable: ${target} is not an executable")
  endif()
  target_link_options(${target} PRIVATE "LINKER:-T,${SLD_PHDR_ROOM_SCRIPT}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${SLD_PHDR_ROOM_SCRIPT})
  add_dependencies(${target} elfstamp)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND elfstamp $<TARGET_FILE:${target}>
    COMMENT "Freeing file offset 252 of ${target}"
    VERBATIM)
endfunction()
