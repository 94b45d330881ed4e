// Docking panes without a screen. A docking manager holds named panes, each
// with a caption, a visibility, a docked or floating state and a size, plus
// the active pane; it tells its owner when a pane starts or ends a drag, is
// resized or shown, when the active pane changes and when the window ends a
// move or resize. A layout (the window's position and state, the panes and
// the active pane) is saved and loaded as XML of our own format:
//
//   <Docking Version="1" Style="VS2005" TabsAtBottom="1" ActivePane="...">
//     <Window Left=".." Top=".." Width=".." Height=".." State="Normal"/>
//     <Pane Name=".." Visible="1" State="Docked" Width=".." Height=".."/>
//   </Docking>
//
// A pane the layout does not list is taken out of the layout (hidden); a
// listed name the manager does not know is ignored.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

ZOL_DECLARE_EXCEPTION(EDockingError, Exception)

class TCustomForm;
class TControl;
class TXmlDocument;
class TXmlNode;

enum TDockPaneState { dsDocked, dsFloating };

class TDockPane {
public:
  std::string Name;
  std::string Caption;
  bool Visible = true;
  // False once taken out of the layout; showing the pane puts it back.
  bool InLayout = true;
  TDockPaneState State = dsDocked;
  int32_t Width = 200, Height = 200;
  int32_t Tag = 0;
  // What the pane shows (not owned).
  TControl* Content = nullptr;
  bool Floating() const { return State == dsFloating; }
  // "Docked", "Floating" or "Hidden", as the window list shows it.
  std::string StateName() const;
};

class TDockingManager {
public:
  // Form: the window whose position and state a layout keeps (may be null).
  explicit TDockingManager(TCustomForm* Form = nullptr);
  ~TDockingManager();
  TDockingManager(const TDockingManager&) = delete;
  TDockingManager& operator=(const TDockingManager&) = delete;

  std::string StyleName = "VS2005";
  bool TabsAtBottom = true;
  // A disabled manager still keeps its panes; it only sends no notices.
  bool Enabled = true;

  TDockPane* AddPane(const std::string& Name, const std::string& Caption, bool Visible);
  TDockPane* FindPane(const std::string& Name) const;
  const std::vector<std::unique_ptr<TDockPane>>& Panes() const { return FPanes; }

  TDockPane* ActivePane() const { return FActive; }
  // Makes the pane active (shown first when hidden); a change is noticed.
  void SetActivePane(TDockPane* Pane);
  // Shows or hides the pane; showing puts it back into the layout.
  void ShowPane(TDockPane* Pane, bool Show);
  // Hides the pane and takes it out of the layout.
  void RemoveFromLayout(TDockPane* Pane);
  // A drag of the pane: the start, then the end docked or floating.
  void StartDrag(TDockPane* Pane);
  void EndDrag(TDockPane* Pane, TDockPaneState NewState);
  // The pane given a new size.
  void ResizePane(TDockPane* Pane, int32_t Width, int32_t Height);
  // The window ended a move or resize of its own.
  void ExitSizeMove();

  std::function<void(TDockPane* Pane)> OnActivePaneChanged;
  std::function<void(TDockPane* Pane)> OnPaneShow;
  std::function<void(TDockPane* Pane)> OnStartDrag;
  std::function<void(TDockPane* Pane)> OnEndDrag;
  std::function<void(TDockPane* Pane)> OnPaneResize;
  std::function<void()> OnExitSizeMove;

  // The layout as a document, and written to or read from a file. Loading
  // raises EDockingError when the file is missing or is no layout; the
  // current layout then stays as it was.
  void SaveLayout(TXmlDocument& Doc) const;
  void LoadLayout(const TXmlDocument& Doc);
  void SaveLayoutToFile(const std::string& FileName) const;
  void LoadLayoutFromFile(const std::string& FileName);

private:
  TCustomForm* FForm;
  std::vector<std::unique_ptr<TDockPane>> FPanes;
  TDockPane* FActive = nullptr;
};
