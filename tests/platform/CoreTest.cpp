#include <filesystem>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DeadProcess.h"
#include "TestSupport.h"
#include "platform/Application.h"
#include "platform/Classes.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/MessageEcho.h"
#include "platform/Startup.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<std::string>* gFreed = nullptr;

class TTracked : public TComponent {
public:
  ZOL_CLASS(TTracked)
  explicit TTracked(TComponent* AOwner) : TComponent(AOwner) {}
  ~TTracked() override {
    if (gFreed) gFreed->push_back(Name());
  }
  TComponent* Watched = nullptr;

protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove && c == Watched) Watched = nullptr;
  }
};

class TTrackedChild : public TTracked {
public:
  ZOL_CLASS(TTrackedChild)
  using TTracked::TTracked;
};

ZOL_REGISTER_CLASS(TTracked, TComponent)
ZOL_REGISTER_CLASS(TTrackedChild, TTracked)

TEST(Components, OwnerFreesOwnedInReverseCreationOrder) {
  std::vector<std::string> freed;
  gFreed = &freed;
  {
    TTracked owner(nullptr);
    owner.SetName("owner");
    for (const char* n : {"a", "b", "c"})
      (new TTracked(&owner))->SetName(n);
    EXPECT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(owner.FindComponent("B")->Name(), "b");
    EXPECT_EQ(owner.FindComponent("x"), nullptr);
  }
  gFreed = nullptr;
  // The owner's own destructor body runs first, then it frees what it owns.
  EXPECT_EQ(freed, (std::vector<std::string>{"owner", "c", "b", "a"}));
}

TEST(Components, FreeNotificationClearsReferences) {
  TTracked watcher(nullptr);
  auto* watched = new TTracked(nullptr);
  watcher.Watched = watched;
  watched->FreeNotification(&watcher);
  delete watched;
  EXPECT_EQ(watcher.Watched, nullptr);
  // Freeing a component that someone owns takes it out of the owner's list.
  TTracked owner(nullptr);
  delete new TTracked(&owner);
  EXPECT_EQ(owner.ComponentCount(), 0);
}

// A component watched by more than the two it holds in place, and by fewer
// again: each watcher still there hears of its going once, those that gave
// up watching do not. A component that owns nothing answers as an empty
// owner and starts owning with the first.
TEST(Components, FreeNotificationsBeyondTheFewHeldInPlace) {
  for (int watchers : {1, 2, 3, 7}) {
    SCOPED_TRACE(watchers);
    std::vector<std::unique_ptr<TTracked>> w;
    auto* watched = new TTracked(nullptr);
    for (int i = 0; i < watchers; ++i) {
      w.push_back(std::make_unique<TTracked>(nullptr));
      w.back()->Watched = watched;
      watched->FreeNotification(w.back().get());
      watched->FreeNotification(w.back().get()); // once is enough
    }
    // Every second one gives up, then the first comes back.
    for (int i = 0; i < watchers; i += 2)
      watched->RemoveFreeNotification(w[i].get());
    watched->FreeNotification(w[0].get());
    // A watcher freed first is forgotten by the one it watched.
    if (watchers > 1) w[1].reset();
    delete watched;
    for (int i = 0; i < watchers; ++i) {
      if (!w[i]) continue;
      const bool told = i == 0 || i % 2 == 1;
      EXPECT_EQ(w[i]->Watched == nullptr, told) << i;
    }
  }
  TTracked alone(nullptr);
  EXPECT_EQ(alone.ComponentCount(), 0);
  EXPECT_THROW(alone.Components(0), std::out_of_range);
  EXPECT_EQ(alone.FindComponent("a"), nullptr);
  auto* a = new TTracked(&alone);
  a->SetName("a");
  EXPECT_EQ(alone.FindComponent("A"), a);
  EXPECT_EQ(alone.Components(0), a);
}

TEST(ClassRegistry, CreatesByNameIgnoringCaseAndKnowsAncestry) {
  TComponent owner(nullptr);
  TComponent* c = CreateByClassName("ttrackedchild", &owner);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->ClassName(), "TTrackedChild");
  EXPECT_EQ(c->Owner(), &owner);
  EXPECT_TRUE(c->InheritsFrom("TTracked"));
  EXPECT_TRUE(c->InheritsFrom("tcomponent"));
  EXPECT_FALSE(ClassInheritsFrom("TTracked", "TTrackedChild"));
  EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
  try {
    FindClass("TNoSuchClass");
    FAIL() << "expected EClassNotFound";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message, "Class TNoSuchClass not found");
  }
}

