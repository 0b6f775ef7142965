#pragma once
// The view's settings: each put recorded for the journeys, each get answering the value put or the
// documented default.
#include <map>
#include <string>

#include "com_object.h"

namespace paneloom::webview2_stand_in {

// #Name turns the identifier into the map key, so IsScriptEnabled looks up "IsScriptEnabled".
#define STAND_IN_FLAG(Name)                                                                \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override { return get(#Name, value); } \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override { return put(#Name, value); }

class Settings final : public ComObject<ICoreWebView2Settings6Unimplemented> {
 public:
  Settings();

  STAND_IN_FLAG(IsScriptEnabled)
  STAND_IN_FLAG(IsWebMessageEnabled)
  STAND_IN_FLAG(AreDefaultScriptDialogsEnabled)
  STAND_IN_FLAG(IsStatusBarEnabled)
  STAND_IN_FLAG(AreDevToolsEnabled)
  STAND_IN_FLAG(AreDefaultContextMenusEnabled)
  STAND_IN_FLAG(AreHostObjectsAllowed)
  STAND_IN_FLAG(IsZoomControlEnabled)
  STAND_IN_FLAG(IsBuiltInErrorPageEnabled)
  STAND_IN_FLAG(AreBrowserAcceleratorKeysEnabled)
  STAND_IN_FLAG(IsPasswordAutosaveEnabled)
  STAND_IN_FLAG(IsGeneralAutofillEnabled)
  STAND_IN_FLAG(IsPinchZoomEnabled)
  STAND_IN_FLAG(IsSwipeNavigationEnabled)

  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* agent) override;
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR agent) override;

  // Throws std::out_of_range for a name the map lacks.
  bool flag(const std::string& name) const { return flags_.at(name) != FALSE; }

 private:
  HRESULT get(const char* name, BOOL* value) const;
  HRESULT put(const char* name, BOOL value);

  std::map<std::string, BOOL> flags_;
  std::string user_agent_;
};

#undef STAND_IN_FLAG

}  // namespace paneloom::webview2_stand_in
