#include "platform/os/atomic_write.h"

#include <charconv>
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>

#include "platform/os/replaced_file.h"

namespace paneloom::platform::os {

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr int kNameAttempts = 16;

std::string random_hex() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::uint64_t value = generator();
  char text[17];
  auto [end, _] = std::to_chars(text, text + 16, value, 16);
  return std::string(text, end);
}

/**
 * The process id in a temporary name of this file, or nothing when the name is not one of ours
 * (".<name>.<pid>.<random>.tmp", the pid in decimal digits, none of them a sign).
 */
std::optional<std::uint64_t> temporary_owner(std::string_view entry, std::string_view prefix) {
  if (!entry.starts_with(prefix) || !entry.ends_with(kTemporarySuffix)) return std::nullopt;
  entry.remove_prefix(prefix.size());
  entry.remove_suffix(kTemporarySuffix.size());
  std::uint64_t pid = 0;
  auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), pid);
  if (error != std::errc() || pid == 0 || end == entry.data() + entry.size() || *end != '.')
    return std::nullopt;
  return pid;
}

/**
 * Saves of this process, one at a time: while one holds it, no temporary of ours is being written,
 * so those the tidy-up finds are left from a save whose removal failed (its folder turned
 * read-only), and go.
 */
std::mutex& saves_of_this_process() {
  static std::mutex saves;
  return saves;
}

/** Tidying only: a failure here changes nothing about the save. */
void remove_stale_temporaries(const ReplacedFile& file) {
  const std::string prefix = temporary_prefix(file.name());
  for (const auto& entry : file.names_in_folder(prefix, kTemporarySuffix)) {
    const auto owner = temporary_owner(entry, prefix);
    if (!owner || (*owner != this_process_id() && process_may_run(*owner)))
      continue;  // its saver may still run
    file.remove(entry);
  }
}

Result<std::pair<std::unique_ptr<TemporaryFile>, std::string>> create_temporary(const ReplacedFile& file) {
  const std::string prefix = temporary_prefix(file.name()) + std::to_string(this_process_id()) + ".";
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string name = prefix + random_hex() + std::string(kTemporarySuffix);
    auto created = file.create_new(name);
    if (!created) return std::move(created).take_error();
    if (created.value()) return std::pair{std::move(created).value(), std::move(name)};
  }
  return file.names_taken();
}

Status write_all(TemporaryFile& temporary, std::string_view bytes) {
  while (!bytes.empty()) {
    auto written = temporary.write_some(bytes);
    if (!written) return std::move(written).take_error();
    if (written.value() == 0) return Err{"failed to write whole buffer"};
    bytes.remove_prefix(written.value());
  }
  return ok_status();
}

// Takes the temporary, so that it is closed whatever happens: a file still open could not be
// removed on every system.
Status replace_with_temporary(const ReplacedFile& file, std::unique_ptr<TemporaryFile> temporary,
                              const std::string& temporary_name, std::string_view contents) {
  if (auto taken_on = temporary->take_on_the_replaced_file(); !taken_on) return taken_on;
  if (auto written = write_all(*temporary, contents); !written) return written;
  if (auto flushed = temporary->flush_and_close(); !flushed) return flushed;
  temporary.reset();
  return file.replace_with(temporary_name);
}

}  // namespace

Status replace_through_temporary(const ReplacedFile& file, std::string_view contents) {
  const std::lock_guard one_at_a_time(saves_of_this_process());
  // Tidy first, so leftovers never pile up even when saves keep being cut short.
  remove_stale_temporaries(file);

  auto created = create_temporary(file);
  if (!created) return std::move(created).take_error();
  auto [temporary, temporary_name] = std::move(created).value();

  auto replaced = replace_with_temporary(file, std::move(temporary), temporary_name, contents);
  if (!replaced) file.remove(temporary_name);  // a no-op when the rename already took it
  return replaced;
}

Status write_file_atomically(std::string_view path, std::string_view contents) {
  auto found = find_replaced_file(path);
  if (!found) return std::move(found).take_error();
  return replace_through_temporary(*found.value(), contents);
}

}  // namespace paneloom::platform::os