TEST(DialogService, RecordsMessagesAndAnswersByDefaultOrQueue) {
  zol::test::DialogScope scope;
  struct Case {
    TMsgDlgButtons buttons;
    int expected;
  } cases[] = {{{mbOK, mbHelp}, mrOk},
               {{mbYes, mbNo, mbCancel}, mrYes},
               {{mbOK, mbCancel}, mrOk},
               {{mbAbort, mbRetry, mbIgnore}, mrAbort},
               {{mbNo, mbCancel}, mrNo}};
  for (const auto& c : cases)
    EXPECT_EQ(MessageDlg("q", mtConfirmation, c.buttons, 0), c.expected);
  EXPECT_EQ(MessageDlg("q", mtConfirmation, {mbYes, mbNo}, 0, mbNo), mrNo);

  zol::QueueDialogAnswer(mrCancel);
  EXPECT_EQ(MessageDlg("Save changes to x?", mtConfirmation, mbYesNoCancel, 0), mrCancel);
  EXPECT_EQ(MessageDlg("again", mtConfirmation, mbYesNoCancel, 0), mrYes);

  MessageDlg("No convergence in GetT iteration in\r\nNr. 1 Component: Inlet", mtError,
             {mbOK, mbHelp}, 81401);
  const auto& last = zol::DialogLog().back();
  EXPECT_EQ(last.Type, mtError);
  EXPECT_EQ(last.HelpContext, 81401);
  EXPECT_TRUE(last.Buttons.Contains(mbHelp));
  EXPECT_EQ(zol::LastDialogText(), "No convergence in GetT iteration in\r\nNr. 1 Component: Inlet");
}

