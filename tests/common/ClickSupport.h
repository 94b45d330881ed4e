// Pressing what a window shows as a user presses it, for a test that holds
// the control: a button is clicked through the headless mouse once its
// caption is checked; a pop-up item is clicked after a right click on its
// owner has opened the menu (which sets the items' states), and only when it
// and its parent items are visible and enabled.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/ActnList.h"
#include "platform/Controls.h"
#include "platform/Menus.h"

namespace zol::test {

inline ::testing::AssertionResult ClickCaptioned(TControl* C, const std::string& Caption) {
  if (!C) return ::testing::AssertionFailure() << "no control for \"" << Caption << "\"";
  if (C->Caption() != Caption)
    return ::testing::AssertionFailure()
           << C->Name() << " shows \"" << C->Caption() << "\", not \"" << Caption << "\"";
  if (!zol::ClickControl(C))
    return ::testing::AssertionFailure() << "the click on \"" << Caption << "\" was refused";
  return ::testing::AssertionSuccess();
}

// Path: the item's captions from the menu's top, joined by " > ".
inline ::testing::AssertionResult ClickPopupItem(TControl* Owner, const std::string& Path) {
  if (!Owner || !Owner->PopupMenu())
    return ::testing::AssertionFailure() << "no pop-up menu for \"" << Path << "\"";
  TPopupMenu* menu = Owner->PopupMenu();
  if (!zol::ClickControlAt(Owner, mbRight, Owner->Width() / 2, Owner->Height() / 2) ||
      !menu->IsOpen())
    return ::testing::AssertionFailure() << "the menu of " << Owner->Name() << " did not open";
  TMenuItem* item = menu->Items();
  size_t from = 0;
  while (item) {
    const size_t sep = Path.find(" > ", from);
    const std::string part = Path.substr(from, sep == std::string::npos ? sep : sep - from);
    TMenuItem* next = nullptr;
    for (int i = 0; i < item->Count(); ++i)
      if (item->Items(i)->Caption() == part) next = item->Items(i);
    item = next;
    if (!item || !item->Visible() || !item->Enabled()) {
      menu->CloseMenu();
      return ::testing::AssertionFailure()
             << "\"" << part << "\" of \"" << Path << "\" is missing, hidden or disabled";
    }
    if (sep == std::string::npos) break;
    from = sep + 3;
  }
  if (TBasicAction* a = item->Action()) a->Update();
  item->Click();
  menu->CloseMenu();
  return ::testing::AssertionSuccess();
}

} // namespace zol::test
