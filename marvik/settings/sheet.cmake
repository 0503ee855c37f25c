# The settings dialog and its pages (Qt); it edits copies of the store's values.
add_library(marvik_settings_sheet STATIC
  ${CMAKE_CURRENT_LIST_DIR}/settingsheet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settingpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mainpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/treepage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webpage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/headlinepage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/miscpage.cpp)
target_include_directories(marvik_settings_sheet PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(marvik_settings_sheet PUBLIC marvik_options marvik_settings_store marvik_res Qt6::Widgets)
set_target_properties(marvik_settings_sheet PROPERTIES AUTOMOC ON)