// An echoed message is one line, whatever line breaks its text holds.
TEST(DialogService, AnEchoedMessageIsOneLineWithItsKind) {
  const struct {
    const char* Text;
    const char* Line;
  } cases[] = {
      {"Max. nr. of 50\r\nJacobian calculations encountered",
       "[Error] Max. nr. of 50 Jacobian calculations encountered"},
      {"a\nb\rc", "[Error] a b c"},
      {"a\r\n\r\nb", "[Error] a b"}, // a blank line in between: one blank
      {"a \r\nb", "[Error] a b"},    // no second blank beside one
      {"a\r\n b", "[Error] a b"},
      {"\r\nlead and trail\r\n", "[Error] lead and trail"},
      {"", "[Error] "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zol::EchoLine("Error", c.Text), c.Line) << c.Text;

  // Every message of the dialog service goes out so, prefixed with its kind.
  zol::test::DialogScope scope;
  setenv("ZOL_ECHO_DIALOGS", "1", 1);
  ::testing::internal::CaptureStderr();
  MessageDlg("first\r\nsecond", mtWarning, {mbOK}, 0);
  ShowMessage("plain\nmessage");
  std::string name;
  zol::ExecuteFileDialog(zol::dkOpenFile, "Open\r\nproject", "*.mxl", name);
  const std::string err = ::testing::internal::GetCapturedStderr();
  unsetenv("ZOL_ECHO_DIALOGS");
  EXPECT_EQ(err, "[Warning] first second\n[Message] plain message\n[Dialog] Open project\n");
}

TEST(DialogService, FileDialogsAnswerWithQueuedNamesElseCancel) {
  zol::test::DialogScope scope;
  std::string name = "unchanged";
  EXPECT_FALSE(zol::ExecuteFileDialog(zol::dkOpenFile, "Open", "*.mxl", name));
  EXPECT_EQ(name, "unchanged");
  zol::QueueFileName("/tmp/a.mxl");
  EXPECT_TRUE(zol::ExecuteFileDialog(zol::dkSaveFile, "Save", "*.mxl", name));
  EXPECT_EQ(name, "/tmp/a.mxl");
  ASSERT_EQ(scope.Log().size(), 2u);
  EXPECT_EQ(scope.Log()[1].Result, mrOk);
}

TEST(ApplicationObject, ProcessMessagesRunsReleasesAndHooks) {
  ASSERT_NE(Application, nullptr);
  std::vector<std::string> freed;
  gFreed = &freed;
  auto* obj = new TTracked(nullptr);
  obj->SetName("released");
  Application->Release(obj);
  int ticks = 0;
  int id = Application->AddMessageHook([&] { ++ticks; });
  EXPECT_TRUE(freed.empty());
  Application->ProcessMessages();
  Application->ProcessMessages();
  Application->RemoveMessageHook(id);
  Application->ProcessMessages();
  gFreed = nullptr;
  EXPECT_EQ(freed, std::vector<std::string>{"released"});
  EXPECT_EQ(ticks, 2);
}

// Start-up and shut-down run in a child process: they stop and restart every
// unit of the program, and add units of their own.
std::string gUnitLog;
bool gFailOnce = false;
void LogUnit(const char* what) {
  gUnitLog += what;
  gUnitLog += ' ';
}

TEST(StartUp, UnitsStartByOrderThenNameAndStopInReverseAndAFailedStartUndoesItself) {
  auto body = [] {
    zol::FinalizeUnits();
    if (Application != nullptr) std::_Exit(10); // shut-down frees the application
    // Registered out of order: the start follows the order, then the name.
    static zol::UnitRegistrar late(
        "test.c", zol::uoLibrary + 2, [] { LogUnit("c+"); }, [] { LogUnit("c-"); });
    static zol::UnitRegistrar failing(
        "test.b", zol::uoLibrary + 1,
        [] {
          if (gFailOnce) {
            gFailOnce = false;
            throw Exception("cannot start");
          }
          LogUnit("b+");
        },
        [] { LogUnit("b-"); });
    static zol::UnitRegistrar early(
        "test.a", zol::uoLibrary + 1, [] { LogUnit("a+"); }, [] { LogUnit("a-"); });
    zol::InitializeUnits();
    if (Application == nullptr || gUnitLog != "a+ b+ c+ ") std::_Exit(11);
    zol::InitializeUnits(); // once only
    zol::FinalizeUnits();
    if (gUnitLog != "a+ b+ c+ c- b- a- " || zol::UnitsInitialized()) std::_Exit(12);
    // A unit that cannot start: the ones before it stop again, in reverse,
    // the failed one gets no finaliser, and the caller hears why.
    gUnitLog.clear();
    gFailOnce = true;
    try {
      zol::InitializeUnits();
      std::_Exit(13);
    } catch (const Exception& e) {
      if (e.Message != "cannot start") std::_Exit(14);
    }
    if (gUnitLog != "a+ a- " || zol::UnitsInitialized() || Application != nullptr) std::_Exit(15);
    // A later start runs everything again.
    gUnitLog.clear();
    zol::InitializeUnits();
    if (gUnitLog != "a+ b+ c+ " || Application == nullptr) std::_Exit(16);
    std::_Exit(0);
  };
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

// A unit whose registration comes after start-up has missed it (the library's
// main block was linked before it): that is told, not passed over in silence.
TEST(StartUp, AUnitRegisteredAfterStartUpIsReported) {
  ASSERT_TRUE(zol::UnitsInitialized());
  EXPECT_EXIT(
      {
        zol::UnitRegistrar late("test.late", zol::uoPlatform, nullptr, nullptr);
        // More late units than the registry had room for: the units that
        // started must still be found when the library stops.
        for (int i = 0; i < 256; ++i)
          zol::UnitRegistrar("test.later", zol::uoPlatform, nullptr, nullptr);
        zol::FinalizeUnits();
        std::_Exit(zol::UnitsInitialized() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0),
      "ZOL library start-up: unit test.late registered after start-up");
}

TEST(Paths, SplitAndChangeStoredAndNativePaths) {
  struct Case {
    std::string in, path, name, ext;
  } cases[] = {
      {"/home/u/proj/engine.mxl", "/home/u/proj/", "engine.mxl", ".mxl"},
      {"C:\\ZOL\\maps\\fan.map", "C:\\ZOL\\maps\\", "fan.map", ".map"},
      {"maps.d/noext", "maps.d/", "noext", ""},
      {"plain.txt", "", "plain.txt", ".txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.in), c.path) << c.in;
    EXPECT_EQ(ExtractFileName(c.in), c.name) << c.in;
    EXPECT_EQ(ExtractFileExt(c.in), c.ext) << c.in;
  }
  EXPECT_EQ(ChangeFileExt("/a/b.mxl", ".fdb"), "/a/b.fdb");
  EXPECT_EQ(ChangeFileExt("/a.d/b", ".fdb"), "/a.d/b.fdb");
  EXPECT_EQ(NormalizePath("maps\\Fan.MAP"), "maps/Fan.MAP");
  EXPECT_TRUE(IsAbsolutePath("C:\\x"));
  EXPECT_TRUE(IsAbsolutePath("/x"));
  EXPECT_FALSE(IsAbsolutePath("maps\\x"));
}

// An absolute path comes back in its normal form whether or not it needed
// normalising; a relative one is taken from the current folder.
TEST(Paths, ExpandsToTheNormalAbsolutePath) {
  const std::string cwd = std::filesystem::current_path().lexically_normal().string();
  const struct {
    std::string in, out;
  } cases[] = {
      {"/a/b/c.mxl", "/a/b/c.mxl"},
      {"/a/b/", "/a/b/"},
      {"/", "/"},
      {"/a//b", "/a/b"},
      {"//a/b", "/a/b"},
      {"/a/./b", "/a/b"},
      {"/a/b/.", "/a/b/"},
      {"/a/../b", "/b"},
      {"/a/b/..", "/a/"},
      {"\\a\\b.map", "/a/b.map"},
      {"/a/.b/..c/c..", "/a/.b/..c/c.."},
      {"C:\\x\\y", "C:/x/y"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandFileName(c.in), c.out) << c.in;
  EXPECT_EQ(ExpandFileName("maps/fan.map"), cwd + "/maps/fan.map");
}

TEST(Paths, FindsStoredFilesIgnoringCase) {
  zol::test::TempDir dir;
  ForceDirectories(dir.File("Maps"));
  WriteFileBytes(dir.File("Maps/Fan.MAP"), "99 fan");
  EXPECT_EQ(zol::FindFileIgnoringCase(dir.File("Maps/Fan.MAP")), dir.File("Maps/Fan.MAP"));
  EXPECT_EQ(zol::FindFileIgnoringCase(dir.File("maps\\fan.map")), dir.File("Maps/Fan.MAP"));
  EXPECT_EQ(zol::FindFileIgnoringCase(dir.File("maps/none.map")), "");
  WriteFileAtomically(dir.File("x.txt"), "one");
  WriteFileAtomically(dir.File("x.txt"), "two");
  EXPECT_EQ(ReadFileBytes(dir.File("x.txt")), "two");
  EXPECT_EQ(ListFiles(dir.Path(), "*.TXT"), std::vector<std::string>{"x.txt"});
  EXPECT_THROW(ReadFileBytes(dir.File("missing")), EFOpenError);
}

// Every file is written by one rule: a link is followed and its target
// replaced whole (the link stays, a rewritten file keeps its mode), a
// dangling link's target is created, a FIFO is written directly and never
// waited for, a folder is refused; temporaries of killed writers are removed
// and nothing of the writer's own is left.
TEST(Paths, AFileIsReplacedWholeThroughLinksAndStreamsAreWrittenDirectly) {
  namespace fs = std::filesystem;
  zol::test::TempDir dir;
  WriteFileBytes(dir.File("real.txt"), "old");
  ::chmod(dir.File("real.txt").c_str(), 0640);
  fs::create_symlink("real.txt", dir.File("link.txt"));
  fs::create_symlink("link.txt", dir.File("chain.txt"));
  fs::create_symlink("new.txt", dir.File("dangling.txt"));
  const std::string dead = std::to_string(zol::test::DeadProcess());
  WriteFileBytes(dir.File("real.txt.tmp") + dead, "killed writer");
  WriteFileBytes(dir.File("real.txtx.tmp") + dead, "another file's");
  struct Case {
    const char* name;
    const char* target;
  } cases[] = {{"link.txt", "real.txt"}, {"chain.txt", "real.txt"}, {"dangling.txt", "new.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileAtomically(dir.File(c.name), std::string("through ") + c.name);
    EXPECT_TRUE(fs::is_symlink(dir.File(c.name)));
    EXPECT_EQ(ReadFileBytes(dir.File(c.target)), std::string("through ") + c.name);
  }
  EXPECT_EQ(fs::status(dir.File("real.txt")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(FileExists(dir.File("real.txt.tmp") + dead));
  EXPECT_TRUE(FileExists(dir.File("real.txtx.tmp") + dead));
  // A temporary of a writer that runs is not touched.
  const std::string parent = std::to_string(::getppid());
  WriteFileBytes(dir.File("x.txt.tmp") + parent, "of a writer that runs");
  {
    TReplacedFile f(dir.File("x.txt"));
    WriteFileBytes(f.WriteName(), "never committed");
  }
  EXPECT_FALSE(FileExists(dir.File("x.txt")));
  EXPECT_EQ(ListFiles(dir.Path(), "*.tmp*"),
            (std::vector<std::string>{"real.txtx.tmp" + dead, "x.txt.tmp" + parent}));

  // A FIFO with no reader: refused at once rather than waited for.
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  try {
    WriteFileAtomically(dir.File("fifo"), "rows");
    ADD_FAILURE() << "written to a FIFO without a reader";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message.find("no process reads it"), std::string::npos) << e.Message;
  }
  EXPECT_FALSE(fs::is_regular_file(dir.File("fifo")));
  // A character device is written, not replaced.
  WriteFileAtomically("/dev/null", "discarded");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A folder is no file.
  ForceDirectories(dir.File("folder"));
  EXPECT_THROW(WriteFileAtomically(dir.File("folder"), "x"), EFCreateError);
  EXPECT_TRUE(DirectoryExists(dir.File("folder")));
}

// Whole files come back byte for byte whatever their size (empty, one read's
// worth, many); a folder reads as nothing, a missing file raises with the
// system's error code. Only regular files exist as files, links followed.
TEST(Paths, WholeFilesAndWhatCountsAsAFile) {
  zol::test::TempDir dir;
  std::string all;
  for (int i = 0; i < 70000; ++i)
    all += static_cast<char>(i * 7 % 256);
  for (const size_t n : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{70000}}) {
    WriteFileBytes(dir.File("b.bin"), all.substr(0, n));
    EXPECT_EQ(ReadFileBytes(dir.File("b.bin")), all.substr(0, n)) << n;
  }
  ForceDirectories(dir.File("sub"));
  WriteFileBytes(dir.File("sub/f.txt"), "x");
  EXPECT_EQ(ReadFileBytes(dir.File("sub\\f.txt")), "x");
  EXPECT_EQ(ReadFileBytes(dir.File("sub")), "");
  errno = 0;
  EXPECT_THROW(ReadFileBytes(dir.File("none/f.txt")), EFOpenError);
  EXPECT_EQ(errno, ENOENT);

  ASSERT_EQ(::symlink(dir.File("sub/f.txt").c_str(), dir.File("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("gone").c_str(), dir.File("dangling").c_str()), 0);
  const struct {
    std::string name;
    bool exists;
  } files[] = {{dir.File("sub/f.txt"), true},
               {dir.File("sub\\f.txt"), true},
               {dir.File("link"), true},
               {dir.File("sub"), false},
               {dir.File("dangling"), false},
               {dir.File("none"), false},
               {"", false}};
  for (const auto& f : files)
    EXPECT_EQ(FileExists(f.name), f.exists) << f.name;
}

TEST(SpecialFolders, FollowTheEnvironmentOverrides) {
  EXPECT_EQ(zol::AppDataFolder(), std::string(std::getenv("ZOL_APPDATA_DIR")) + "/");
  EXPECT_EQ(zol::DocumentsFolder(), std::string(std::getenv("ZOL_DOCUMENTS_DIR")) + "/");
  EXPECT_FALSE(zol::ApplicationFolder().empty());
}

} // namespace

namespace {
enum TWide { wA = 0, wB = 63, wOutside = 70 };

TEST(Sets, OrdinalsOutsideTheRangeAreInNoSet) {
  TSet<TWide> s{wA, wB};
  EXPECT_TRUE(s.Contains(wA));
  EXPECT_TRUE(s.Contains(wB));
  EXPECT_FALSE(s.Contains(wOutside));
  EXPECT_FALSE(s.Contains(static_cast<TWide>(-1)));
  s.Include(wOutside);
  EXPECT_EQ(s, (TSet<TWide>{wA, wB}));
}
} // namespace
