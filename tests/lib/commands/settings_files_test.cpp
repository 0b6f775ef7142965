/*
 * Runs the settings-file commands against the fixture's own settings folder, looping over kFiles
 * so that profiles and workspace are checked alike. Loads answer nothing when the file or its
 * folder is missing, and a save creates both and stores the bytes exactly. A folder, a file or
 * invalid UTF-8 in the way is an error. kMaxReadBytes bounds both saves and loads.
 * backup_settings_file copies the raw bytes to <name>.bak, whatever they hold. Error texts that
 * differ between systems come from testing:: helpers such as folder_read_error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "os_expectations.h"
#include "platform/os/files.h"
#include "settings_files_fixture.h"

namespace paneloom::lib::commands {
namespace {

using testing::folder_names;
using testing::fs_path;
using testing::read_bytes;
using testing::write_bytes;

// Removing the whole settings path at the start of each pass makes every file a first start, even
// after the other file's pass created the folder. The listing shows that a save creates only its
// own file.
TEST_F(SettingsFiles, first_start_loads_nothing_and_the_first_save_creates_folder_and_file) {
  for (const auto& f : kFiles) {
    std::filesystem::remove_all(settings_.path());
    const auto before = f.load(identifier_);
    ASSERT_TRUE(before.ok()) << f.name << ": " << before.error();
    EXPECT_EQ(before.value(), std::nullopt) << f.name;

    const auto saved = f.save(identifier_, "{\"schemaVersion\": 1}");
    ASSERT_TRUE(saved.ok()) << f.name << ": " << saved.error();
    EXPECT_EQ(read_bytes(file(f)), "{\"schemaVersion\": 1}") << f.name;
    EXPECT_EQ(f.load(identifier_).value(), "{\"schemaVersion\": 1}") << f.name;
    EXPECT_EQ(folder_names(folder()), std::vector<std::string>{f.name}) << f.name;
  }
}

// An empty folder is not an error: each load answers nullopt.
TEST_F(SettingsFiles, folder_present_file_missing_loads_nothing) {
  std::filesystem::create_directories(folder());
  for (const auto& f : kFiles) {
    const auto loaded = f.load(identifier_);
    ASSERT_TRUE(loaded.ok()) << f.name << ": " << loaded.error();
    EXPECT_EQ(loaded.value(), std::nullopt) << f.name;
  }
}

// The order matters: the long text comes first, so the next, shorter save must leave none of it
// behind. "" must load as an empty string, not as nullopt.
TEST_F(SettingsFiles, saved_text_comes_back_byte_for_byte) {
  const std::string texts[] = {
      std::string(10000, 'x'),       // then shorter over longer
      "{}",                          // no line end added
      "\xEF\xBB\xBF{\"a\": 1}\r\n",  // byte-order mark and line end kept
      "",                            // the empty text, not nothing
      "{\"t\": \"\xE4\xB8\xAD\xE6\x96\x87\"}",
  };
  for (const auto& f : kFiles) {
    for (const auto& text : texts) {
      ASSERT_TRUE(f.save(identifier_, text).ok()) << f.name;
      EXPECT_EQ(read_bytes(file(f)), text) << f.name;
      const auto loaded = f.load(identifier_);
      ASSERT_TRUE(loaded.ok()) << f.name << ": " << loaded.error();
      ASSERT_TRUE(loaded.value().has_value()) << f.name;
      EXPECT_EQ(*loaded.value(), text) << f.name;
    }
  }
}

// Both files share one folder, yet each save reaches only its own file.
TEST_F(SettingsFiles, the_two_files_are_kept_apart) {
  ASSERT_TRUE(save_profiles(identifier_, "profiles").ok());
  ASSERT_TRUE(save_workspace(identifier_, "workspace").ok());
  EXPECT_EQ(load_profiles(identifier_).value(), "profiles");
  EXPECT_EQ(load_workspace(identifier_).value(), "workspace");
  EXPECT_EQ(folder_names(folder()), (std::vector<std::string>{"profiles.json", "workspace.json"}));
}

// A load checks the bytes as UTF-8. Bytes that fail are an error, not nullopt, so the caller can
// tell them from a missing file.
TEST_F(SettingsFiles, a_file_of_invalid_utf8_is_an_error_not_nothing) {
  for (const auto& f : kFiles) {
    write_bytes(file(f), "{\"name\": \"\xFF\xFE\"}");
    const auto loaded = f.load(identifier_);
    ASSERT_FALSE(loaded.ok()) << f.name;
    EXPECT_EQ(loaded.error(), "stream did not contain valid UTF-8") << f.name;
  }
}

// The answer is the backup's file name alone, not a path. The copy keeps bytes that a load would
// refuse, and the original is left as it was.
TEST_F(SettingsFiles, a_backup_copies_the_bytes_beside_the_file_and_leaves_the_file) {
  for (const auto& f : kFiles) {
    // Bytes the interface cannot even read are the ones most worth keeping.
    const std::string unusable = "\xEF\xBB\xBF{\"tabs\": [\xFF],";
    write_bytes(file(f), unusable);
    const auto kept = backup_settings_file(identifier_, f.kind);
    ASSERT_TRUE(kept.ok()) << f.name << ": " << kept.error();
    EXPECT_EQ(kept.value(), std::string(f.name) + ".bak");
    EXPECT_EQ(read_bytes(backup(f)), unusable) << f.name;
    EXPECT_EQ(read_bytes(file(f)), unusable) << f.name;
  }
  EXPECT_EQ(folder_names(folder()), (std::vector<std::string>{"profiles.json", "profiles.json.bak",
                                                              "workspace.json", "workspace.json.bak"}));
}

// The 5000-byte older backup must be replaced whole by the five bytes of "newer", not overwritten
// in part.
TEST_F(SettingsFiles, a_backup_replaces_an_older_copy_whole) {
  for (const auto& f : kFiles) {
    write_bytes(backup(f), std::string(5000, 'o'));
    write_bytes(file(f), "newer");
    ASSERT_TRUE(backup_settings_file(identifier_, f.kind).ok()) << f.name;
    EXPECT_EQ(read_bytes(backup(f)), "newer") << f.name;
  }
}

// A missing file answers ok with nullopt, and the backup does not even create the folder.
TEST_F(SettingsFiles, a_backup_of_a_missing_file_copies_nothing) {
  for (const auto& f : kFiles) {
    const auto kept = backup_settings_file(identifier_, f.kind);
    ASSERT_TRUE(kept.ok()) << f.name << ": " << kept.error();
    EXPECT_EQ(kept.value(), std::nullopt) << f.name;
  }
  EXPECT_FALSE(std::filesystem::exists(settings_.path()));
}

// A folder named like the file makes both load and save fail, and the folder stays a folder. The
// listing shows that a failed save leaves no temporary file.
TEST_F(SettingsFiles, a_folder_in_the_files_place_fails_both_ways_and_stays) {
  for (const auto& f : kFiles) {
    std::filesystem::create_directories(fs_path(file(f)));
    const auto loaded = f.load(identifier_);
    ASSERT_FALSE(loaded.ok()) << f.name;
    EXPECT_EQ(loaded.error(), testing::folder_read_error()) << f.name;
    const auto saved = f.save(identifier_, "x");
    ASSERT_FALSE(saved.ok()) << f.name;
    EXPECT_EQ(saved.error(), testing::folder_replace_error()) << f.name;
    EXPECT_TRUE(std::filesystem::is_directory(fs_path(file(f)))) << f.name;
  }
  EXPECT_EQ(folder_names(folder()), (std::vector<std::string>{"profiles.json", "workspace.json"}));
}

// Loads find no folder, as when none is there; a save cannot make one and says why.
TEST_F(SettingsFiles, a_file_in_the_settings_folders_place_loads_nothing_and_is_never_replaced) {
  // The save cannot create the folder over the file in the way, and that file keeps its bytes.
  write_bytes(folder(), "not a folder");
  for (const auto& f : kFiles) {
    const auto loaded = f.load(identifier_);
    ASSERT_TRUE(loaded.ok()) << f.name << ": " << loaded.error();
    EXPECT_EQ(loaded.value(), std::nullopt) << f.name;
    const auto saved = f.save(identifier_, "x");
    ASSERT_FALSE(saved.ok()) << f.name;
    EXPECT_EQ(saved.error(), testing::file_in_the_way_error()) << f.name;
  }
  EXPECT_EQ(read_bytes(folder()), "not a folder");
}

// What a load would refuse is never written, so the file the interface saved stays loadable.
TEST_F(SettingsFiles, a_save_larger_than_a_load_reads_is_refused_before_anything_changes) {
  // For a bound of N, a save of N+1 bytes must fail with "too large to save: N+1 bytes, where a
  // settings file holds at most N".
  const std::string most(platform::os::kMaxReadBytes, 'x');
  const std::string refused = "too large to save: " + std::to_string(most.size() + 1) +
                              " bytes, where a settings file holds at most " + std::to_string(most.size());
  for (const auto& f : kFiles) {
    std::filesystem::remove_all(settings_.path());
    const auto first = f.save(identifier_, most + "y");
    ASSERT_FALSE(first.ok()) << f.name;
    EXPECT_EQ(first.error(), refused) << f.name;
    // The size is checked before any folder is made.
    EXPECT_FALSE(std::filesystem::exists(settings_.path())) << f.name << ": no folder made for it";

    // Exactly N bytes is accepted and loads back whole.
    ASSERT_TRUE(f.save(identifier_, most).ok()) << f.name;
    const auto loaded = f.load(identifier_);
    ASSERT_TRUE(loaded.ok()) << f.name << ": " << loaded.error();
    EXPECT_EQ(loaded.value()->size(), most.size()) << f.name;

    // 20u << 20 is 20971520 bytes. That save is refused too, and the existing "earlier" is
    // untouched.
    write_bytes(file(f), "earlier");
    EXPECT_EQ(f.save(identifier_, std::string(20u << 20, 'z')).error(),
              "too large to save: " + std::to_string(20u << 20) +
                  " bytes, where a settings file holds at most " + std::to_string(most.size()))
        << f.name;
    EXPECT_EQ(read_bytes(file(f)), "earlier") << f.name;
    EXPECT_EQ(folder_names(folder()), std::vector<std::string>{f.name}) << f.name;
  }
}

// A file too large to load (one written before saves were bounded) is the one most worth keeping.
TEST_F(SettingsFiles, a_backup_copies_a_file_too_large_to_load) {
  // The "end" tail shows that the copy reached past the bound to the last bytes.
  const std::string large = std::string(platform::os::kMaxReadBytes + 4096, 'l') + "end";
  for (const auto& f : kFiles) {
    write_bytes(file(f), large);
    ASSERT_FALSE(f.load(identifier_).ok()) << f.name;
    const auto kept = backup_settings_file(identifier_, f.kind);
    ASSERT_TRUE(kept.ok()) << f.name << ": " << kept.error();
    EXPECT_EQ(kept.value(), std::string(f.name) + ".bak");
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing the large strings.
    EXPECT_TRUE(read_bytes(backup(f)) == large) << f.name;
    EXPECT_TRUE(read_bytes(file(f)) == large) << f.name;
  }
}

// Only "profiles" and "workspace" are accepted. The file name, another case, a relative path, a
// system file, "", a trailing space and the backup's own name are each refused, with the kind
// quoted in the error. No file appears beside profiles.json.
TEST_F(SettingsFiles, a_backup_names_a_settings_file_by_kind_never_by_path) {
  write_bytes(file(kFiles[0]), "p");
  for (const std::string& kind :
       std::vector<std::string>{"profiles.json", "Profiles", ".." + testing::kSeparator + "secret",
                                testing::kSystemFile, "", "profiles ", "workspace.json.bak"}) {
    const auto kept = backup_settings_file(identifier_, kind);
    ASSERT_FALSE(kept.ok()) << kind;
    EXPECT_EQ(kept.error(), "unknown settings file `" + kind + "`, expected `profiles` or `workspace`");
  }
  EXPECT_EQ(folder_names(folder()), std::vector<std::string>{"profiles.json"});
}

}  // namespace
}  // namespace paneloom::lib::commands
