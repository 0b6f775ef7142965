#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/os/files.h"
#include "platform/os/os_error.h"
#include "platform/os/paths.h"
#include "platform/os/replaced_file.h"
#include "platform/os/unique_fd.h"

namespace paneloom::platform::os {

namespace {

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

class PosixTemporaryFile final : public TemporaryFile {
 public:
  PosixTemporaryFile(UniqueFd fd, std::string target_path)
      : fd_(std::move(fd)), target_path_(std::move(target_path)) {}

  Status take_on_the_replaced_file() override {
    struct stat existing {};
    if (::stat(target_path_.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return ok_status();
    // A rename would part the file from its other names, and the half written in place (the only
    // other way) could be all that is left of it.
    if (existing.st_nlink > 1) return Err{"cannot replace a file with other hard links: " + target_path_};
    // An existing file keeps its permissions and its owner, as an overwrite in place would.
    if (::fchmod(fd_.get(), existing.st_mode & 07777) != 0) return os_error(errno);
    return keep_owner(fd_.get(), existing, target_path_);
  }

  Result<std::size_t> write_some(std::string_view bytes) override {
    for (;;) {
      const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
      if (written >= 0) return static_cast<std::size_t>(written);
      if (errno != EINTR) return os_error(errno);
    }
  }

  Status flush_and_close() override {
    if (::fsync(fd_.get()) != 0) return os_error(errno);
    if (fd_.close() != 0) return os_error(errno);
    return ok_status();
  }

 private:
  UniqueFd fd_;
  const std::string target_path_;
};

class PosixReplacedFile final : public ReplacedFile {
 public:
  explicit PosixReplacedFile(std::string path) : path_(std::move(path)), split_(split(path_)) {}

  const std::string& name() const override { return split_.name; }

  std::vector<std::string> names_in_folder(std::string_view prefix, std::string_view suffix) const override {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(split_.folder.c_str()), ::closedir);
    if (!folder) return names;
    while (const dirent* entry = ::readdir(folder.get())) {
      const std::string_view name(entry->d_name);
      if (name.starts_with(prefix) && name.ends_with(suffix)) names.emplace_back(name);
    }
    return names;
  }

  Result<std::unique_ptr<TemporaryFile>> create_new(const std::string& name) const override {
    UniqueFd fd(::open(in_folder(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.valid())
      return std::unique_ptr<TemporaryFile>(std::make_unique<PosixTemporaryFile>(std::move(fd), path_));
    if (errno != EEXIST) return os_error(errno);
    return std::unique_ptr<TemporaryFile>();
  }

  Err names_taken() const override { return os_error(EEXIST); }

  Status replace_with(const std::string& name) const override {
    // Opened before anything is replaced: a folder this user may write but not list cannot be
    // opened, and the save then goes on without the sync that makes the rename last, rather than be
    // reported failed after the file was replaced.
    const UniqueFd folder(::open(split_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (::rename(in_folder(name).c_str(), path_.c_str()) != 0) return os_error(errno);
    if (folder.valid() && ::fsync(folder.get()) != 0) return os_error(errno);
    return ok_status();
  }

  void remove(const std::string& name) const override { ::unlink(in_folder(name).c_str()); }

 private:
  std::string in_folder(const std::string& name) const { return split_.folder + "/" + name; }

  const std::string path_;
  const SplitPath split_;
};

}  // namespace

Result<std::unique_ptr<ReplacedFile>> find_replaced_file(std::string_view path) {
  if (auto place = check_file_place(path, FileUse::replace); !place) return std::move(place).take_error();
  auto target_path = final_target(native_path(path));
  if (!target_path) return std::move(target_path).take_error();
  return std::unique_ptr<ReplacedFile>(std::make_unique<PosixReplacedFile>(std::move(target_path).value()));
}

std::uint64_t this_process_id() { return static_cast<std::uint64_t>(::getpid()); }

bool process_may_run(std::uint64_t id) {
  if (id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return true;  // never a pid
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

}  // namespace paneloom::platform::os
