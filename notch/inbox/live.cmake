# The live paths of the inbox: read/focus saving, replies, refresh, arrivals and the sync loop.
target_sources(tavrin_inbox PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ArrivalTracker.h
  ${CMAKE_CURRENT_LIST_DIR}/ArrivalTracker.cpp)
target_link_libraries(tavrin_inbox PUBLIC tavrin_live tavrin_content)

if(TAVRIN_BUILD_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test Network)

  add_executable(inbox-liveArrivals-test ${CMAKE_CURRENT_LIST_DIR}/tests/Inbox_liveArrivals_test.cpp)
  target_link_libraries(inbox-liveArrivals-test PRIVATE tavrin_inbox Qt6::Test tavrin_warnings)
  add_test(NAME inbox.liveArrivals COMMAND inbox-liveArrivals-test)
  set_tests_properties(inbox.liveArrivals PROPERTIES LABELS sanitize)

  # Against the local service: node runs service/server.mjs and the tool, found from the source tree.
  add_executable(inbox-live-test ${CMAKE_CURRENT_LIST_DIR}/tests/Inbox_live_test.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/tests/StandIn.h)
  target_compile_definitions(inbox-live-test PRIVATE TAVRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(inbox-live-test PRIVATE tavrin_inbox Qt6::Test Qt6::Network tavrin_warnings)
  add_test(NAME inbox.live COMMAND inbox-live-test)
  set_tests_properties(inbox.live PROPERTIES LABELS sanitize TIMEOUT 300)
endif()
