// Finds what a user can press on a window by its caption, and presses it the
// way a user would: a button is clicked through the headless mouse, an item
// of the window's menu is clicked after its parent items, an item of a
// control's pop-up menu after a right click on that control has opened the
// menu. Only what a user could reach is found: controls on the window (and,
// with WithPanes, only in docking panes that are shown), the window's own
// main menu and the pop-up menus of those controls, each visible and
// enabled with all its parents. A pop-up menu that no reachable control
// owns, a hidden or disabled item, or an action that no control or item
// shows cannot be fired.
//
// Every item has a path: a control's is the names of its parent controls
// below the form and its caption ("Panel1 > OK"), where a glyph button (a
// speed button without a caption) shows its hint or, without one, its
// action's caption ("TransGridNavigator > Insert Row"); a menu item's is
// its captions from the top ("&File > &Save Project"); a pop-up item's
// starts with its owner's name ("ModelBox popup > &Paste"). A query names an item by
// the end of its path ("OK", "&Save Project", "&File > &Save Project");
// each part is compared as it stands or with the "&" accelerator marks left
// out ("Save Project").
//
// Pressing an item whose handler is connected to nothing (no click handler,
// no action or an action without an execute handler, no modal result, no
// state of its own to toggle) fails: a table row that presses it would pass
// whatever the product did. Items left out on purpose are shown with
// LeftOut instead, beside the reason the table gives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TCustomForm;
class TControl;
class TDockingManager;
class TMenuItem;
class TPopupMenu;

namespace zol::test {

class TCaptionFinder {
public:
  explicit TCaptionFinder(TCustomForm* Form);
  // Controls shown in a pane of Manager (a pane's content and what lies
  // below it) count only while their pane is shown.
  TCaptionFinder& WithPanes(const TDockingManager* Manager);

  // The paths of everything found that a user could press now, in the
  // order of the window (controls, menu, pop-ups).
  std::vector<std::string> Captions() const;
  // The same with each page of the window's page controls shown in turn
  // (every combination of pages whose tabs are visible), in the order first
  // seen; the active pages are put back afterwards (no page-change events).
  std::vector<std::string> CaptionsOnEveryPage() const;
  // The same, buttons and menu items only (no check boxes or radio buttons,
  // which are a dialog's fields rather than commands).
  std::vector<std::string> ButtonsAndItemsOnEveryPage() const;
  // Presses the one reachable, visible and enabled item the query names.
  // Fails, listing the captions it saw, when none or several match or the
  // item cannot be pressed (a pop-up that closed at once, a click refused).
  ::testing::AssertionResult Fire(const std::string& Query);
  // The same, when what the query names is Owner itself (a button) or an
  // item of Owner's pop-up menu: fails otherwise without pressing anything,
  // so that a table row pins the control a caption belongs to. Among
  // several controls that show the same path (unnamed blocks sharing one
  // pop-up menu), Owner's item is the one pressed.
  ::testing::AssertionResult FireOn(const TControl* Owner, const std::string& Query);
  // Whether the query names one item a user could press now (nothing runs;
  // a pop-up item is judged by its state as it stands).
  ::testing::AssertionResult CanFire(const std::string& Query) const;
  // Whether the query names one item a user can reach now that is connected
  // to nothing (left out on purpose): fails when it is not reachable, or
  // when pressing it would run something (then it needs a row of its own).
  ::testing::AssertionResult LeftOut(const std::string& Query) const;

  struct TEntry {
    std::string Path;
    TControl* Control = nullptr; // the button, or the owner of the pop-up
    TMenuItem* Item = nullptr;   // the menu or pop-up item
    TPopupMenu* Popup = nullptr; // the pop-up the item is in
  };
  // What the query names among what is reachable now.
  std::vector<TEntry> Matches(const std::string& Query) const;

private:
  std::vector<std::string> OnEveryPage(bool CommandsOnly) const;
  std::vector<TEntry> Entries() const;
  void AddControls(const TControl* Parent, const std::string& Prefix,
                   std::vector<TEntry>& Out) const;
  bool PaneHidden(const TControl* c) const;
  std::string Seen() const;
  ::testing::AssertionResult One(const std::string& Query, TEntry& Found) const;
  ::testing::AssertionResult Press(const TEntry& Found);

  TCustomForm* FForm;
  const TDockingManager* FPanes = nullptr;
};

// Whether each path of Seen is named whole by one of Queries (each part
// compared as Fire compares it, but every part given, not just the last
// ones): fails listing the paths that none names, so that a window's table
// of rows and reasoned omissions is shown to cover everything it offers,
// and a new item whose path merely ends like a named one is not taken as
// covered.
::testing::AssertionResult EveryPathNamed(const std::vector<std::string>& Seen,
                                          const std::vector<std::string>& Queries);

// Shows the pages that hold Control, as a user picks the tabs before
// pressing something on a page (no page-change events).
void ShowPagesOf(const TControl* Control);

} // namespace zol::test
