# Images, dialog templates and the dialog builder, added to the resource library.
target_sources(marvik_res PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/images.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogtemplates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogbuilder.cpp)
