#pragma once
namespace paneloom::webview2_stand_in {
/** The version the stand-in reports as its runtime's. */
inline constexpr const char* kBrowserVersion = "156.0.0.0";
}  // namespace paneloom::webview2_stand_in
