// Shell detection through a symbolic link, which any POSIX user may make.
#include <gtest/gtest.h>
#include <unistd.h>

#include "detect_shells_fixture.h"

namespace paneloom::lib::commands {
namespace {

TEST_F(DetectShells, a_link_to_the_program_passes_with_the_links_path) {
  const std::string real = make_file("real/pwsh-7.exe");
  const std::string bin = make_folder("bin");
  ASSERT_EQ(::symlink(real.c_str(), (bin + "/pwsh.exe").c_str()), 0);
  env_.set("PATH", bin);
  EXPECT_EQ(program_of("pwsh"), bin + "\\pwsh.exe");
}

}  // namespace
}  // namespace paneloom::lib::commands
