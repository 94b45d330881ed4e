#include "platform/Files.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
static bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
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

void WriteFileAtomically(const std::string& fileName, const std::string& bytes, int newMode) {
  std::string path = NormalizePath(fileName);
  struct stat st;
  mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode_t(newMode);
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) throw EFCreateError("Cannot create file \"" + fileName + "\"");
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    throw EFCreateError("Cannot create file \"" + fileName + "\"");
  }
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
