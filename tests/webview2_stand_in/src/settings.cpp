/*
 * Implements the view's settings: a map of named BOOL flags with defaults filled in at
 * construction, plus the user agent. Both the put for a flag and put_UserAgent record a "setting"
 * entry with the name and new value. The gets only read the map or the user agent, so a get
 * returns the default until a put changes it.
 */
#include "settings.h"

#include "engine_link.h"
#include "text.h"

namespace paneloom::webview2_stand_in {

// Answers to every Settings interface from the first to the sixth, matching the flags declared in
// the header.
Settings::Settings()
    : ComObject("Settings",
                {&IID_ICoreWebView2Settings, &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3,
                 &IID_ICoreWebView2Settings4, &IID_ICoreWebView2Settings5, &IID_ICoreWebView2Settings6}),
      // The documented defaults: everything on but password saving.
      flags_{{"IsScriptEnabled", TRUE},
             {"IsWebMessageEnabled", TRUE},
             {"AreDefaultScriptDialogsEnabled", TRUE},
             {"IsStatusBarEnabled", TRUE},
             {"AreDevToolsEnabled", TRUE},
             {"AreDefaultContextMenusEnabled", TRUE},
             {"AreHostObjectsAllowed", TRUE},
             {"IsZoomControlEnabled", TRUE},
             {"IsBuiltInErrorPageEnabled", TRUE},
             {"AreBrowserAcceleratorKeysEnabled", TRUE},
             {"IsPasswordAutosaveEnabled", FALSE},
             {"IsGeneralAutofillEnabled", TRUE},
             {"IsPinchZoomEnabled", TRUE},
             {"IsSwipeNavigationEnabled", TRUE}},
      user_agent_(
          "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
          "Chrome/156.0.0.0 Safari/537.36 Edg/156.0.0.0") {}

HRESULT Settings::get(const char* name, BOOL* value) const {
  if (value == nullptr) return E_POINTER;
  *value = flags_.at(name);
  return S_OK;
}

HRESULT Settings::put(const char* name, BOOL value) {
  // The value is stored as exactly TRUE or FALSE, so put(…, 5) stores TRUE and records true.
  flags_[name] = value != FALSE ? TRUE : FALSE;
  record({{"kind", "setting"}, {"name", name}, {"value", value != FALSE}});
  return S_OK;
}

HRESULT Settings::get_UserAgent(LPWSTR* agent) { return give_text(user_agent_, agent); }

HRESULT Settings::put_UserAgent(LPCWSTR agent) {
  // A null agent changes nothing and is not recorded.
  if (agent == nullptr) return E_INVALIDARG;
  user_agent_ = utf8(agent);
  record({{"kind", "setting"}, {"name", "UserAgent"}, {"value", user_agent_}});
  return S_OK;
}

}  // namespace paneloom::webview2_stand_in
