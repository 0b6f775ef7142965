/*
 * Checks how WebView2Host::start reports each reason it cannot start (a loader folder without the
 * loader, a browser folder without a runtime, no installed runtime) and where
 * webview2_user_data_folder keeps the profile. Every start goes through start_with, which passes
 * no parent window, empty events and a request handler that answers with an empty response. Only
 * the settings differ between tests, so each error can be traced to one setting.
 */
#include "platform/window/win32_webview2_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace paneloom::platform::window {
namespace {

// The build copies the SDK's loader beside this program; Wine has no WebView2 Runtime.
bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Any folder of the same name left by an earlier run is removed first, so each test starts from an
// empty directory named "paneloom-" plus `name` under the system temp folder.
std::filesystem::path empty_folder(const char* name) {
  const auto folder = std::filesystem::temp_directory_path() / (std::string("paneloom-") + name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

Result<std::unique_ptr<WebView2Host>> start_with(WebView2Settings settings) {
  return WebView2Host::start(nullptr, std::move(settings), shell::WebHostEvents{},
                             [](std::string_view) { return shell::WebResponse{}; });
}

TEST(WebView2Host, names_a_missing_loader_and_where_it_belongs) {
  const auto folder = empty_folder("no-loader");
  WebView2Settings settings;
  settings.loader_folder = folder.wstring();
  auto started = start_with(std::move(settings));
  ASSERT_FALSE(started.ok());
  EXPECT_NE(started.error().find("WebView2Loader.dll is missing from "), std::string::npos)
      << started.error();
  // Only the folder's last component is looked for, so the message may spell the rest of the path
  // in any form as long as it names the folder.
  EXPECT_NE(started.error().find(folder.filename().string()), std::string::npos) << started.error();
}

TEST(WebView2Host, a_runtime_folder_without_a_runtime_is_a_missing_runtime) {
  const auto runtime = empty_folder("no-runtime");
  WebView2Settings settings;
  settings.browser_folder = runtime.wstring();
  auto started = start_with(std::move(settings));
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), webview2_runtime_missing_text());
}

TEST(WebView2Host, without_the_installed_runtime_tells_what_to_install_and_from_whom) {
  // On a machine with the runtime installed the start would succeed and there would be no error to
  // check, so the test runs only under Wine.
  if (!under_wine()) GTEST_SKIP() << "only Wine is known to have no WebView2 Runtime";
  auto started = start_with(WebView2Settings{});
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error(), webview2_runtime_missing_text());
  EXPECT_NE(started.error().find("the WebView2 Runtime"), std::string::npos);
  EXPECT_NE(started.error().find("from Microsoft (https://"), std::string::npos);
}

TEST(WebView2Host, keeps_its_storage_in_the_local_application_data_folder) {
  auto folder = webview2_user_data_folder("com.tavic.paneloom");
  ASSERT_TRUE(folder.ok()) << folder.error();
  // Only the suffix is checked, because the part before it depends on the user's profile path.
  EXPECT_TRUE(folder.value().ends_with(L"\\AppData\\Local\\com.tavic.paneloom"));
  // The parent folder, the local application data folder, must already exist.
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(folder.value()).parent_path()));
}

}  // namespace
}  // namespace paneloom::platform::window
