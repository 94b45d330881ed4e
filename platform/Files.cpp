#include "platform/Files.h"
#include "platform/RawFiles.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/Exceptions.h"
#include "platform/TextCase.h"

namespace fs = std::filesystem;

std::string NormalizePath(const std::string& path) {
  std::string r = path;
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

static bool HasDriveLetter(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

bool IsAbsolutePath(const std::string& path) {
  std::string p = NormalizePath(path);
  return (!p.empty() && p[0] == '/') || HasDriveLetter(p);
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && (path.back() == '/' || path.back() == '\\')) return path;
  return path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
  std::string r = path;
  while (r.size() > 1 && (r.back() == '/' || r.back() == '\\'))
    r.pop_back();
  return r;
}

static size_t LastDelim(const std::string& s) {
  size_t p = s.find_last_of("/\\");
  if (p == std::string::npos && HasDriveLetter(s)) return 1;
  return p;
}

std::string ExtractFilePath(const std::string& fileName) {
  size_t p = LastDelim(fileName);
  return p == std::string::npos ? std::string() : fileName.substr(0, p + 1);
}

std::string ExtractFileDir(const std::string& fileName) {
  size_t p = LastDelim(fileName);
  if (p == std::string::npos) return "";
  if (p == 0) return fileName.substr(0, 1);
  return fileName.substr(0, fileName[p] == ':' ? p + 1 : p);
}

std::string ExtractFileName(const std::string& fileName) {
  size_t p = LastDelim(fileName);
  return p == std::string::npos ? fileName : fileName.substr(p + 1);
}

std::string ExtractFileExt(const std::string& fileName) {
  size_t d = LastDelim(fileName);
  size_t p = fileName.find_last_of('.');
  if (p == std::string::npos || (d != std::string::npos && p < d)) return "";
  return fileName.substr(p);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& ext) {
  size_t d = LastDelim(fileName);
  size_t p = fileName.find_last_of('.');
  if (p == std::string::npos || (d != std::string::npos && p < d)) return fileName + ext;
  return fileName.substr(0, p) + ext;
}

// Whether an absolute path is already in the form lexically_normal gives:
// no empty, "." or ".." element before its last separator or after it.
static bool PlainAbsolutePath(const std::string& p) {
  if (p.empty() || p[0] != '/') return false;
  size_t start = 1;
  for (;;) {
    const size_t end = std::min(p.find('/', start), p.size());
    const size_t n = end - start;
    if (n == 0 && end < p.size()) return false; // "//"
    if (n == 1 && p[start] == '.') return false;
    if (n == 2 && p[start] == '.' && p[start + 1] == '.') return false;
    if (end == p.size()) return true;
    start = end + 1;
  }
}

std::string ExpandFileName(const std::string& fileName) {
  std::string p = NormalizePath(fileName);
  // The project's own path is asked for at every calculation's start.
  if (HasDriveLetter(p) || PlainAbsolutePath(p)) return p;
  std::error_code ec;
  fs::path abs = fs::absolute(fs::path(p), ec);
  if (ec) return p;
  return abs.lexically_normal().string();
}

std::string ExtractRelativePath(const std::string& baseDir, const std::string& fileName) {
  std::string base = IncludeTrailingPathDelimiter(NormalizePath(baseDir));
  std::string file = NormalizePath(fileName);
  if (file.size() > base.size() && zol::SameTextAscii(file.substr(0, base.size()), base))
    return file.substr(base.size());
  return file;
}

bool FileExists(const std::string& fileName) {
  // What is_regular_file answers, from one stat() without building a path:
  // this runs wherever a file name is made full.
  struct stat st;
  return !fileName.empty() && ::stat(NormalizePath(fileName).c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_directory(fs::path(NormalizePath(dir)), ec);
}

bool ForceDirectories(const std::string& dir) {
  if (dir.empty()) return false;
  std::error_code ec;
  fs::create_directories(fs::path(ExcludeTrailingPathDelimiter(NormalizePath(dir))), ec);
  return DirectoryExists(dir);
}

bool DeleteFile(const std::string& fileName) {
  std::error_code ec;
  return fs::remove(fs::path(NormalizePath(fileName)), ec) && !ec;
}

bool RenameFile(const std::string& oldName, const std::string& newName) {
  std::error_code ec;
  if (FileExists(newName)) return false;
  fs::rename(fs::path(NormalizePath(oldName)), fs::path(NormalizePath(newName)), ec);
  return !ec;
}

bool CopyFileTo(const std::string& source, const std::string& dest, bool failIfExists) {
  std::error_code ec;
  auto opts = failIfExists ? fs::copy_options::none : fs::copy_options::overwrite_existing;
  return fs::copy_file(fs::path(NormalizePath(source)), fs::path(NormalizePath(dest)), opts, ec) &&
         !ec;
}

TDateTime FileDateTime(const std::string& fileName) {
  std::error_code ec;
  auto t = fs::last_write_time(fs::path(NormalizePath(fileName)), ec);
  if (ec) return -1;
  auto sys = std::chrono::file_clock::to_sys(t);
  double secs = std::chrono::duration<double>(sys.time_since_epoch()).count();
  return 25569.0 + secs / 86400.0; // 1970-01-01 is day 25569 after 1899-12-30
}

static bool MaskMatches(const char* mask, const char* name) {
  for (; *mask; ++mask, ++name) {
    if (*mask == '*') {
      for (const char* n = name;; ++n) {
        if (MaskMatches(mask + 1, n)) return true;
        if (!*n) return false;
      }
    }
    if (!*name) return false;
    char a = *mask, b = *name;
    if (a >= 'a' && a <= 'z') a = char(a - 32);
    if (b >= 'a' && b <= 'z') b = char(b - 32);
    if (a != '?' && a != b) return false;
  }
  return *name == 0;
}

std::vector<std::string> ListFiles(const std::string& dir, const std::string& mask) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(fs::path(NormalizePath(dir)), ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    if (MaskMatches(mask.c_str(), name.c_str())) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFileBytes(const std::string& fileName) {
  const int fd = ::open(NormalizePath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". No such file or directory");
  // Read to the end (a file may grow while it is read); an error stops the
  // read with the bytes read so far, as a stream copy does.
  struct stat st;
  const size_t expected =
      ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  std::string bytes(expected + 1, '\0');
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() * 2 + 4096);
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return bytes;
}

// Writes all bytes to fd; false on any error (a full disk included).
namespace {
std::atomic<int> InjectedWriteErrno{0};
}

void InjectWriteFailure(int Errno) {
  InjectedWriteErrno = Errno;
}

bool WriteAllBytes(int Fd, const char* Data, size_t Size) {
  if (const int e = InjectedWriteErrno.load(); e != 0 && Size > 0) {
    errno = e;
    return false;
  }
  size_t done = 0;
  while (done < Size) {
    const ssize_t n = ::write(Fd, Data + done, Size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

static bool WriteAll(int fd, const std::string& bytes) {
  return WriteAllBytes(fd, bytes.data(), bytes.size());
}

void WriteFileBytes(const std::string& fileName, const std::string& bytes) {
  std::string path = NormalizePath(fileName);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw EFCreateError("Cannot create file \"" + fileName + "\"");
  bool ok = WriteAll(fd, bytes);
  if (::close(fd) != 0) ok = false;
  if (!ok) throw EWriteError("Stream write error");
}

TFileStamp FileStampOf(const std::string& fileName) {
  TFileStamp stamp;
  OutputPathKind(fileName, &stamp);
  return stamp;
}

TOutputPathKind OutputPathKind(const std::string& fileName, TFileStamp* Stamp) {
  if (Stamp) *Stamp = {};
  struct stat st;
  if (::stat(NormalizePath(fileName).c_str(), &st) != 0)
    return errno == ENOENT ? opkMissing : opkOther;
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return opkStream;
  if (!S_ISREG(st.st_mode)) return opkOther;
  if (Stamp)
    *Stamp = {static_cast<int64_t>(st.st_size),
              static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  return st.st_size == 0 ? opkEmpty : opkRegular;
}

bool OutputFileMayBeReplaced(const std::string& fileName, const std::string& headerLine) {
  const std::string path = NormalizePath(fileName);
  const TOutputPathKind kind = OutputPathKind(path);
  if (kind == opkMissing || kind == opkEmpty) return true;
  if (kind != opkRegular) return false;
  if (headerLine.empty()) return false;
  // Only as much as the header and its line end is read.
  std::ifstream in(path, std::ios::binary);
  std::string first(headerLine.size() + 1, '\0');
  in.read(first.data(), static_cast<std::streamsize>(first.size()));
  first.resize(static_cast<size_t>(in.gcount()));
  if (first.compare(0, headerLine.size(), headerLine) != 0) return false;
  return first.size() == headerLine.size() || first.back() == '\r' || first.back() == '\n';
}

namespace {
const char* KindOfFile(mode_t Mode) {
  if (S_ISDIR(Mode)) return "a folder";
  if (S_ISFIFO(Mode)) return "a FIFO";
  if (S_ISCHR(Mode)) return "a character device";
  if (S_ISBLK(Mode)) return "a block device";
  if (S_ISSOCK(Mode)) return "a socket";
  return S_ISREG(Mode) ? "" : "no regular file";
}
} // namespace

std::string NotARegularFile(const std::string& fileName) {
  const std::string path = NormalizePath(fileName);
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::string(); // nothing there
  if (!S_ISLNK(st.st_mode)) return KindOfFile(st.st_mode);
  const std::string target = FollowLinks(path);
  if (::stat(path.c_str(), &st) != 0)
    return "a link to " + target + ", where nothing is (" + std::strerror(errno) + ")";
  const std::string kind = KindOfFile(st.st_mode);
  return kind.empty() ? kind : "a link to " + target + ", which is " + kind;
}

std::string FollowLinks(const std::string& fileName) {
  std::string path = NormalizePath(fileName);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
    const ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size() - 1);
    if (n < 0) return path;
    std::string target(buf.data(), static_cast<size_t>(n));
    if (target.empty() || target[0] != '/') {
      const size_t slash = path.find_last_of('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = target;
  }
  return path; // a loop: opening it reports ELOOP
}

std::string TemporaryNameFor(const std::string& target) {
  return target + ".tmp" + std::to_string(::getpid());
}

void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix,
                            const std::string& suffix) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir.empty() ? "." : dir, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string pid = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9) continue;
    const long id = std::stol(pid);
    if (id > 0 && id != ::getpid() && ::kill(static_cast<pid_t>(id), 0) != 0 && errno == ESRCH)
      ::unlink(it->path().c_str());
  }
}

namespace {
[[noreturn]] void CannotCreate(const std::string& fileName, int err) {
  throw EFCreateError("Cannot create file \"" + fileName + "\": " + std::strerror(err));
}

// A FIFO or character device opened for writing without waiting for a
// reader; written like a file from there on.
int OpenStream(const std::string& fileName, const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENXIO)
      throw EFCreateError("Cannot create file \"" + fileName + "\": no process reads it");
    CannotCreate(fileName, errno);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Makes a rename in a folder durable.
void SyncFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
} // namespace

TReplacedFile::TReplacedFile(const std::string& fileName)
    : FName(fileName), FTarget(FollowLinks(fileName)) {
  struct stat st {};
  if (::stat(FTarget.c_str(), &st) == 0) {
    FStream = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
    if (!FStream && !S_ISREG(st.st_mode))
      CannotCreate(FName, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    FExisted = true;
    FMode = st.st_mode & 07777;
  }
  if (FStream) {
    FTemporary = TemporaryNameFor(zol::TempFolder() + "zol-stream");
  } else {
    const size_t slash = FTarget.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : FTarget.substr(0, slash);
    RemoveStaleTemporaries(slash == 0 ? "/" : dir, FTarget.substr(slash + 1) + ".tmp");
    FTemporary = TemporaryNameFor(FTarget);
  }
  ::unlink(FTemporary.c_str());
}

TReplacedFile::~TReplacedFile() {
  if (!FTemporary.empty()) ::unlink(FTemporary.c_str());
}

void TReplacedFile::Commit() {
  if (FTemporary.empty()) throw EFCreateError("Cannot create file \"" + FName + "\"");
  if (FStream) {
    const std::string bytes = ReadFileBytes(FTemporary);
    const int fd = OpenStream(FName, FTarget);
    errno = 0;
    bool ok = WriteAll(fd, bytes);
    const int err = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) CannotCreate(FName, err ? err : ENOSPC);
  } else {
    // Flushed before the rename, so that a crash leaves the old file or the
    // whole new one.
    const int fd = ::open(FTemporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
      const int err = errno;
      if (fd >= 0) ::close(fd);
      CannotCreate(FName, err);
    }
    ::close(fd);
    if (FExisted) ::chmod(FTemporary.c_str(), static_cast<mode_t>(FMode));
    if (::rename(FTemporary.c_str(), FTarget.c_str()) != 0) CannotCreate(FName, errno);
    SyncFolder(FTarget);
  }
  ::unlink(FTemporary.c_str());
  FTemporary.clear();
}

void WriteFileAtomically(const std::string& fileName, const std::string& bytes, int newMode) {
  TReplacedFile file(fileName);
  if (file.IsStream()) {
    const int fd = OpenStream(fileName, file.Target());
    errno = 0;
    bool ok = WriteAll(fd, bytes);
    const int err = errno;
    if (::close(fd) != 0) ok = false;
    if (!ok) CannotCreate(fileName, err ? err : ENOSPC);
    return;
  }
  const int fd = ::open(file.WriteName().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                        static_cast<mode_t>(newMode));
  if (fd < 0) CannotCreate(fileName, errno);
  errno = 0;
  bool ok = WriteAll(fd, bytes);
  const int err = errno;
  if (::close(fd) != 0) ok = false;
  if (!ok) CannotCreate(fileName, err ? err : ENOSPC);
  file.Commit();
}

namespace zol {

std::string FindFileIgnoringCase(const std::string& fileName) {
  std::string p = NormalizePath(fileName);
  if (FileExists(p)) return p;
  std::string dir = ExtractFilePath(p);
  std::string name = ExtractFileName(p);
  std::string searchDir = dir.empty() ? std::string(".") : dir;
  if (!DirectoryExists(searchDir)) {
    // The folder itself may differ in case: resolve it first.
    std::string parent = FindFileIgnoringCase(ExcludeTrailingPathDelimiter(dir));
    if (parent.empty()) return "";
    searchDir = parent;
    dir = IncludeTrailingPathDelimiter(parent);
  }
  std::error_code ec;
  for (auto it = fs::directory_iterator(fs::path(searchDir), ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameTextAscii(entry, name)) return dir + entry;
  }
  return "";
}

static std::string EnvFolder(const char* overrideVar, const char* xdgVar, const char* homeSub) {
  if (const char* o = std::getenv(overrideVar); o && *o) return IncludeTrailingPathDelimiter(o);
  if (xdgVar)
    if (const char* x = std::getenv(xdgVar); x && *x) return IncludeTrailingPathDelimiter(x);
  const char* home = std::getenv("HOME");
  std::string h = (home && *home) ? home : "/tmp";
  return IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(h) + homeSub);
}

std::string AppDataFolder() {
  return EnvFolder("ZOL_APPDATA_DIR", "XDG_CONFIG_HOME", ".config");
}

std::string DocumentsFolder() {
  return EnvFolder("ZOL_DOCUMENTS_DIR", "XDG_DOCUMENTS_DIR", "Documents");
}

std::string ModuleFileName() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModuleFileName), &info) && info.dli_fname)
    return ExpandFileName(info.dli_fname);
  return "";
}

std::string ApplicationFolder() {
  if (const char* o = std::getenv("ZOL_APP_DIR"); o && *o) return IncludeTrailingPathDelimiter(o);
  return ExtractFilePath(ModuleFileName());
}

std::string TempFolder() {
  if (const char* t = std::getenv("TMPDIR"); t && *t) return IncludeTrailingPathDelimiter(t);
  return "/tmp/";
}

} // namespace zol
