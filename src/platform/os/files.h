#pragma once
// Reading whole files and creating folders. Paths use Windows semantics (see paths.h).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace paneloom::platform::os {

/**
 * The most a read takes: far above any settings file, and a bound for files that never end (some
 * of /proc are regular files of size 0 that can be read for ever).
 */
inline constexpr std::size_t kMaxReadBytes = std::size_t{16} << 20;

/**
 * The most a copy of a settings file takes, which may hold more than a load reads (one written
 * before saves were bounded): still a bound, so that a file that never ends cannot exhaust memory.
 */
inline constexpr std::size_t kMaxCopyBytes = std::size_t{256} << 20;

/**
 * The whole file, byte for byte; nothing when the file or a folder on its path does not exist (a
 * file in that folder's place included);
 * "not a regular file: {path}" for a FIFO, a device or a socket, which is never read; the system's
 * "file too large" text for one of more than `most` bytes.
 */
Result<std::optional<std::string>> read_file(std::string_view path, std::size_t most = kMaxReadBytes);

/**
 * The whole file as UTF-8 text, byte for byte. Nothing when the file or a folder on its path
 * does not exist; "stream did not contain valid UTF-8" for other bytes; else as read_file.
 */
Result<std::optional<std::string>> read_text_file(std::string_view path);

/** What a call is about to do with a settings file's place. */
enum class FileUse { read, replace };

/**
 * The one check of a settings file's place, made before a load or a save touches it. Nothing there,
 * a regular file or a folder pass (a folder then fails as the call on it would). A FIFO, a device
 * or a socket (on Windows a device or a pipe, such as NUL, CON or \\.\pipe\…) is refused with
 * "not a regular file: {path}"; for replacing, so is a regular file this user may not write (on
 * Windows one marked read-only), with the system's access-denied text. Follows links; never opens
 * anything but a file or folder on a drive, so it cannot block.
 */
Status check_file_place(std::string_view path, FileUse use);

/** The refusal of a FIFO, a device or a socket: "not a regular file: {path}". */
Err not_a_regular_file(std::string_view path);

/** Creates the folder and every missing folder above it; an existing folder is no error. */
Status create_folders(std::string_view path);

}  // namespace paneloom::platform::os
