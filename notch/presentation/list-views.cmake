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
target_link_libraries(tavrin_views PRIVATE tavrin_listrules tavrin_inbox)

set(_list_qml
  qml/list/TopRow.qml
  qml/list/InboxListContent.qml
  qml/list/Avatar.qml
  qml/list/EmptyState.qml
  qml/list/ErrorRow.qml
  qml/list/FilterBar.qml
  qml/list/FilterMenu.qml
  qml/list/FocusButton.qml
  qml/list/FocusRing.qml
  qml/list/Glyph.qml
  qml/list/IconButton.qml
  qml/list/LabelChip.qml
  qml/list/LabelFilter.qml
  qml/list/LabelSwatch.qml
  qml/list/ListHeader.qml
  qml/list/MenuTracker.qml
  qml/list/MessageCard.qml
  qml/list/MessageCardHighlight.qml
  qml/list/MetaText.qml
  qml/list/NotchMenu.qml
  qml/list/NotchMenuItem.qml
  qml/list/PlainButton.qml
  qml/list/RollingCount.qml
  qml/list/SummaryRow.qml
  qml/list/TeamLabelControl.qml
  qml/list/UnreadIndicator.qml
  qml/list/ViewTab.qml
)
qt_target_qml_sources(tavrin_views QML_FILES ${_list_qml})

if(TAVRIN_BUILD_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(views_list_rules_test ${_list_dir}/list/tests/ListRulesTest.cpp)
  target_link_libraries(views_list_rules_test PRIVATE tavrin_listrules Qt6::Test tavrin_warnings)
  add_test(NAME views.listRules COMMAND views_list_rules_test)
  set_tests_properties(views.listRules PROPERTIES LABELS sanitize)

  find_package(Qt6 REQUIRED COMPONENTS QuickTest)
  add_executable(views_list_qml_test ${_list_dir}/list/tests/ListViewsTest.cpp)
  target_link_libraries(views_list_qml_test PRIVATE tavrin_views tavrin_viewsplugin tavrin_inbox
                        Qt6::QuickTest Qt6::Quick Qt6::QuickControls2 tavrin_warnings)
  target_compile_definitions(views_list_qml_test PRIVATE
                             QUICK_TEST_SOURCE_DIR="${_list_dir}/list/tests/qml")
  add_test(NAME views.listQml COMMAND views_list_qml_test)
  set_tests_properties(views.listQml PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

  # Not a test: shows the views on the demo inbox in a window, for screenshots.
  add_executable(views_list_preview ${_list_dir}/list/tests/preview/ListPreview.cpp)
  target_link_libraries(views_list_preview PRIVATE tavrin_views tavrin_viewsplugin tavrin_inbox
                        Qt6::Quick Qt6::QuickControls2 tavrin_warnings)
  target_compile_definitions(views_list_preview PRIVATE
                             LIST_PREVIEW_QML="${_list_dir}/list/tests/preview/ListPreview.qml")
  # What a screen reader gets: the tree over AT-SPI on a private X server and accessibility bus.
  find_program(_list_xvfb Xvfb)
  find_program(_list_dbus_run dbus-run-session)
  if(_list_xvfb AND _list_dbus_run AND EXISTS /usr/libexec/at-spi-bus-launcher
     AND EXISTS /usr/lib/python3/dist-packages/pyatspi)
    add_test(NAME views.listAccessibility
             COMMAND ${_list_dbus_run} -- ${_list_dir}/list/tests/a11y/run.sh
                     $<TARGET_FILE:views_list_preview>)
  endif()
  # The inbox icon, when the resources library exists (it is defined after this directory).
  set(_list_icon $<$<TARGET_EXISTS:tavrin_resources>:$<TARGET_OBJECTS:tavrin_resources>>)
  target_sources(views_list_qml_test PRIVATE ${_list_icon})
  target_sources(views_list_preview PRIVATE ${_list_icon})
endif()
