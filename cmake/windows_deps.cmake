# What the Windows window shell builds against, brought into a cache outside the sources by
# scripts/setup-windows: Brotli for the target and the WebView2 SDK. Neither is in Debian.
set(PANELOOM_WINDOWS_DEPS "" CACHE FILEPATH "The file scripts/setup-windows writes (deps.cmake in its cache)")
if(NOT PANELOOM_WINDOWS_DEPS OR NOT EXISTS "${PANELOOM_WINDOWS_DEPS}")
  message(FATAL_ERROR "The Windows build needs Brotli and the WebView2 SDK: run scripts/setup-windows, "
                      "then configure with -DPANELOOM_WINDOWS_DEPS=<its cache>/deps.cmake "
                      "(scripts/test-windows does both)")
endif()
include("${PANELOOM_WINDOWS_DEPS}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PANELOOM_WINDOWS_DEPS}")

add_library(paneloom::brotlidec STATIC IMPORTED GLOBAL)
set_target_properties(paneloom::brotlidec PROPERTIES
  IMPORTED_LOCATION "${PANELOOM_BROTLI_DIR}/lib/libbrotlidec.a"
  INTERFACE_INCLUDE_DIRECTORIES "${PANELOOM_BROTLI_DIR}/include")
# Only the tests compress.
add_library(paneloom::brotlienc STATIC IMPORTED GLOBAL)
set_target_properties(paneloom::brotlienc PROPERTIES
  IMPORTED_LOCATION "${PANELOOM_BROTLI_DIR}/lib/libbrotlienc.a"
  INTERFACE_INCLUDE_DIRECTORIES "${PANELOOM_BROTLI_DIR}/include"
  INTERFACE_LINK_LIBRARIES paneloom::brotlidec)

# The SDK's headers only: its loader is found at run time beside the program (see win32_web_host.cpp),
# so a missing one is reported in words instead of by the system's loader.
# WebView2.h includes "EventToken.h", which mingw-w64 spells eventtoken.h: a case-sensitive file
# system needs a header of that name that forwards to it.
set(webview2_compat ${CMAKE_BINARY_DIR}/webview2-compat)
file(WRITE ${webview2_compat}/EventToken.h.new "#pragma once\n#include <eventtoken.h>\n")
file(COPY_FILE ${webview2_compat}/EventToken.h.new ${webview2_compat}/EventToken.h ONLY_IF_DIFFERENT)
add_library(paneloom::webview2 INTERFACE IMPORTED GLOBAL)
set_target_properties(paneloom::webview2 PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${PANELOOM_WEBVIEW2_SDK}/include;${webview2_compat}"
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${PANELOOM_WEBVIEW2_SDK}/include;${webview2_compat}")
set(PANELOOM_WEBVIEW2_LOADER "${PANELOOM_WEBVIEW2_SDK}/x64/WebView2Loader.dll")
