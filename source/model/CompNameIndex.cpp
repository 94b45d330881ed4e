/*
 * Keeps two maps in step: one from a normalized name to the blocks that bear it, the other from a
 * block to the key it was filed under. Find asks Lookup, which checks the candidates against the
 * live box and the current form text; when one no longer fits, the maps are built afresh and the
 * question is put once more. Blocks without a form or a name field are not indexed.
 */
#include "source/model/CompNameIndex.h"

#include <algorithm>

#include "platform/Controls.h"
#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"

namespace {
// The key of B's component name; false when B has no form or no name field.
bool KeyOf(const TZOLcomp* B, std::string& Key) {
  const TZOLcompform* f = B ? B->Compform : nullptr;
  if (!f) return false;
  const TControl* fld =
      f->CompName ? f->CompName : dynamic_cast<const TControl*>(f->FindComponent("CompName"));
  if (!fld) return false;
  Key = CompNameKey(fld->Text());
  return true;
}
} // namespace

std::string CompNameKey(const std::string& Text) {
  return zol::UpperCaseAscii(TrimmedView(Text));
}

TCompNameIndex::TCompNameIndex(TWinControl* Box) : FBox(Box) {
  Rebuild();
}

void TCompNameIndex::Rebuild() {
  FByName.clear();
  FKeyOf.clear();
  for (int i = 0; FBox && i < FBox->ControlCount(); ++i)
    if (auto* b = dynamic_cast<TZOLcomp*>(FBox->Controls(i))) Add(b);
}

void TCompNameIndex::Add(TZOLcomp* B) {
  std::string key;
  if (!KeyOf(B, key)) return;
  FByName[key].push_back(B);
  FKeyOf[B] = std::move(key);
}

void TCompNameIndex::Remove(TZOLcomp* B) {
  const auto of = FKeyOf.find(B);
  if (of == FKeyOf.end()) return;
  if (const auto list = FByName.find(of->second); list != FByName.end()) {
    std::erase(list->second, B);
    if (list->second.empty()) FByName.erase(list);
  }
  FKeyOf.erase(of);
}

void TCompNameIndex::Update(TZOLcomp* B) {
  if (!B || !FBox || B->Parent() != FBox) return;
  // The old entry is taken out by the key kept in FKeyOf, since the form may already show the new
  // name; Add then files the block under its current text.
  Remove(B);
  Add(B);
}

bool TCompNameIndex::Lookup(const std::string& Key, TZOLcomp*& Found) const {
  Found = nullptr;
  const auto list = FByName.find(Key);
  // An unknown key is a valid answer: the search ends with Found null and costs no rebuild.
  if (list == FByName.end()) return true;
  for (TZOLcomp* b : list->second)
    if (std::string now; b->Parent() != FBox || !KeyOf(b, now) || now != Key) return false;
  if (list->second.size() == 1) {
    Found = list->second.front();
    return true;
  }
  // Update moves a block to the end of its list, so among duplicates the order has to come from
  // the box.
  for (int i = 0; i < FBox->ControlCount() && !Found; ++i)
    if (std::find(list->second.begin(), list->second.end(), FBox->Controls(i)) !=
        list->second.end())
      Found = static_cast<TZOLcomp*>(FBox->Controls(i));
  return true;
}

TZOLcompform* TCompNameIndex::Find(const std::string& ACompName) {
  const std::string key = zol::UpperCaseAscii(ACompName);
  TZOLcomp* found = nullptr;
  if (!Lookup(key, found)) {
    Rebuild();
    Lookup(key, found);
  }
  return found ? found->Compform : nullptr;
}
