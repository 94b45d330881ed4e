#include "TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

namespace fs = std::filesystem;

namespace zol::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  fs::path base = fs::temp_directory_path() /
                  ("zoltest-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(base);
  fs::create_directories(base);
  path_ = base.string() + "/";
}

TempDir::~TempDir() {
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
  binds_ = ::access(file_.c_str(), R_OK) == 0 && ::access(file_.c_str(), W_OK) != 0 &&
           ::access(dir_.c_str(), W_OK) != 0;
}

WriteProtectedFile::~WriteProtectedFile() {
  if (switched_) ::setresuid(0, 0, 0);
  ::chmod(dir_.c_str(), dirMode_);
  ::chmod(file_.c_str(), fileMode_);
}

} // namespace zol::test
