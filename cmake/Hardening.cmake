# The hardening Debian builds its packages with (what dpkg-buildflags gives
# for hardening=+all on bookworm): stack protector, format checks, fortified
# libc calls, a read-only GOT bound at start-up, and position-independent
# executables. Set here rather than taken from dpkg-buildflags, whose -O2 -g
# and build-directory prefix map would override the build type and make every
# worktree's objects differ for ccache.
#
# The sanitizer and fuzz builds go without _FORTIFY_SOURCE: ASan intercepts
# the same libc calls and reports what fortify would abort on, with more to
# say. A Debug build goes without it too, as it needs the optimiser.
option(SLD_HARDENING "Build with Debian's hardening flags" ON)
if(NOT SLD_HARDENING)
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
if(NOT SLD_SANITIZE AND NOT SLD_FUZZ)
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
