// Shared test helpers: a private temporary folder, the fixture folder and
// access to what the dialog service recorded.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Application.h"

namespace zol::test {

// A fresh folder under the system's temp folder, removed with its contents
// when the object goes away. Path() ends with "/".
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + name; }

private:
  std::string path_;
};

// The path of a fixture under tests/data/.
std::string DataFile(const std::string& name);

// Clears the dialog log and queued answers when created and when destroyed.
class DialogScope {
public:
  DialogScope();
  ~DialogScope();
  const std::vector<TDialogRecord>& Log() const { return DialogLog(); }
};

// Runs Action at every ProcessMessages while it exists.
class MessageHook {
public:
  explicit MessageHook(std::function<void()> Action)
      : id_(Application->AddMessageHook(std::move(Action))) {}
  ~MessageHook() { Application->RemoveMessageHook(id_); }
  MessageHook(const MessageHook&) = delete;
  MessageHook& operator=(const MessageHook&) = delete;

private:
  int id_;
};

// The texts of the recorded message dialogs, oldest first.
std::vector<std::string> MessageTexts();
// Whether a recorded message dialog's text holds Text.
bool AnyMessageContains(const std::string& Text);

// Outside programs that tests read their results with (converters, the
// database's command-line tool, python3). Each is installed by
// scripts/install-deps.sh; a test whose program is absent skips, naming the
// package that brings it.
struct ProgramRun {
  int Status = -1;    // the exit status, -1 when it did not exit normally
  std::string Output; // standard output and standard error, interleaved
};
bool HaveProgram(const std::string& Name);
// "NAME is not installed (package PACKAGE, which scripts/install-deps.sh
// installs)": the reason a test gives when it skips.
std::string MissingProgram(const std::string& Name, const std::string& Package);
// Runs a shell command line, its standard error joined to its output.
ProgramRun RunProgram(const std::string& CommandLine);
// Quotes a text for the shell, as one word.
std::string ShellWord(const std::string& Text);

// Takes write access to a file and its folder away for its lifetime. Root
// writes whatever the permissions say, so a process running as root acts as
// an ordinary user meanwhile (real and effective user "nobody", root kept as
// the saved user to return to). Binds() tells whether the protection holds:
// false when root could not switch or the file cannot be read as that user.
class WriteProtectedFile {
public:
  explicit WriteProtectedFile(const std::string& file);
  ~WriteProtectedFile();
  WriteProtectedFile(const WriteProtectedFile&) = delete;
  WriteProtectedFile& operator=(const WriteProtectedFile&) = delete;
  bool Binds() const { return binds_; }

private:
  std::string file_, dir_;
  unsigned fileMode_ = 0644, dirMode_ = 0755;
  bool switched_ = false;
  bool binds_ = false;
};

} // namespace zol::test
