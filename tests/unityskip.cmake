# Test sources left out of the unity batches (MORV_UNITY_TESTS=ON): each defines
# a file-local helper (in an unnamed namespace, or static) under a name that
# another source of the same test program uses too, so the two cannot share a
# translation unit. A new test source that clashes the same way goes here.
set(morv_test_unity_skip
  tests/engine/device/glesresources_test.cpp
  tests/engine/scene/animcontroller_test.cpp
  tests/engine/scene/sceneobjects_test.cpp
  tests/platform/privatefolder_test.cpp
  tests/source/flow/analysebrokergl_test.cpp
  tests/source/flow/analysechipsgl_test.cpp
  tests/source/flow/analysefluidgl_test.cpp
  tests/source/flow/analysemargingl_test.cpp
  tests/source/flow/analysepricegl_test.cpp
  tests/source/fundamentals/analysereportrows_test.cpp
  tests/source/fundamentals/analysereportservice_test.cpp
  tests/source/fundamentals/analysesupervisorpixels_test.cpp
  tests/source/lists/filteruidraw_test.cpp
  tests/source/lists/stocksigninfouidraw_test.cpp
  tests/source/lists/viewbrowseservices_test.cpp
  tests/source/lists/viewbrowseuidraw_test.cpp
  tests/source/lists/warrantlistuidraw_test.cpp
  tests/source/overview/futureschipsservice_test.cpp
  tests/source/overview/market1service_test.cpp
  tests/source/overview/market2pixels_test.cpp
  tests/source/realtime/analyserealtimechartgl_test.cpp
  tests/source/realtime/batteryviewgl_test.cpp
  tests/source/realtime/analyserealtimechartui_test.cpp
  tests/source/realtime/fightingviewgl_test.cpp
  tests/source/realtime/intradaychartgl_test.cpp
  tests/source/realtime/reachviewgl_test.cpp
  tests/source/realtime/viewbrowserealtimeuigl_test.cpp
  tests/source/realtime/viewchartgl_test.cpp
  tests/source/realtime/viewexponentgl_test.cpp
  tests/source/realtime/viewexponentui_test.cpp
  tests/source/shell/appengine_test.cpp
)
