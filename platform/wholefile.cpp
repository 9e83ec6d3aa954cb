#include "platform/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The files this run reads or writes, which nothing else it writes may be.
struct KeptFILE {
  dev_t dev;
  ino_t ino;
  int held;         // an input's descriptor kept open, so that the inode stays this file's; -1 for an output
  std::string why;  // what a write to it is told
};
std::vector<KeptFILE> Kept;

bool Refuse(std::string& why, const std::string& text) {
  why = text;
  return false;
}

bool RefuseERRNO(std::string& why) { return Refuse(why, std::strerror(errno)); }

std::string SizeTEXT(size_t size) {
  if (size % (size_t{1} << 20) == 0) return std::to_string(size >> 20) + " MiB";
  if (size % 1024 == 0) return std::to_string(size >> 10) + " KiB";
  return std::to_string(size) + " bytes";
}

bool ReadALL(int fd, size_t limit, std::string& bytes, std::string& why) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return RefuseERRNO(why);
    if (n == 0) return true;
    if (size_t(n) > limit - bytes.size()) return Refuse(why, "it is longer than " + SizeTEXT(limit));
    bytes.append(chunk, size_t(n));
  }
}

// What may be read from what the descriptor names: "" when it may.
std::string KindFAULT(int fd, size_t limit, ReadFROM from) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return "it is a directory";
  if (S_ISREG(info.st_mode)) return uintmax_t(info.st_size) > limit ? "it is longer than " + SizeTEXT(limit) : "";
  return from == ReadFROM::STREAMS ? "" : "it is not a regular file";
}

// Why the file must not be written: "" when nothing this run keeps is it.
std::string KeptWHY(const struct stat& info) {
  for (const KeptFILE& kept : Kept)
    if (kept.dev == info.st_dev && kept.ino == info.st_ino) return kept.why;
  return "";
}

void Keep(int fd, const std::string& why, bool input) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || !KeptWHY(info).empty()) return;
  const int held = input ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (!input || held >= 0) Kept.push_back({info.st_dev, info.st_ino, held, why});
}

// The file a write to path replaces, links followed, in target, and its
// status in info; exists is false for a name not taken yet.
bool ReplacedFILE(const std::string& path, std::string& target, struct stat& info, bool& exists, std::string& why) {
  target = path;
  exists = ::lstat(path.c_str(), &info) == 0;
  if (!exists) return errno == ENOENT || RefuseERRNO(why);
  if (S_ISLNK(info.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return errno == ENOENT ? Refuse(why, "it is a link to nothing") : RefuseERRNO(why);
    target = real;
    std::free(real);
    if (::stat(target.c_str(), &info) != 0) return RefuseERRNO(why);
  }
  if (S_ISDIR(info.st_mode)) return Refuse(why, "it is a directory");
  if (!S_ISREG(info.st_mode)) return Refuse(why, "it is not a regular file");
  // The mode bits count even where the user may write anything (root).
  if ((info.st_mode & 0222) == 0) return Refuse(why, "it is read-only");
  if (::access(target.c_str(), W_OK) != 0) return errno == EACCES ? Refuse(why, "it is read-only") : RefuseERRNO(why);
  if (const std::string kept = KeptWHY(info); !kept.empty()) return Refuse(why, kept);
  return true;
}

bool WriteALL(int fd, const char* bytes, size_t size) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// mkstemp makes a file readable by its owner alone; a new file is as
// readable as any other the user creates, a replaced one as it was. As
// root, the replaced file also keeps its owner.
bool ModeAsBEFORE(int fd, const struct stat& info, bool exists) {
  if (exists)
    return ::fchmod(fd, info.st_mode & 0777) == 0 &&
           (::geteuid() != 0 || ::fchown(fd, info.st_uid, info.st_gid) == 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return ::fchmod(fd, 0666 & ~mask) == 0;
}

std::string DirOF(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The rename is on the disk once the directory is; the file's own bytes
// already are, so a failure here loses nothing that was asked for.
void SyncDIR(const std::string& dir) {
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// A FIFO opened for reading waits for a writer; where only a file may be
// read it is opened without waiting and then refused.
bool ReadWHOLE(const std::string& path, size_t limit, ReadFROM from, std::string& bytes, std::string& why) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (from == ReadFROM::FILES ? O_NONBLOCK : 0));
  if (fd < 0) return RefuseERRNO(why);
  why = KindFAULT(fd, limit, from);
  bool read = why.empty();
  if (read && from == ReadFROM::FILES && ::fcntl(fd, F_SETFL, 0) != 0) read = RefuseERRNO(why);
  if (read) read = ReadALL(fd, limit, bytes, why);
  ::close(fd);
  if (!read) bytes.clear();
  return read;
}

// The temporary name is short and fixed in length, so that it fits
// wherever the target's name does, however long that is; a leading dot
// keeps it out of the file picker should the emulator die before the rename.
bool WriteREPLACING(const std::string& path, const void* bytes, size_t size, std::string& why) {
  std::string target;
  struct stat info;
  bool exists = false;
  if (!ReplacedFILE(path, target, info, exists, why)) return false;
  std::string temp = DirOF(target) + ".zav-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return RefuseERRNO(why);
  bool done = ModeAsBEFORE(fd, info, exists) && WriteALL(fd, static_cast<const char*>(bytes), size) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && done) done = false, error = errno;
  if (done && ::rename(temp.c_str(), target.c_str()) == 0) {
    SyncDIR(DirOF(target));
    return true;
  }
  if (done) error = errno;
  ::unlink(temp.c_str());
  errno = error;
  return RefuseERRNO(why);
}

void KeepINPUT(std::FILE* file, const std::string& what) {
  Keep(fileno(file), "it is a file this run reads (" + what + ")", true);
}

void KeepInputPATH(const std::string& path, const std::string& what) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) Keep(fd, "it is a file this run reads (" + what + ")", true);
  ::close(fd);
}

