// The application object: owner of the windows created at start-up, keeper of
// the title and executable name, and the only place where pending work runs.
// There is no message loop; ProcessMessages runs deferred releases and the
// registered message hooks (timers), and is called where the system would
// process window messages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Classes.h"

class TControl;

class TApplication : public TComponent {
public:
  ZOL_CLASS(TApplication)
  explicit TApplication(TComponent* AOwner = nullptr);
  ~TApplication() override;

  std::string Title;
  std::string ExeName; // the library or host program file
  std::string HelpFile;

  // Frees obj at the next ProcessMessages (a form's Release).
  void Release(TObject* obj);
  // Forgets a pending release (the object is being freed by someone else).
  void CancelRelease(TObject* obj);
  // Runs deferred releases and every message hook once.
  void ProcessMessages();
  // Hooks run by ProcessMessages (the timers); returns an id for RemoveMessageHook.
  int AddMessageHook(std::function<void()> hook);
  void RemoveMessageHook(int id);

  // The hint a person sees when the mouse rests on a control: the control's
  // own hint, as the show-hint hooks change it (each in turn; one that says
  // CanShow False shows none). "" when no hint shows.
  using TShowHintEvent =
      std::function<void(std::string& HintStr, bool& CanShow, TControl* HintControl)>;
  std::string ActivateHint(TControl* Control);
  int AddShowHintHook(TShowHintEvent hook);
  void RemoveShowHintHook(int id);

private:
  std::vector<TObject*> FPendingReleases;
  std::vector<std::pair<int, std::function<void()>>> FHooks;
  std::vector<std::pair<int, TShowHintEvent>> FShowHintHooks;
  int FNextHookId = 1;
  bool FProcessing = false;
};

// Created by the platform unit at start-up, freed at shut-down.
extern TApplication* Application;
