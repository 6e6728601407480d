# Links name to item once the whole project is read, when item exists by
# then (a service whose folder sorts after the one that uses it).
function(sld_link_later name item)
  if(TARGET ${item})
    target_link_libraries(${name} PUBLIC ${item})
  else()
    message(STATUS "${name}: ${item} does not exist yet, not linked")
  endif()
endfunction()

# One static library per folder: every .cpp/.h/.qrc below the folder except
# main.cpp, which belongs to a program. Link items naming one of our own
# libraries (sld_*) that is not defined yet are linked at the end, and left
# out if they never are, so a layer can name a service before the service
# has been written.
function(sld_library name)
  cmake_parse_arguments(A "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  set(links)
  foreach(item IN LISTS A_LINK)
    if(item MATCHES "^sld_" AND NOT TARGET ${item})
      # A deferred call reads its arguments when it runs: they are written in.
      cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL sld_link_later [[${name}]] [[${item}]])")
    else()
      list(APPEND links ${item})
    endif()
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${links})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()

# Every folder of src/platform is one service with a library of its own,
# named sld_platform_<folder>.
function(sld_platform_service)
  get_filename_component(service ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  sld_library(sld_platform_${service} ${ARGN})
endfunction()

# A GoogleTest program run under CTest. Tests get the Qt offscreen platform
# unless the environment names another, and the source and build folders.
function(sld_add_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LINK;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LINK} sld_test_support)
  target_compile_definitions(${name} PRIVATE
    SLD_SOURCE_DIR="${PROJECT_SOURCE_DIR}" SLD_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${A_ENV}" TIMEOUT 300)
endfunction()
