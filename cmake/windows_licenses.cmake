# The licence notices Paneloom/licenses/ ships, as name=source: the terms of what the program and
# its loader are made of, as the build machine's packages and the WebView2 SDK state them.
cmake_path(GET PANELOOM_WEBVIEW2_SDK PARENT_PATH webview2_build)
cmake_path(GET webview2_build PARENT_PATH webview2_package)
set(PANELOOM_WINDOWS_LICENSES
  # Brotli's decoder (the embedded interface files)
  "brotli.txt=/usr/share/doc/libbrotli1/copyright"
  "nlohmann-json.txt=/usr/share/doc/nlohmann-json3-dev/copyright"
  # mingw-w64's runtime and winpthreads (the static runtime and std::thread)
  "mingw-w64.txt=/usr/share/doc/mingw-w64-x86-64-dev/copyright"
  # GCC's runtime libraries (libstdc++, libgcc), under the GCC Runtime Library Exception
  "gcc-runtime.txt=/usr/share/doc/gcc-mingw-w64-base/copyright"
  # The WebView2 loader beside the program, and its SDK's notices
  "webview2.txt=${webview2_package}/LICENSE.txt"
  "webview2-notices.txt=${webview2_package}/NOTICE.txt")
foreach(notice IN LISTS PANELOOM_WINDOWS_LICENSES)
  string(REGEX REPLACE "^[^=]*=" "" source "${notice}")
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "The licence notice ${source} is missing: run scripts/setup (Debian's packages) "
                        "and scripts/setup-windows (the WebView2 SDK)")
  endif()
endforeach()
