# The debug window, added to the dialogs library: it reads the index store and is laid out
# from its dialog template.
target_sources(marvik_dialogs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/debugdlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debugdlg.h)
target_link_libraries(marvik_dialogs PUBLIC marvik_core marvik_res Qt6::Widgets)
set_target_properties(marvik_dialogs PROPERTIES AUTOMOC ON)
