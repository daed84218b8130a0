# A classic program in its own folder: every source there but main.cpp is
# the library NAME_core, which the tests and the fuzz targets link, so they
# run the same code the program does; main.cpp alone is the executable NAME.
# The core links fmtio and the libraries named after LINKS (its engine, the
# classic programs' shared pieces).
#   add_classic_program(NAME LINKS library...)
function(add_classic_program name)
  cmake_parse_arguments(PARSE_ARGV 1 program "" "" "LINKS")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_library(${name}_core STATIC ${sources})
  target_include_directories(${name}_core PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name}_core PUBLIC ${program_LINKS} fmtio)
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_core)
endfunction()
