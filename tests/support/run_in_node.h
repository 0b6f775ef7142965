#pragma once
// Runs a page's script in node, for the shells' page scripts that need no engine of their own to be
// tested. Only where node is: the build machine, not the Windows test run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#ifndef _WIN32
namespace paneloom::testing {

/**
 * What a JavaScript engine gives back for `script` as a web view would report it (JSON text, "null"
 * when the script does not parse), with `page` run first; empty when no engine is at hand.
 */
inline std::string run_in_node(const std::string& page, const std::string& script) {
  const auto program =
      std::filesystem::temp_directory_path() /
      ("paneloom-outcome-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(std::hash<std::string>{}(page + script)) + ".js");
  std::ofstream(program) << "globalThis.window = globalThis;\n"
                         << page << "\nlet result;\ntry {\n  result = (0, eval)("
                         << nlohmann::json(script).dump() << ");\n} catch {\n  result = null;\n}\n"
                         << "process.stdout.write(JSON.stringify(result === undefined ? null : result));\n";
  std::string output;
  if (FILE* node = popen(("node " + program.string() + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (const std::size_t got = std::fread(buffer, 1, sizeof(buffer), node)) output.append(buffer, got);
    if (pclose(node) != 0) output.clear();
  }
  std::filesystem::remove(program);
  return output;
}

}  // namespace paneloom::testing
#endif