bool SamePLACE(const FilePLACE& a, const FilePLACE& b) {
  if (a.exists != b.exists) return false;
  return a.exists ? a.dev == b.dev && a.ino == b.ino : a.path == b.path;
}

bool InputPLACE(const std::string& path, FilePLACE& place) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return false;
  place = {true, info.st_dev, info.st_ino, {}};
  return true;
}

bool OutputPLACE(const std::string& path, FilePLACE& place, std::string& why) {
  std::string target;
  struct stat info;
  bool exists = false;
  if (!ReplacedFILE(path, target, info, exists, why)) return false;
  if (exists) {
    place = {true, info.st_dev, info.st_ino, {}};
    return true;
  }
  const std::string dir = DirOF(path), name = path.substr(dir.size());
  if (name.empty()) return Refuse(why, "it is a directory");
  char* real = ::realpath(dir.empty() ? "." : dir.c_str(), nullptr);
  if (!real) return RefuseERRNO(why);
  const std::string canonical = real;
  std::free(real);
  place = {false, 0, 0, canonical + "/" + name};
  // A name that cannot be made there is refused before any output is.
  return ::access(canonical.c_str(), W_OK) == 0 || RefuseERRNO(why);
}

// A FIFO opened for writing would wait for a reader, and a device would
// take what is written: the file is looked at first, opened without
// waiting, and what was opened looked at again before a byte is cut.
std::FILE* OpenWRITING(const std::string& path, const std::string& what, std::string& why) {
  std::string target;
  struct stat info;
  bool exists = false;
  if (!ReplacedFILE(path, target, info, exists, why)) return nullptr;
  const int fd = exists ? ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)
                        : ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return RefuseERRNO(why), nullptr;
  struct stat opened;
  bool ok = ::fstat(fd, &opened) == 0 || RefuseERRNO(why);
  if (ok && !S_ISREG(opened.st_mode)) ok = Refuse(why, "it is not a regular file");
  if (ok && exists && (opened.st_dev != info.st_dev || opened.st_ino != info.st_ino))
    ok = Refuse(why, "it was replaced while it was opened");
  if (ok && exists && ::ftruncate(fd, 0) != 0) ok = RefuseERRNO(why);
  if (ok && ::fcntl(fd, F_SETFL, 0) != 0) ok = RefuseERRNO(why);
  std::FILE* file = ok ? ::fdopen(fd, "w") : nullptr;
  if (ok && !file) RefuseERRNO(why);
  if (!file) {
    ::close(fd);
    return nullptr;
  }
  Keep(fd, "it is a file this run writes (" + what + ")", false);
  return file;
}

int CloseWRITING(std::FILE* file) {
  struct stat info;
  if (::fstat(fileno(file), &info) == 0)
    Kept.erase(std::remove_if(Kept.begin(), Kept.end(),
                              [&](const KeptFILE& kept) {
                                return kept.held < 0 && kept.dev == info.st_dev && kept.ino == info.st_ino;
                              }),
               Kept.end());
  return std::fclose(file);
}
