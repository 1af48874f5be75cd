# Reader views: the reader and preview phases (header, detail, focused preview, direct conversation,
# composers, message markup, visualization attachments). Included by notch/presentation/CMakeLists.txt
# after `tavrin_views` exists.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Qml Quick QuickControls2)

set(_reader_dir ${CMAKE_CURRENT_LIST_DIR})

# The reader's own decisions over the inbox records, testable without a window.
add_library(tavrin_readerrules STATIC
  ${_reader_dir}/reader/ReaderRules.h ${_reader_dir}/reader/ReaderRules.cpp)
target_include_directories(tavrin_readerrules PUBLIC ${_reader_dir}/reader)
target_link_libraries(tavrin_readerrules PUBLIC tavrin_records Qt6::Core PRIVATE tavrin_warnings)
set_target_properties(tavrin_readerrules PROPERTIES POSITION_INDEPENDENT_CODE ON)

# Platform actions of the reader (clipboard, save dialog), outside the QML module so tests drive them.
add_library(tavrin_readeractions STATIC
  ${_reader_dir}/reader/VisualizationSaver.h ${_reader_dir}/reader/VisualizationSaver.cpp)
target_include_directories(tavrin_readeractions PUBLIC ${_reader_dir}/reader)
target_link_libraries(tavrin_readeractions PUBLIC tavrin_content Qt6::Widgets PRIVATE tavrin_warnings)

target_sources(tavrin_views PRIVATE
  ${_reader_dir}/reader/ReaderSupport.h ${_reader_dir}/reader/ReaderSupport.cpp
  ${_reader_dir}/reader/VisualizationWebView.h ${_reader_dir}/reader/VisualizationWebView.cpp)
target_include_directories(tavrin_views PRIVATE ${_reader_dir}/reader)
target_link_libraries(tavrin_views PRIVATE
  tavrin_readerrules tavrin_readeractions tavrin_inbox tavrin_content Qt6::QuickControls2)

qt_target_qml_sources(tavrin_views QML_FILES
  qml/reader/ReaderContent.qml
  qml/reader/ReaderHeader.qml
  qml/reader/ReaderColors.qml
  qml/reader/ReaderGlyph.qml
  qml/reader/ReaderTextInteraction.qml
  qml/reader/AccessNotice.qml
  qml/reader/ScrollToEnd.qml
  qml/reader/MessageMarkdown.qml
  qml/reader/MessageDetail.qml
  qml/reader/FocusedPreview.qml
  qml/reader/DirectConversation.qml
  qml/reader/ConversationReplyRow.qml
  qml/reader/ChatBubble.qml
  qml/reader/ReplyComposer.qml
  qml/reader/DemoComposer.qml
  qml/reader/VisualizationAttachment.qml
)

if(TAVRIN_BUILD_TESTS AND EXISTS ${_reader_dir}/reader/tests/CMakeLists.txt)
  include(${_reader_dir}/reader/tests/CMakeLists.txt)
endif()
