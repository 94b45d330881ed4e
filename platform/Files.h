// Files, folders and paths. Paths are held with "/" separators; stored
// Windows paths ("\" separators, drive letters) are read through
// NormalizePath. A stored relative file that is not found with its exact case
// is looked up without regard to case in its folder (FindFileIgnoringCase).
// The special folders map to XDG folders, and each can be overridden by an
// environment variable so that tests never touch a real home folder:
//   ZOL_APPDATA_DIR, ZOL_DOCUMENTS_DIR, ZOL_APP_DIR.
#pragma once

#include <string>
#include <vector>

#include "platform/Types.h"

constexpr char PathDelim = '/';

// "\" becomes "/"; a path that begins with a drive letter ("C:") keeps it.
std::string NormalizePath(const std::string& path);
// True for "/..." and for Windows forms "C:\...", "C:/...", "\\server\...".
bool IsAbsolutePath(const std::string& path);

std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExcludeTrailingPathDelimiter(const std::string& path);
std::string ExtractFilePath(const std::string& fileName); // with trailing "/"
std::string ExtractFileDir(const std::string& fileName);  // without it
std::string ExtractFileName(const std::string& fileName);
std::string ExtractFileExt(const std::string& fileName); // with the dot, "" if none
std::string ChangeFileExt(const std::string& fileName, const std::string& ext);
std::string ExpandFileName(const std::string& fileName);
// fileName relative to baseDir (baseDir is a folder); unchanged when unrelated.
std::string ExtractRelativePath(const std::string& baseDir, const std::string& fileName);

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& dir);
bool ForceDirectories(const std::string& dir);
bool DeleteFile(const std::string& fileName);
bool RenameFile(const std::string& oldName, const std::string& newName);
bool CopyFileTo(const std::string& source, const std::string& dest, bool failIfExists);
// Last modification time, or -1 when the file does not exist.
TDateTime FileDateTime(const std::string& fileName);
// The file names (not paths) in dir matching a simple "*"/"?" mask, sorted.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& mask = "*");

// Reads or writes a whole file as bytes; ReadFileBytes raises EFOpenError.
std::string ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, const std::string& bytes);
// Writing a file: one rule for every file the system writes. A symbolic link
// is followed to its end (the last link possibly dangling: its target is
// created) and the link stays. A regular file, or a path where nothing is, is
// written under a temporary name in the target's folder (the target's name,
// ".tmp" and the process ID), flushed to disk and renamed over the target: the
// target is either the old file or the complete new one, also after a full
// disk, a crash or a kill. A FIFO or character device is written directly,
// opened without waiting for a reader. Anything else (a folder, a socket) is
// refused.
//
// The file a name leads to: symbolic links followed to their end.
std::string FollowLinks(const std::string& fileName);
// The temporary name under which this process writes target.
std::string TemporaryNameFor(const std::string& target);
// Removes the files "PREFIX<PID>SUFFIX" in dir whose process is gone: the
// temporaries of writers that were killed.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix,
                            const std::string& suffix = std::string());

// A file being written by the rule above, for writers that need a file name
// to write to (a library that opens the file itself): write to WriteName(),
// then Commit(). An uncommitted temporary is removed with the object. A
// stream target gets a temporary in the temporary folder whose bytes Commit
// copies to it. The constructor removes the stale temporaries of the target
// and raises EFCreateError for a target that is neither a file nor a stream.
class TReplacedFile {
public:
  explicit TReplacedFile(const std::string& fileName);
  ~TReplacedFile();
  TReplacedFile(const TReplacedFile&) = delete;
  TReplacedFile& operator=(const TReplacedFile&) = delete;

  const std::string& Target() const { return FTarget; }
  const std::string& WriteName() const { return FTemporary; }
  // A FIFO or character device (written directly by WriteFileAtomically).
  bool IsStream() const { return FStream; }
  // Renames the temporary over the target (a rewritten file keeps its mode)
  // or copies it to the stream; raises EFCreateError with the reason.
  void Commit();

private:
  std::string FName, FTarget, FTemporary;
  bool FStream = false, FExisted = false;
  unsigned FMode = 0;
};

// The rule above for bytes at hand. A new file gets newMode (less the umask);
// a rewritten one keeps its mode. Raises EFCreateError.
void WriteFileAtomically(const std::string& fileName, const std::string& bytes, int newMode = 0666);
// What stands at a path that a project names for a run's output file.
enum TOutputPathKind {
  opkMissing, // nothing: the run creates the file
  opkEmpty,   // an empty regular file: nothing is lost by replacing it
  opkRegular, // a regular file with content
  opkStream,  // a FIFO or character device: written directly, opened without blocking
  opkOther    // a folder, socket, block device, or a path that cannot be looked at
};
// The size and last modification time (nanoseconds since the epoch) of a
// regular file, by which a writer that recorded them knows its file again.
// Size is -1 when there is no regular file.
struct TFileStamp {
  int64_t Size = -1;
  int64_t Time = 0;
  bool operator==(const TFileStamp&) const = default;
};
// The stamp of the regular file at fileName (links followed); Size -1 when
// there is none.
TFileStamp FileStampOf(const std::string& fileName);
// Links are followed; Stamp (when given) receives a regular file's stamp.
TOutputPathKind OutputPathKind(const std::string& fileName, TFileStamp* Stamp = nullptr);
// Whether a run may create or truncate the output file fileName that a
// project names: no file of that name exists, or it is a regular file that
// is empty or whose first line is headerLine (the line the system writes
// first there, so one it wrote before). Anybody else's file is never
// truncated; neither is a device, pipe or folder.
bool OutputFileMayBeReplaced(const std::string& fileName, const std::string& headerLine);

namespace zol {
// The path of an existing file: fileName itself, else (when its folder exists)
// the entry of that folder whose name equals it without regard to case; "" when
// neither exists. Stored Windows separators are accepted.
std::string FindFileIgnoringCase(const std::string& fileName);

// The user's application data folder (XDG config home), with trailing "/".
std::string AppDataFolder();
// The user's documents folder, with trailing "/".
std::string DocumentsFolder();
// The folder of libzol.so (or the running program), with trailing "/".
std::string ApplicationFolder();
// The system's temporary folder, with trailing "/".
std::string TempFolder();
// The file name of the module that holds this code.
std::string ModuleFileName();
} // namespace zol
