#pragma once
// A system's part of an atomic write: the calls on the replaced file's folder, which
// write_file_atomically (atomic_write.cpp) makes in its own order. Names hold no folder; they are
// the system's bytes (on Windows UTF-8).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace paneloom::platform::os {

/** A temporary file beside the replaced one, created by this save and open for writing. */
class TemporaryFile {
 public:
  virtual ~TemporaryFile() = default;

  /**
   * Gives the temporary what the replaced file keeps across the rename (on POSIX its permissions
   * and owner), or refuses the save with a text naming the file.
   */
  virtual Status take_on_the_replaced_file() = 0;

  /** Writes a part of the bytes, at least one of them unless the system wrote none: how many. */
  virtual Result<std::size_t> write_some(std::string_view bytes) = 0;

  /** Flushes what was written to disk, then closes the file. */
  virtual Status flush_and_close() = 0;
};

/** The file a save replaces (a link's final target), found and checked, and its folder. */
class ReplacedFile {
 public:
  virtual ~ReplacedFile() = default;

  /** The file's name, which its temporaries' names begin with. */
  virtual const std::string& name() const = 0;

  /** The names in the folder that begin with `prefix` and end with `suffix`; none when it cannot be listed.
   */
  virtual std::vector<std::string> names_in_folder(std::string_view prefix,
                                                   std::string_view suffix) const = 0;

  /** Creates a file of this name in the folder, only if none is there: null when the name is taken. */
  virtual Result<std::unique_ptr<TemporaryFile>> create_new(const std::string& name) const = 0;

  /** The failure of a save whose every temporary name was taken. */
  virtual Err names_taken() const = 0;

  /** Renames the (closed) file of this name over the replaced file, and makes the rename last. */
  virtual Status replace_with(const std::string& name) const = 0;

  /** Removes the file of this name from the folder; a failure is left unsaid (tidying only). */
  virtual void remove(const std::string& name) const = 0;
};

/**
 * The file at `path` as a save finds it (see check_file_place); a symbolic link is followed to the
 * file it ends at, which is the one replaced.
 */
Result<std::unique_ptr<ReplacedFile>> find_replaced_file(std::string_view path);

/**
 * A save's steps on the file found: its leftover temporaries tidied, a temporary created, given what
 * the file keeps, written, flushed and closed, then renamed over the file; on failure it is
 * removed, once closed. write_file_atomically is find_replaced_file, then this.
 */
Status replace_through_temporary(const ReplacedFile& file, std::string_view contents);

/** The id of this process. */
std::uint64_t this_process_id();

/** False only when no process of this id runs: one the system would not tell about counts as running. */
bool process_may_run(std::uint64_t id);

}  // namespace paneloom::platform::os
