#include <gtest/gtest.h>

#include <fstream>

#include "lib/run/app_context_builder.h"

namespace paneloom::lib::run {
namespace {

// The context takes the table as it is: what the entries hold does not matter here.
constexpr std::uint8_t kPageBytes[] = {1, 2, 3};
const shell::EmbeddedFile kFiles[] = {{"/index.html", kPageBytes}};

shell::EmbeddedFiles some_files() { return shell::EmbeddedFiles{kFiles, {{"'sha256-x'"}, {}}}; }

shell::AppContext declared_context() { return build_app_context(some_files()); }

TEST(AppContext, carries_the_declared_identity_and_package) {
  const auto context = declared_context();
  EXPECT_EQ(context.identity.product_name, "Paneloom");
  EXPECT_EQ(context.identity.version, "0.1.0");
  EXPECT_EQ(context.identity.identifier, "com.tavic.paneloom");
  EXPECT_EQ(context.package.name, "Paneloom");
  EXPECT_EQ(context.package.version, (shell::SemVer{0, 1, 0, "", ""}));
  EXPECT_EQ(context.package.package_name, "paneloom");
  EXPECT_FALSE(context.package.authors.empty());
  EXPECT_FALSE(context.package.description.empty());
  EXPECT_EQ(context.dev_address, "http://localhost:1420");
  EXPECT_FALSE(context.content_security_policy.has_value());
}

TEST(AppContext, declares_the_frameless_dark_main_window) {
  const auto w = declared_context().window;
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.content, "index.html");
  EXPECT_EQ(w.title, "Paneloom");
  EXPECT_EQ(w.width, 1000);
  EXPECT_EQ(w.height, 680);
  EXPECT_EQ(w.min_width, 480);
  EXPECT_EQ(w.min_height, 320);
  EXPECT_FALSE(w.decorations);
  EXPECT_TRUE(w.resizable);
  EXPECT_TRUE(w.dark_theme);
  EXPECT_FALSE(w.zoom_keys);
  EXPECT_FALSE(w.private_browsing);
}

// Width and height from a PNG's header, to check the icon files the configuration names.
std::pair<int, int> png_size(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (!in) return {0, 0};
  auto at = [&](int offset) {
    return (header[offset] << 24) | (header[offset + 1] << 16) | (header[offset + 2] << 8) |
           header[offset + 3];
  };
  return {at(16), at(20)};
}

TEST(AppContext, names_icon_files_that_exist_and_compiles_in_the_window_icon) {
  const auto context = declared_context();
  EXPECT_EQ(context.bundle_icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                      "icons/icon.icns", "icons/icon.ico"}));
  const std::string root = PANELOOM_SOURCE_DIR;
  EXPECT_EQ(png_size(root + "/icons/32x32.png"), std::make_pair(32, 32));
  EXPECT_EQ(png_size(root + "/icons/128x128.png"), std::make_pair(128, 128));
  EXPECT_EQ(png_size(root + "/icons/128x128@2x.png"), std::make_pair(256, 256));
  for (const char* file : {"/icons/icon.icns", "/icons/icon.ico"})
    EXPECT_TRUE(std::ifstream(root + file).good()) << file;

  EXPECT_EQ(context.icon.width, 16);
  EXPECT_EQ(context.icon.height, 16);
  EXPECT_EQ(context.icon.rgba.size(), 1024u);
}

TEST(AppContext, grants_the_page_exactly_the_window_operations_it_uses) {
  const auto context = declared_context();
  for (const char* granted :
       {"window.is_maximized", "window.minimize", "window.maximize", "window.unmaximize",
        "window.toggle_maximize", "window.close", "window.start_dragging", "window.drag_region_maximize",
        "event.listen", "event.unlisten", "clipboard.read_text"})
    EXPECT_TRUE(context.permissions.authorize(granted, "main").ok()) << granted;
  for (const char* refused : {"window.set_title", "window.set_size", "window.set_position", "window.hide",
                              "window.show", "window.create", "window.set_decorations", "event.emit"})
    EXPECT_EQ(context.permissions.authorize(refused, "main").error(),
              std::string(refused) + " not allowed on window main");
  EXPECT_FALSE(context.permissions.authorize("window.close", "second").ok())
      << "the grant is for window main only";
}

TEST(AppContext, keeps_the_embedded_files_it_was_given) {
  const auto files = some_files();
  const auto context = build_app_context(files);
  EXPECT_EQ(context.files.table.data(), files.table.data());
  EXPECT_EQ(context.files.digests.global, files.digests.global);
}

TEST(AppContext, a_declaration_that_does_not_parse_stops_the_build) {
  const struct {
    const char* what;
    void (*spoil)(DeclaredConfig&);
    const char* error;
  } cases[] = {
      {"version", [](DeclaredConfig& c) { c.version = "0.1"; }, "invalid semantic version `0.1`"},
      {"development address", [](DeclaredConfig& c) { c.dev_address = "localhost:1420"; },
       "invalid development address `localhost:1420`: not a web address"},
      {"development address", [](DeclaredConfig& c) { c.dev_address = "http://[::1"; },
       "invalid development address `http://[::1`"},
      {"grant",
       [](DeclaredConfig& c) {
         static constexpr std::string_view windows[] = {"main"};
         static constexpr std::string_view permissions[] = {"window.fly"};
         static const DeclaredGrant grants[] = {{windows, permissions}};
         c.grants = grants;
       },
       "unknown permission `window.fly`"},
      {"window pattern",
       [](DeclaredConfig& c) {
         static constexpr std::string_view windows[] = {"main window"};
         static constexpr std::string_view permissions[] = {"default"};
         static const DeclaredGrant grants[] = {{windows, permissions}};
         c.grants = grants;
       },
       "invalid window pattern `main window`"},
  };
  for (const auto& c : cases) {
    DeclaredConfig config = declared_config();
    c.spoil(config);
    try {
      build_context_from(config, some_files());
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const ContextPanic& panic) {
      EXPECT_TRUE(std::string(panic.what()).starts_with(c.error)) << panic.what();
    }
  }
}

}  // namespace
}  // namespace paneloom::lib::run
