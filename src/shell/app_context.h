#pragma once
// What the window shell builds the application from: the declared configuration, the package
// information, the default window icon, the embedded interface files and the page's permissions.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/embedded_files.h"
#include "shell/permissions.h"
#include "shell/semver.h"

namespace paneloom::shell {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;  // also names the folder of the web view's storage
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::vector<std::string> authors;
  std::string description;
  std::string package_name;
};

struct WindowConfig {
  std::string label = "main";
  std::string content = "index.html";  // an address within the embedded files
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool decorations = true;
  bool resizable = true;
  bool dark_theme = false;
  bool zoom_keys = false;  // the web view's own zoom shortcuts
  bool private_browsing = false;
};

/** Straight 8-bit RGBA rows, `width * height * 4` bytes. */
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;
};

struct AppContext {
  Identity identity;
  PackageInfo package;
  WindowConfig window;
  std::vector<std::string> bundle_icons;
  std::string dev_address;                             // development runs only; never loaded by the program
  std::optional<std::string> content_security_policy;  // kept as declared; no page is served with it
  WindowIcon icon;
  EmbeddedFiles files;
  PermissionAuthority permissions;
};

}  // namespace paneloom::shell
