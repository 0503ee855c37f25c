# The debug window against a real index store: Qt Test, offscreen, no browser engine.
add_executable(debugdlg_tests ${CMAKE_CURRENT_LIST_DIR}/debugdlg_test.cpp)
target_link_libraries(debugdlg_tests PRIVATE marvik_options marvik_dialogs marvik_test_support Qt6::Test)
set_target_properties(debugdlg_tests PROPERTIES AUTOMOC ON)
add_test(NAME debugdlg_tests COMMAND debugdlg_tests)
set_tests_properties(debugdlg_tests PROPERTIES TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
