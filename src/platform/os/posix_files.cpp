#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/os/files.h"
#include "platform/os/os_error.h"
#include "platform/os/paths.h"
#include "platform/os/unique_fd.h"

namespace paneloom::platform::os {

namespace {

// Folders pass so that calls on them fail as they always have (reading one is EISDIR).
bool is_file_or_folder(mode_t mode) { return S_ISREG(mode) || S_ISDIR(mode); }

bool is_folder(const std::string& native) {
  struct stat info {};
  return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string parent_of(const std::string& native) {
  auto end = native.find_last_not_of('/');
  if (end == std::string::npos) return {};
  const auto slash = native.rfind('/', end);
  if (slash == std::string::npos) return {};
  const auto parent_end = native.find_last_not_of('/', slash);
  return parent_end == std::string::npos ? std::string("/") : native.substr(0, parent_end + 1);
}

Status create_native_folders(const std::string& native) {
  if (native.empty()) return ok_status();
  if (::mkdir(native.c_str(), 0777) == 0) return ok_status();
  int error = errno;
  if (error == ENOENT) {
    const std::string parent = parent_of(native);
    if (!parent.empty() && parent != native) {
      if (auto made = create_native_folders(parent); !made) return made;
      if (::mkdir(native.c_str(), 0777) == 0) return ok_status();
      error = errno;
    }
  }
  // Someone else may have made it meanwhile; only a folder in its place counts as success.
  if (is_folder(native)) return ok_status();
  return os_error(error);
}

}  // namespace

Status check_file_place(std::string_view path, FileUse use) {
  const std::string native = native_path(path);
  struct stat info {};
  // Nothing there, or no way to look: the call's own open then reports it, as it always has.
  if (::stat(native.c_str(), &info) != 0) return ok_status();
  // Named as the system call saw it, so that the user can find it by that name.
  if (!is_file_or_folder(info.st_mode)) return not_a_regular_file(native);
  if (use == FileUse::replace && S_ISREG(info.st_mode) &&
      ::faccessat(AT_FDCWD, native.c_str(), W_OK, AT_EACCESS) != 0)
    return os_error(errno);
  return ok_status();
}

Result<std::optional<std::string>> read_file(std::string_view path, std::size_t most) {
  if (auto place = check_file_place(path, FileUse::read); !place) return std::move(place).take_error();
  const std::string native = native_path(path);
  // Non-blocking, so that a FIFO put in the file's place since the check cannot hold the call up.
  UniqueFd fd(::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) {
    // A file where a folder of the path should be: that folder does not exist either.
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>();
    return os_error(errno);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return os_error(errno);
  if (!is_file_or_folder(info.st_mode)) return not_a_regular_file(native);
  if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > most) return os_error(EFBIG);
  std::string bytes;
  if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    // The size is only a hint: what is read decides. Whole buffers, since some files of /proc
    // refuse reads of other sizes.
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > most) return os_error(EFBIG);
  }
  return std::optional<std::string>(std::move(bytes));
}

Status create_folders(std::string_view path) { return create_native_folders(native_path(path)); }

}  // namespace paneloom::platform::os
