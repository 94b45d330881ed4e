/*
 * Helpers that tests share for the world outside the model: temporary folders, recorded dialogs,
 * shell programs, spoiled database templates and file permissions. The classes undo in their
 * destructors what their constructors set up, so a test holds them as locals. Program calls go
 * through the shell, with ShellWord quoting what must stay one word.
 */
#include "TestSupport.h"
#include "DeadProcess.h"
#include "TemplateFiles.h"
#include "platform/Files.h"
#include "platform/TextCase.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <atomic>
#include <filesystem>

namespace fs = std::filesystem;

namespace zol::test {

// Process number and counter make the name, so process 812 gets zoltest-812-0, then zoltest-812-1.
// A folder left by an earlier process with the same number is emptied first.
TempDir::TempDir() {
  static std::atomic<int> counter{0};
  fs::path base = fs::temp_directory_path() /
                  ("zoltest-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(base);
  fs::create_directories(base);
  path_ = base.string() + "/";
}

TempDir::~TempDir() {
  // The error code keeps remove_all from throwing out of a destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string DataFile(const std::string& name) {
  return std::string(ZOL_TEST_DATA_DIR) + "/" + name;
}

DialogScope::DialogScope() {
  ClearDialogLog();
  ClearDialogAnswers();
}

DialogScope::~DialogScope() {
  ClearDialogLog();
  ClearDialogAnswers();
}

std::vector<std::string> MessageTexts() {
  std::vector<std::string> texts;
  for (const auto& r : DialogLog())
    if (r.Kind == dkMessage) texts.push_back(r.Text);
  return texts;
}

bool AnyMessageContains(const std::string& Text) {
  for (const std::string& m : MessageTexts())
    if (m.find(Text) != std::string::npos) return true;
  return false;
}

bool HaveProgram(const std::string& Name) {
  return std::system(("command -v " + ShellWord(Name) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string MissingProgram(const std::string& Name, const std::string& Package) {
  return Name + " is not installed (package " + Package +
         ", which scripts/install-deps.sh installs)";
}

ProgramRun RunProgram(const std::string& CommandLine) {
  ProgramRun run;
  // The parentheses make 2>&1 cover the whole command line, also one of several commands.
  FILE* p = ::popen(("(" + CommandLine + ") 2>&1").c_str(), "r");
  if (!p) {
    run.Output = "cannot start: " + CommandLine;
    return run;
  }
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p))
    run.Output.append(buf, n);
  const int raw = ::pclose(p);
  // pclose returns a wait status, not the exit code: on Linux exit code 3 arrives as 768.
  run.Status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
  return run;
}

void WriteTemplateWithItsRecord(const std::string& Template, const std::string& Bytes) {
  WriteFileBytes(Template, Bytes);
  // The hash is taken over the bytes as given, damage included, so the record agrees with them.
  const uint64_t h = HashText(Bytes, false, TemplateRecordHashSeed); // as the copy takes it
  char record[64];
  std::snprintf(record, sizeof record, "%lld %016llx\n", static_cast<long long>(Bytes.size()),
                static_cast<unsigned long long>(h));
  WriteFileBytes(Template + ".check", record);
}

// Page counts from 0: page 2 is bytes 8192 to 12287. A short last page is turned up to its end,
// and a page beyond the end changes nothing.
std::string WithPageDamaged(std::string Bytes, size_t Page) {
  for (size_t i = Page * 4096; i < (Page + 1) * 4096 && i < Bytes.size(); ++i)
    Bytes[i] = static_cast<char>(~Bytes[i]);
  return Bytes;
}

// A quote inside the text closes the word, adds an escaped quote and opens it again: a'b becomes
// 'a'\''b'.
std::string ShellWord(const std::string& Text) {
  std::string q = "'";
  for (char c : Text)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The old modes are read before they are changed, and changed before the switch of user, since
// "nobody" could not change another user's files.
WriteProtectedFile::WriteProtectedFile(const std::string& file)
    : file_(file), dir_(fs::path(file).parent_path().string()) {
  struct stat st {};
  if (::stat(file_.c_str(), &st) == 0) fileMode_ = st.st_mode & 07777;
  if (::stat(dir_.c_str(), &st) == 0) dirMode_ = st.st_mode & 07777;
  ::chmod(file_.c_str(), 0444);
  ::chmod(dir_.c_str(), 0555);
  if (::geteuid() == 0) {
    constexpr uid_t kNobody = 65534;
    switched_ = ::setresuid(kNobody, kNobody, 0) == 0;
    if (!switched_) return;
  }
  // access() judges by the real user, which is why the switch changes that one too.
  binds_ = ::access(file_.c_str(), R_OK) == 0 && ::access(file_.c_str(), W_OK) != 0 &&
           ::access(dir_.c_str(), W_OK) != 0;
}

WriteProtectedFile::~WriteProtectedFile() {
  // Root must be back before the modes are restored.
  if (switched_) ::setresuid(0, 0, 0);
  ::chmod(dir_.c_str(), dirMode_);
  ::chmod(file_.c_str(), fileMode_);
}

int DeadProcess() {
  const pid_t pid = ::fork();
  // _exit leaves without running the exit handlers or flushing the buffers copied from the parent.
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // waitpid has collected the child; uncollected, it would still count as an existing process.
  return pid;
}

} // namespace zol::test
