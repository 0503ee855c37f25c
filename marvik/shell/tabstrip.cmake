# The tab strip of the main window: tab control, tab bar, MDI client hook and tab frame base.
# Included by this folder's CMakeLists.txt into marvik_shell.
target_sources(marvik_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mditabclient.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mditabclient.h
  ${CMAKE_CURRENT_LIST_DIR}/tabbar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tabbar.h
  ${CMAKE_CURRENT_LIST_DIR}/tabbarctrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tabbarctrl.h
  ${CMAKE_CURRENT_LIST_DIR}/tabframe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tabframe.h)
