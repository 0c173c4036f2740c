#pragma once
// File access for the persistence layer. Failures raise FileAccessError
// naming the file and the system's reason.
//
// Every file the game writes goes through here: whole files (saves,
// settings, pictures, replays, statistics, whatever comes later) through
// WriteAtomically, event queues through Append. Nothing opens a file for
// writing on its own: a failed write must be an error, never a torn file or
// one written through a link.
//
// The game's files live in its own data folder, and whatever else is found
// there is not followed: a symbolic link planted at a file's place is not
// read or written through, a pipe or a device is not read (nor waited on),
// and reads stop at a size no file of the game reaches.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class FileAccess {
 public:
  static constexpr std::size_t kMaxReadBytes = 16u << 20;

  // Anything at `path`, a symbolic link included (it is not followed).
  static bool Exists(const std::filesystem::path& path);
  // The whole file, or nothing if it does not exist. A file that is not a
  // regular file, or is larger than `maxBytes`, is a FileAccessError.
  static std::optional<std::string> ReadAll(const std::filesystem::path& path, std::size_t maxBytes = kMaxReadBytes);
  // Replaces the file whole, never leaving a torn one: the bytes go to a
  // temporary file in the same folder (created afresh, never through a link
  // left there), are synced to the disk, and the temporary file is renamed
  // over `path`, then the folder is synced. Creates the folder if needed.
  // Only a regular file is replaced: a link, a folder or a device at `path`
  // is a FileAccessError and stays as it is. Whenever this throws, the file
  // holds what it held and no temporary file is left.
  static void WriteAtomically(const std::filesystem::path& path, std::string_view bytes);
  // Makes `copy` a second name of `file` as it is now, so that `copy` keeps
  // these bytes once `file` is replaced (WriteAtomically gives it a new
  // file, never writes into this one): a backup without writing the bytes
  // again or syncing them, as they are the ones on the disk already. `copy`
  // is replaced whole, as by WriteAtomically, but its folder is not synced:
  // the WriteAtomically in the same folder that follows does that, and until
  // then a power cut leaves the copy that was there. False, and nothing
  // changed, where the file system has no second names (the caller writes
  // the bytes instead); FileAccessError when `copy` cannot be replaced.
  static bool LinkAtomically(const std::filesystem::path& file, const std::filesystem::path& copy);
  // Appends at the end of the file (created if missing, folder too); the bytes
  // have reached the operating system when this returns.
  static void Append(const std::filesystem::path& path, std::string_view bytes);
  // True if a file was removed; a missing file is not an error.
  static bool Remove(const std::filesystem::path& path);
  // Renames the file to "<path><tag>", or "<path><tag>-2" and so on if that is
  // taken, and returns the new path.
  static std::filesystem::path MoveAside(const std::filesystem::path& path, const std::string& tag);
  static void CreateDirectories(const std::filesystem::path& directory);
  static std::string TemporaryPathFor(const std::filesystem::path& path);

  // Files written together, as one change: while one of these lives (on
  // this thread), WriteAtomically leaves the folder's sync to it, and each
  // folder written in is synced once, when the outermost one ends. Until
  // then a power cut leaves each of those files whole, as it was before or
  // as written; after it, all as written. A race's end writes the save and
  // its recordings so.
  class Together {
   public:
    Together();
    ~Together();
    Together(const Together&) = delete;
    Together& operator=(const Together&) = delete;
  };

  // A regular file open for reading in pieces, for files too large to read
  // whole (event queues). Same rules as ReadAll.
  class Reader {
   public:
    // Nothing if the file does not exist.
    static std::optional<Reader> Open(const std::filesystem::path& path);
    Reader(Reader&& other) noexcept;
    Reader& operator=(Reader&&) = delete;
    ~Reader();

    off_t Size() const { return size_; }
    // Up to `size` bytes from `offset`; fewer only at the end of the file.
    std::size_t ReadAt(off_t offset, char* buffer, std::size_t size) const;

   private:
    Reader(std::filesystem::path path, int fd, off_t size) : path_(std::move(path)), fd_(fd), size_(size) {}
    std::filesystem::path path_;
    int fd_;
    off_t size_;
  };
};

}  // namespace engine
