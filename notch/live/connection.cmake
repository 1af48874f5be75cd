# The command client and the sync sockets, added to tavrin_live.
find_package(Qt6 REQUIRED COMPONENTS Core Network WebSockets)

target_sources(tavrin_live PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LiveInboxConnection.h
  ${CMAKE_CURRENT_LIST_DIR}/LiveInboxConnection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiveNotifications.h
  ${CMAKE_CURRENT_LIST_DIR}/LiveNotifications.cpp)
target_link_libraries(tavrin_live PUBLIC Qt6::Core Qt6::Network Qt6::WebSockets)

if(TAVRIN_BUILD_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)

  foreach(suite connection notifications)
    add_executable(live_${suite}_test ${CMAKE_CURRENT_LIST_DIR}/tests/Live_${suite}_test.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/tests/FakeTool.h)
    target_include_directories(live_${suite}_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests)
    target_link_libraries(live_${suite}_test PRIVATE tavrin_live Qt6::Test Qt6::WebSockets tavrin_warnings)
    add_test(NAME live.${suite} COMMAND live_${suite}_test)
    set_tests_properties(live.${suite} PROPERTIES LABELS sanitize TIMEOUT 120)
  endforeach()
endif()
