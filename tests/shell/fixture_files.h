#pragma once
// The fixture table generated from fixtures/dist by the same generator as the real one.
#include <fstream>
#include <iterator>
#include <string>

#include "shell/embedded_files.h"

namespace paneloom::generated {

shell::EmbeddedFiles fixture_files();

/** A fixture file's bytes as they are in the sources (PANELOOM_FIXTURE_DIST). */
inline std::string fixture_text(const std::string& relative) {
  std::ifstream in(std::string(PANELOOM_FIXTURE_DIST) + "/" + relative, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace paneloom::generated
