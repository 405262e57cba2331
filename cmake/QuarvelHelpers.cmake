# A subsystem library made of every .cpp and .h in its folder.
function(quarvel_add_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC quarvel_platform)
endfunction()

# A GoogleTest executable registered with CTest. Qt tests get a main that makes the QApplication
# on the offscreen platform and gives the run a private HOME, so no test touches the user's data.
# A test suite whose name ends in "Child" is the body of a child process that another test of the
# executable starts: it is not registered, so it never shows in a run on its own.
#   quarvel_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib... [NO_QT])
function(quarvel_add_test)
  cmake_parse_arguments(T "NO_QT" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_NO_QT)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} quarvel_testsupport)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    QUARVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUARVEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "-*Child.*"
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
endfunction()

# Adds every child folder of the current folder that has a CMakeLists.txt, so a subsystem can add
# its own tests, benchmarks or generators without touching a shared list. Children named in the
# arguments are left out (their parent adds them by hand, in order).
function(quarvel_add_child_folders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    get_filename_component(leaf ${child} NAME)
    if(leaf IN_LIST ARGN)
      continue()
    endif()
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# One test executable of every *.cpp in the current folder, linked with the given libraries.
#   quarvel_add_folder_tests(name lib... [NO_QT])
function(quarvel_add_folder_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(libs ${ARGN})
  set(no_qt)
  if("NO_QT" IN_LIST libs)
    list(REMOVE_ITEM libs NO_QT)
    set(no_qt NO_QT)
  endif()
  quarvel_add_test(NAME ${name} SOURCES ${sources} LIBS ${libs} ${no_qt})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Links the library into every program defined in the folder given and the folders below it.
#   quarvel_link_every_program(library folder)
function(quarvel_link_every_program library folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE ${library})
    endif()
  endforeach()
  get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    quarvel_link_every_program(${library} ${child})
  endforeach()
endfunction()
