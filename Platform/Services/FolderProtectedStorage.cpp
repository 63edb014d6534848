/*
 * Keeps each record as a file whose name is the reversible escape of the record name. Write fills
 * a temporary file, flushes it and renames it into place, while Read, Exists and Delete go
 * straight to the escaped path. Names walks the folder and turns file names back into record
 * names. The public operations take the mutex themselves and the helpers do not, so an operation
 * must not call another locking one while it holds the lock.
 */
#include "Platform/Services/FolderProtectedStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "Platform/Core/Exceptions.h"
#include "Platform/Core/Format.h"

namespace Platform {
namespace {

namespace fs = std::filesystem;

// Escaped names never begin with ".", so unfinished writes cannot be mistaken for records.
constexpr std::string_view TempPrefix = ".tmp-";

// The percent sign is escaped too, which keeps the mapping one-to-one: "a/b" becomes "a%2Fb" and
// ".x" becomes "%2Ex".
std::string Escape(const std::string& name) {
  if (name.empty()) throw ArgumentException("A protected record needs a name.", "name");
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Through unsigned char, bytes from 0x80 up stay positive, so the shift below gives a table
    // index from 0 to 15.
    const auto c = static_cast<unsigned char>(name[i]);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || (c == '.' && i != 0);
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

// Reverses Escape, giving nothing for a malformed sequence; "%5C" yields 5 * 16 + 12 = 92, the
// backslash. Lower-case hex digits are refused because Escape writes upper case.
std::optional<std::string> Unescape(const std::string& file) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] != '%') {
      out += file[i];
      continue;
    }
    // Both digits must exist: "a%5" has size 3 with the percent at 1, so 1 + 2 reaches the size
    // and the name is rejected.
    if (i + 2 >= file.size()) return std::nullopt;
    const int high = digit(file[i + 1]);
    const int low = digit(file[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// The error number is a parameter because clean-up calls made before throwing may overwrite errno.
[[noreturn]] void ThrowErrno(const char* what, const fs::path& path, int error) {
  throw IOException(Format("{0} \"{1}\": {2}", what, path.string(), std::strerror(error)));
}

// Writes all of `data` to `fd`.
void WriteAll(int fd, std::span<const std::uint8_t> data, const fs::path& path) {
  std::size_t done = 0;
  // A single write may accept only part of the data, so the loop goes on from what was taken and
  // repeats a call interrupted by a signal.
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("Cannot write protected record", path, errno);
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

FolderProtectedStorage::FolderProtectedStorage(fs::path root) {
  std::error_code error;
  // Made absolute once, so a later change of the working directory does not move the store.
  root = fs::absolute(root, error);
  if (error) throw IOException(Format("Cannot use protected folder \"{0}\": {1}", root.string(), error.message()));
  // Creates the last level only, so a missing parent is an error. EEXIST says nothing about what
  // is there, hence the checks that follow.
  if (::mkdir(root.c_str(), 0700) != 0 && errno != EEXIST) ThrowErrno("Cannot create protected folder", root, errno);
  struct stat info {};
  // Unlike stat, lstat does not follow a symbolic link in the last part of the path, so such a
  // root fails the folder check.
  if (::lstat(root.c_str(), &info) != 0) ThrowErrno("Cannot use protected folder", root, errno);
  if (!S_ISDIR(info.st_mode)) throw IOException(Format("Protected folder \"{0}\" is not a folder.", root.string()));
  if ((info.st_mode & 0777) != 0700 && ::chmod(root.c_str(), 0700) != 0) {
    ThrowErrno("Cannot restrict protected folder", root, errno);
  }
  root_ = std::move(root);
}

fs::path FolderProtectedStorage::FileFor(const std::string& name) const { return root_ / Escape(name); }

void FolderProtectedStorage::Write(const std::string& name, std::span<const std::uint8_t> data) {
  const fs::path target = FileFor(name);
  std::lock_guard lock(mutex_);
  // The temporary file sits in the same folder so that the rename stays within one file system and
  // replaces the record in one step. mkstemp fills in the X characters in place, and temp then
  // holds the real name.
  std::string temp = (root_ / (std::string(TempPrefix) + Escape(name) + "-XXXXXX")).string();
  // mkstemp creates the file 0600 whatever the umask.
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) ThrowErrno("Cannot create protected record", target, errno);
  try {
    if (::fchmod(fd, 0600) != 0) ThrowErrno("Cannot restrict protected record", target, errno);
    WriteAll(fd, data, target);
    // Flushed before the rename, so the record's name is not given to contents that have yet to
    // reach the disk.
    if (::fsync(fd) != 0) ThrowErrno("Cannot write protected record", target, errno);
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  // Closing can report a delayed write error, so the old record is replaced only after it
  // succeeds.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    ThrowErrno("Cannot write protected record", target, error);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    ThrowErrno("Cannot store protected record", target, error);
  }
}

std::optional<std::vector<std::uint8_t>> FolderProtectedStorage::Read(const std::string& name) const {
  const fs::path path = FileFor(name);
  std::lock_guard lock(mutex_);
  // With O_NOFOLLOW, a symbolic link under the record's name makes the open fail and throws,
  // instead of reading the link's target.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    ThrowErrno("Cannot read protected record", path, errno);
  }
  std::vector<std::uint8_t> out;
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      ThrowErrno("Cannot read protected record", path, error);
    }
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  return out;
}

bool FolderProtectedStorage::Exists(const std::string& name) const {
  const fs::path path = FileFor(name);
  std::lock_guard lock(mutex_);
  std::error_code error;
  // A missing file, a failed lookup and a symbolic link all answer false; nothing is thrown here.
  return fs::is_regular_file(fs::symlink_status(path, error));
}

bool FolderProtectedStorage::Delete(const std::string& name) {
  const fs::path path = FileFor(name);
  std::lock_guard lock(mutex_);
  if (::unlink(path.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  ThrowErrno("Cannot delete protected record", path, errno);
}

std::vector<std::string> FolderProtectedStorage::Names() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(root_, error), end; !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    if (file.starts_with('.')) continue;  // an unfinished write
    // Lists only names that Escape would produce. A file "%41" decodes to "A", which escapes to
    // plain "A", so it is skipped as no record of this store.
    if (auto name = Unescape(file); name && Escape(*name) == file) names.push_back(*name);
  }
  if (error) throw IOException(Format("Cannot list protected folder \"{0}\": {1}", root_.string(), error.message()));
  std::sort(names.begin(), names.end());
  return names;
}

void FolderProtectedStorage::Clear() {
  std::lock_guard lock(mutex_);
  std::error_code error;
  // Paths are gathered first so that the folder is not changed while it is being walked.
  // Unfinished writes are collected too. A failed removal throws at once, leaving the earlier
  // files already deleted.
  std::vector<fs::path> files;
  for (fs::directory_iterator it(root_, error), end; !error && it != end; it.increment(error)) {
    files.push_back(it->path());
  }
  if (error) throw IOException(Format("Cannot list protected folder \"{0}\": {1}", root_.string(), error.message()));
  for (const auto& file : files) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) ThrowErrno("Cannot delete protected record", file, errno);
  }
}

}  // namespace Platform
