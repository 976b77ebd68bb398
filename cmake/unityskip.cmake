# Library sources left out of the unity batches (MORV_UNITY=ON): each defines a
# file-local name (in an unnamed namespace, or static) that another source of the
# same library defines too, so the two cannot share a translation unit; or it has
# a class holding a file-local type, which gcc warns about once the file is
# included into a batch. A new source that clashes the same way goes on this list.
set(morv_unity_skip
  Vexo/display/giffile.cpp
  Vexo/display/shapefontwin32.cpp
  Vexo/display/tgafile.cpp
  Vexo/files/zipfilesystem.cpp
  Vexo/widgets/bitlabel.cpp
  Vexo/widgets/button.cpp
  Vexo/widgets/memo.cpp
  Vexo/widgets/richedit.cpp
  Vexo/widgets/richeditline.cpp
  Vexo/widgets/spanedit.cpp
  Vexo/widgets/trackbar.cpp
  engine/device/boundingbox.cpp
  engine/device/boundingsphere.cpp
  engine/device/trianglequeries.cpp
  engine/scene/attractor.cpp
  engine/scene/dcuvanimserializer.cpp
  engine/scene/entitylightpartition.cpp
  engine/world/dcterrainqueries.cpp
  source/charts/analysekuipanels.cpp
  source/charts/marketbigkui.cpp
  source/dialogs/resetpasswordui.cpp
  source/dialogs/settingpageframeui.cpp
  source/dialogs/verifyui.cpp
  source/flow/analysechipsui.cpp
  source/flow/analysechipsuicharts.cpp
  source/flow/analysechipsuidetail.cpp
  source/flow/analysechipsuiinput.cpp
  source/flow/analysechipsuirequests.cpp
  source/flow/analysechipsuisummary.cpp
  source/flow/analysechipsuitables.cpp
  source/flow/analysefluidui.cpp
  source/flow/analysemainforceui.cpp
  source/flow/analysepriceui.cpp
  source/flow/flowchartui.cpp
  source/fundamentals/analysereportuirows.cpp
  source/fundamentals/analyseshareholderui.cpp
  source/fundamentals/analyseshareholderuicharts.cpp
  source/fundamentals/analyseshareholderuirows.cpp
  source/fundamentals/analysesupervisorui.cpp
  source/lists/brokerstockui.cpp
  source/lists/contributionui.cpp
  source/lists/futuresui.cpp
  source/lists/viewstockuidraw.cpp
  source/lists/viewstockuirow.cpp
  source/lists/warrantlistui.cpp
  source/market/gamecentermarketwide.cpp
  source/market/gamecenterquotedetails.cpp
  source/market/gamecenterwarrants.cpp
  source/net/brisvanefuturestomp.cpp
  source/net/brisvanestockminutekbarstomp.cpp
  source/net/kezstockstompclient.cpp
  source/net/kezwarrantstompclient.cpp
  source/net/schoolstomphttp.cpp
  source/overview/industrylistui.cpp
  source/overview/industrypageframeui.cpp
  source/overview/market1uiboards.cpp
  source/overview/market2ui.cpp
  source/overview/marketpageframeui.cpp
  source/overview/marketui.cpp
  source/overview/toplegalrow.cpp
  source/overview/toplegalui.cpp
  source/overview/topstockui.cpp
  source/realtime/batteryviewui.cpp
  source/realtime/chartcellline.cpp
  source/realtime/customrealtimechartui.cpp
  source/realtime/fightingviewui.cpp
  source/realtime/fivepriceviewui.cpp
  source/realtime/quotechange.cpp
  source/realtime/reachviewui.cpp
  source/realtime/reachviewuichart.cpp
  source/realtime/schoolrealtimepanelui.cpp
  source/realtime/viewblockui.cpp
  source/realtime/viewexpchartui.cpp
  source/realtime/viewexponentui.cpp
  source/realtime/viewunitui.cpp
  source/realtime/viewunituibars.cpp
  source/realtime/viewunituichart.cpp
  source/frame/loadingui.cpp
  source/lists/viewpageframeui.cpp
)

# Source properties are kept per directory: set the flag in every folder that
# may define a target using one of these sources.
function(morv_all_subdirectories dir out)
  set(all ${dir})
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    morv_all_subdirectories(${sub} found)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

if(morv_unity_skip)
  morv_all_subdirectories(${PROJECT_SOURCE_DIR} morv_dirs)
  list(TRANSFORM morv_unity_skip PREPEND ${PROJECT_SOURCE_DIR}/)
  set_source_files_properties(${morv_unity_skip} DIRECTORY ${morv_dirs}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
