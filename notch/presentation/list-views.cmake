# List views: the notch's top row and the list phase (header, filters, label menus, cards).
# Included by notch/presentation/CMakeLists.txt after `tavrin_views` exists.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Qml Quick QuickControls2)

set(_list_dir ${CMAKE_CURRENT_LIST_DIR})

# The rules behind the views (label colours, fixed texts) as plain C++, testable without a window.
add_library(tavrin_listrules STATIC
  ${_list_dir}/list/LabelColors.h ${_list_dir}/list/LabelColors.cpp
  ${_list_dir}/list/ListTexts.h ${_list_dir}/list/ListTexts.cpp)
target_include_directories(tavrin_listrules PUBLIC ${_list_dir}/list)
target_link_libraries(tavrin_listrules PUBLIC tavrin_records Qt6::Core Qt6::Gui PRIVATE tavrin_warnings)
set_target_properties(tavrin_listrules PROPERTIES POSITION_INDEPENDENT_CODE ON)

# `ListRules` is the QML face of those rules, registered in the TavrinNotch module.
target_sources(tavrin_views PRIVATE ${_list_dir}/list/ListRules.h ${_list_dir}/list/ListRules.cpp)
target_link_libraries(tavrin_views PRIVATE tavrin_listrules)

set(_list_qml
  qml/list/TopRow.qml
  qml/list/InboxListContent.qml
)
qt_target_qml_sources(tavrin_views QML_FILES ${_list_qml})

if(TAVRIN_BUILD_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(views_list_rules_test ${_list_dir}/list/tests/ListRulesTest.cpp)
  target_link_libraries(views_list_rules_test PRIVATE tavrin_listrules Qt6::Test tavrin_warnings)
  add_test(NAME views.listRules COMMAND views_list_rules_test)
  set_tests_properties(views.listRules PROPERTIES LABELS sanitize)
endif()
