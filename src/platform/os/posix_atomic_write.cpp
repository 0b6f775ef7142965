#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

#include "platform/os/atomic_write.h"
#include "platform/os/files.h"
#include "platform/os/os_error.h"
#include "platform/os/paths.h"
#include "platform/os/unique_fd.h"

namespace paneloom::platform::os {

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr int kMaxLinkHops = 40;  // as the kernel's own limit (ELOOP)

struct SplitPath {
  std::string folder;
  std::string name;
};

SplitPath split(const std::string& native) {
  const auto slash = native.rfind('/');
  if (slash == std::string::npos) return {".", native};
  return {slash == 0 ? std::string("/") : native.substr(0, slash), native.substr(slash + 1)};
}

/** Follows a chain of symbolic links at the last component; the final path may not exist yet. */
Result<std::string> final_target(std::string native) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(native.c_str(), buffer, sizeof buffer);
    if (length < 0) {
      if (errno == EINVAL || errno == ENOENT) return native;  // not a link, or nothing there yet
      return os_error(errno);
    }
    if (static_cast<std::size_t>(length) == sizeof buffer) return os_error(ENAMETOOLONG);
    std::string target(buffer, static_cast<std::size_t>(length));
    if (target.empty() || target.front() != '/') target = split(native).folder + "/" + target;
    native = std::move(target);
  }
  return os_error(ELOOP);
}

std::string random_hex() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::uint64_t value = generator();
  char text[17];
  auto [end, _] = std::to_chars(text, text + 16, value, 16);
  return std::string(text, end);
}

Result<std::pair<UniqueFd, std::string>> create_temporary(const SplitPath& target) {
  const std::string prefix =
      target.folder + "/" + temporary_prefix(target.name) + std::to_string(::getpid()) + ".";
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string path = prefix + random_hex() + std::string(kTemporarySuffix);
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.valid()) return std::pair{std::move(fd), std::move(path)};
    if (errno != EEXIST) return os_error(errno);
  }
  return os_error(EEXIST);
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (written == 0) return Err{"failed to write whole buffer"};
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return ok_status();
}

/**
 * The folder, opened for the sync that makes the rename last. Opened before anything is replaced:
 * a folder this user may write but not list cannot be opened, and the save then goes on without
 * that sync rather than be reported failed after the file was replaced.
 */
UniqueFd open_for_sync(const std::string& folder) {
  return UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

/** The pid in a temporary name of this file, or nothing when the name is not one of ours. */
std::optional<pid_t> temporary_owner(std::string_view entry, std::string_view prefix) {
  if (!entry.starts_with(prefix) || !entry.ends_with(kTemporarySuffix)) return std::nullopt;
  entry.remove_prefix(prefix.size());
  entry.remove_suffix(kTemporarySuffix.size());
  pid_t pid = 0;
  auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), pid);
  if (error != std::errc() || pid <= 0 || end == entry.data() + entry.size() || *end != '.')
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
void remove_stale_temporaries(const SplitPath& target) {
  std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(target.folder.c_str()), ::closedir);
  if (!folder) return;
  const std::string prefix = temporary_prefix(target.name);
  while (const dirent* entry = ::readdir(folder.get())) {
    const auto owner = temporary_owner(entry->d_name, prefix);
    if (!owner) continue;
    if (*owner != ::getpid() && (::kill(*owner, 0) == 0 || errno != ESRCH))
      continue;  // its saver may still be running
    ::unlinkat(::dirfd(folder.get()), entry->d_name, 0);
  }
}

/**
 * Gives the temporary the existing file's owner and group. Only a privileged saver (one run with
 * sudo) can give a file away: any other is refused replacing a file it does not own. A group this
 * user is no member of is not kept, as the file stays the user's own.
 */
Status keep_owner(int fd, const struct stat& existing, const std::string& target_path) {
  struct stat temporary {};
  if (::fstat(fd, &temporary) != 0) return os_error(errno);
  if (temporary.st_uid == existing.st_uid && temporary.st_gid == existing.st_gid) return ok_status();
  if (::fchown(fd, existing.st_uid, existing.st_gid) == 0) return ok_status();
  if (temporary.st_uid != existing.st_uid)
    return Err{"cannot replace a file of another owner: " + target_path};
  return ok_status();
}

Status replace_with_temporary(const SplitPath& target, const std::string& target_path,
                              std::string_view contents, UniqueFd fd, const std::string& temporary) {
  struct stat existing {};
  if (::stat(target_path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    // A rename would part the file from its other names, and the half written in place (the only
    // other way) could be all that is left of it.
    if (existing.st_nlink > 1) return Err{"cannot replace a file with other hard links: " + target_path};
    // An existing file keeps its permissions and its owner, as an overwrite in place would.
    if (::fchmod(fd.get(), existing.st_mode & 07777) != 0) return os_error(errno);
    if (auto owned = keep_owner(fd.get(), existing, target_path); !owned) return owned;
  }
  if (auto written = write_all(fd.get(), contents); !written) return written;
  if (::fsync(fd.get()) != 0) return os_error(errno);
  if (fd.close() != 0) return os_error(errno);
  const UniqueFd folder = open_for_sync(target.folder);
  if (::rename(temporary.c_str(), target_path.c_str()) != 0) return os_error(errno);
  if (folder.valid() && ::fsync(folder.get()) != 0) return os_error(errno);
  return ok_status();
}

}  // namespace

Status write_file_atomically(std::string_view path, std::string_view contents) {
  if (auto place = check_file_place(path, FileUse::replace); !place) return place;
  auto target_path = final_target(native_path(path));
  if (!target_path) return std::move(target_path).take_error();
  const SplitPath target = split(target_path.value());
  const std::lock_guard one_at_a_time(saves_of_this_process());
  // Tidy first, so leftovers never pile up even when saves keep being cut short.
  remove_stale_temporaries(target);

  auto created = create_temporary(target);
  if (!created) return std::move(created).take_error();
  auto [fd, temporary] = std::move(created).value();

  auto replaced = replace_with_temporary(target, target_path.value(), contents, std::move(fd), temporary);
  if (!replaced) ::unlink(temporary.c_str());  // a no-op when the rename already took it
  return replaced;
}

}  // namespace paneloom::platform::os
