# The Qt program "sheetex": every source of this folder and of commands/ (the main window's menu
# commands) but main.cpp goes into a library that the program and the tests link.
file(GLOB SHEETEX_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/commands/*.cpp)
list(REMOVE_ITEM SHEETEX_APP_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
add_library(sheetex_app STATIC ${SHEETEX_APP_SOURCES})
target_include_directories(sheetex_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
                           ${CMAKE_CURRENT_SOURCE_DIR}/commands)
target_link_libraries(sheetex_app PUBLIC sheetex_drawing sheetex_qtcanvas sheetex_files sheetex_export sheetex_register sheetex_print Qt6::Core
                      Qt6::Gui Qt6::Widgets Qt6::PrintSupport)
set_target_properties(sheetex_app PROPERTIES AUTOMOC ON)
if(TARGET Qt6Keychain::Qt6Keychain)
  target_link_libraries(sheetex_app PRIVATE Qt6Keychain::Qt6Keychain)
  target_compile_definitions(sheetex_app PRIVATE SHEETEX_HAVE_KEYCHAIN)
endif()

if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  add_executable(sheetex main.cpp)
  target_link_libraries(sheetex PRIVATE sheetex_app)
  install(TARGETS sheetex RUNTIME DESTINATION bin)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/desktop/sheetex.desktop
          DESTINATION share/applications)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/desktop/quarrik-sheetex.xml
          DESTINATION share/mime/packages)
endif()
