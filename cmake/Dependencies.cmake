# Every outside library is found once here; folders link the imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(nlohmann_json 3 REQUIRED)

pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)

find_path(UEMF_INCLUDE_DIR NAMES uemf.h uwmf.h PATH_SUFFIXES libUEMF)
find_library(UEMF_LIBRARY NAMES uemf)
if(UEMF_INCLUDE_DIR AND UEMF_LIBRARY AND NOT TARGET UEMF::uemf)
  add_library(UEMF::uemf UNKNOWN IMPORTED)
  set_target_properties(UEMF::uemf PROPERTIES IMPORTED_LOCATION ${UEMF_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${UEMF_INCLUDE_DIR})
endif()

set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)

if(VIEWERS_GUI)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets PrintSupport OpenGL OpenGLWidgets Svg Test)
  # The desktop's keyring for the SMTP password; without it the password comes from netrc.
  find_package(Qt6Keychain QUIET)
  set(CMAKE_AUTOMOC ON)
  set(CMAKE_AUTORCC ON)
endif()

if(VIEWERS_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VIEWERS_BENCH)
  find_package(benchmark REQUIRED)
endif()
