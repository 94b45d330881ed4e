#include "platform/Application.h"

#include <algorithm>

#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Startup.h"

TApplication* Application = nullptr;

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  ExeName = zol::ModuleFileName();
  Title = "ZOL";
}

TApplication::~TApplication() {
  // Pending releases first (a freed form cancels its own release, so take each
  // off the list before freeing it), then the owned windows, while the message
  // hooks that their timers remove still exist.
  while (!FPendingReleases.empty()) {
    TObject* obj = FPendingReleases.back();
    FPendingReleases.pop_back();
    delete obj;
  }
  DestroyComponents();
}

void TApplication::Release(TObject* obj) {
  if (obj &&
      std::find(FPendingReleases.begin(), FPendingReleases.end(), obj) == FPendingReleases.end())
    FPendingReleases.push_back(obj);
}

void TApplication::CancelRelease(TObject* obj) {
  FPendingReleases.erase(std::remove(FPendingReleases.begin(), FPendingReleases.end(), obj),
                         FPendingReleases.end());
}

void TApplication::ProcessMessages() {
  if (FProcessing) return; // a hook that processes messages must not recurse
  FProcessing = true;
  // An exception from a release or a hook (a timer's handler) goes to the
  // caller, which reports it; the hooks left for this round run at the next
  // call, and processing must not stay locked out for good.
  struct Done {
    bool& Flag;
    ~Done() { Flag = false; }
  } done{FProcessing};
  while (!FPendingReleases.empty()) {
    TObject* obj = FPendingReleases.front();
    FPendingReleases.erase(FPendingReleases.begin());
    delete obj;
  }
  // Copy: a hook may add or remove hooks.
  auto hooks = FHooks;
  for (auto& [id, hook] : hooks) {
    bool stillThere = std::any_of(FHooks.begin(), FHooks.end(),
                                  [id = id](const auto& h) { return h.first == id; });
    if (stillThere && hook) hook();
  }
}

int TApplication::AddMessageHook(std::function<void()> hook) {
  int id = FNextHookId++;
  FHooks.emplace_back(id, std::move(hook));
  return id;
}

void TApplication::RemoveMessageHook(int id) {
  FHooks.erase(
      std::remove_if(FHooks.begin(), FHooks.end(), [id](const auto& h) { return h.first == id; }),
      FHooks.end());
}

std::string TApplication::ActivateHint(TControl* Control) {
  if (!Control) return "";
  std::string hint = Control->Hint();
  bool canShow = true;
  // Copy: a hook may add or remove hooks.
  auto hooks = FShowHintHooks;
  for (auto& [id, hook] : hooks)
    if (hook) hook(hint, canShow, Control);
  return canShow ? hint : "";
}

int TApplication::AddShowHintHook(TShowHintEvent hook) {
  int id = FNextHookId++;
  FShowHintHooks.emplace_back(id, std::move(hook));
  return id;
}

void TApplication::RemoveShowHintHook(int id) {
  std::erase_if(FShowHintHooks, [id](const auto& h) { return h.first == id; });
}

namespace {
void InitApplication() {
  Application = new TApplication(nullptr);
}
void DoneApplication() {
  delete Application;
  Application = nullptr;
}
} // namespace
ZOL_UNIT_INIT("platform.Application", zol::uoPlatform, InitApplication, DoneApplication)
