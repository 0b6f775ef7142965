/*
 * Plain aggregates that describe the application's declarations as views and spans over storage
 * reached through declared_config(), so none of them owns its text or data. build_context_from
 * validates these fields and copies them into the owning application context.
 */
#pragma once
// The application's declarations, compiled in from config/app.json by the build.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace paneloom::lib::run {

struct DeclaredWindow {
  std::string_view label;
  std::string_view content;
  std::string_view title;
  int width;
  int height;
  int min_width;
  int min_height;
  bool decorations;
  bool resizable;
  bool dark_theme;
  bool zoom_keys;
  bool private_browsing;
};

struct DeclaredGrant {
  std::span<const std::string_view> windows;
  std::span<const std::string_view> permissions;
};

struct DeclaredConfig {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  std::string_view package_name;
  std::span<const std::string_view> authors;
  std::string_view description;
  std::string_view interface_dir;
  std::string_view dev_address;
  DeclaredWindow window;
  std::span<const std::string_view> bundle_icons;
  int icon_size;
  // icon_size serves as both the width and the height of the icon built from these bytes.
  std::span<const std::uint8_t> icon_rgba;
  std::optional<std::string_view> content_security_policy;
  std::span<const DeclaredGrant> grants;
};

// The views and spans reached through this reference must stay valid for as long as any of them is
// read.
const DeclaredConfig& declared_config();

}  // namespace paneloom::lib::run
