#pragma once
// What the window shell builds the application from: the declared configuration and the embedded files.
#include <string>

namespace paneloom::window {

struct WindowConfig {
  std::string label = "main";
  std::string content = "index.html";
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  bool decorations = true;
  bool resizable = true;
  bool dark_theme = false;
};

struct AppContext {
  std::string product_name;
  std::string identifier;
  WindowConfig window;
};

}  // namespace paneloom::window
