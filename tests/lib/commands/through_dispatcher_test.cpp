// The commands as the interface meets them: JSON requests through the real dispatcher in the
// dispatch harness, run with an environment of the test's choosing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "harness_process.h"
#include "platform/os/paths.h"
#include "settings_folder.h"
#include "temp_dir.h"

namespace paneloom::lib::commands {
namespace {

using nlohmann::json;
using testing::Environment;
using testing::HarnessProcess;
using testing::read_bytes;
using testing::SettingsFolder;
using testing::TempDir;
using testing::write_bytes;

using testing::command_request;

// The harness's own PATH and ProgramFiles lead it. Wine gives every process its own SystemRoot, so
// the shells found through it are left aside here.
TEST(ThroughDispatcher, detect_shells_looks_along_the_harness_environment) {
  // The files are made empty; detection only needs them to exist under the right names.
  TempDir dir;
  write_bytes(dir / "bin/pwsh.exe", "");
  write_bytes(dir / "pf/Git/bin/bash.exe", "");
  // The harness runs with PATH and ProgramFiles pointing into the temporary folder, so its answer
  // can be checked against paths known here.
  HarnessProcess harness({"PATH=" + (dir / "bin"), "ProgramFiles=" + (dir / "pf")}, Environment::exact);
  const auto answers = harness.exchange({command_request("detect_shells")});
  ASSERT_EQ(answers.size(), 1u);
  const json answer = json::parse(answers[0]);
  ASSERT_TRUE(answer.contains("ok")) << answers[0];
  std::vector<json> found;
  // Only pwsh and gitbash are compared, since the shells under SystemRoot depend on the harness
  // process's own environment.
  for (const auto& shell : answer["ok"])
    if (shell["id"] == "pwsh" || shell["id"] == "gitbash") found.push_back(shell);
  const std::vector<json> expected = {
      {{"id", "pwsh"},
       {"name", "PowerShell"},
       {"program", platform::os::join_path(dir / "bin", "pwsh.exe")},
       {"args", {"-NoLogo"}}},
      {{"id", "gitbash"},
       {"name", "Git Bash"},
       {"program", platform::os::join_path(dir / "pf", "Git\\bin\\bash.exe")},
       {"args", {"-i", "-l"}}},
  };
  EXPECT_EQ(found, expected);
}

// Both loads come before any save and answer null; saves answer null as well. Afterwards the loads
// return the exact saved text, leading bytes and empty string included, and a non-string contents
// is refused with the decoding text.
TEST(ThroughDispatcher, settings_files_load_null_then_keep_the_saved_text) {
  SettingsFolder folder;
  const std::string bom_text = "\xEF\xBB\xBF{\n  \"schemaVersion\": 1\n}";
  HarnessProcess harness(folder.overrides());
  std::vector<json> answers;
  for (const auto& line : harness.exchange({
           command_request("load_profiles"),
           command_request("load_workspace"),
           command_request("save_profiles", {{"contents", bom_text}}),
           command_request("save_workspace", {{"contents", ""}}),
           command_request("load_profiles"),
           command_request("load_workspace"),
           command_request("save_profiles", {{"contents", 5}}),
       }))
    answers.push_back(json::parse(line));
  const std::vector<json> expected = {
      {{"ok", nullptr}},
      {{"ok", nullptr}},
      {{"ok", nullptr}},
      {{"ok", nullptr}},
      {{"ok", bom_text}},
      {{"ok", ""}},
      {{"err",
        "invalid args `contents` for command `save_profiles`: invalid type: integer `5`, expected a string"}},
  };
  EXPECT_EQ(answers, expected);
  // The file is read in binary so its bytes, leading ones included, are compared unchanged.
  std::ifstream saved(folder.path() / "profiles.json", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), bom_text);
}

}  // namespace
}  // namespace paneloom::lib::commands
