# One INTERFACE target carries the language level, warnings and Qt strictness for every target.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_library(marvik_options INTERFACE)
target_compile_features(marvik_options INTERFACE cxx_std_20)
target_compile_options(marvik_options INTERFACE -Wall -Wextra)
target_compile_definitions(marvik_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Sanitizer builds: -DMARVIK_SANITIZE=address,undefined or -DMARVIK_SANITIZE=thread.
set(MARVIK_SANITIZE "" CACHE STRING "Sanitizers to build with (address,undefined or thread)")
# A finding stops the program, so a test that triggers one fails.
if(MARVIK_SANITIZE)
  set(_marvik_sanitize_flags -fsanitize=${MARVIK_SANITIZE})
  if(MARVIK_SANITIZE MATCHES "undefined")
    list(APPEND _marvik_sanitize_flags -fno-sanitize-recover=undefined)
  endif()
  target_compile_options(marvik_options INTERFACE ${_marvik_sanitize_flags} -fno-omit-frame-pointer)
  target_link_options(marvik_options INTERFACE ${_marvik_sanitize_flags})
endif()
