// The blocks of a model box by component name (the text of their form's
// "CompName" field, trimmed, case ignored): what the model window's
// FindZOLcompform finds, found without going through every block. Reading a
// configuration looks up every component it reads by name; with this index
// a project of many components reads in time linear in their number.
//
// The index knows the blocks the box held when it was made and those told
// through Update (added, or read and so perhaps renamed); a block found
// that left the box or changed its name otherwise makes the index again.
// Where several blocks share a name, the first of them in the box's z-order
// is found, as a search through the box finds it.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class TWinControl;
class TZOLcomp;
class TZOLcompform;

class TCompNameIndex {
public:
  explicit TCompNameIndex(TWinControl* Box);
  // The form of the first block in z-order whose component name is
  // ACompName (case ignored; the stored names are trimmed), or nullptr.
  TZOLcompform* Find(const std::string& ACompName);
  // B was read (its name may have changed) or added to the box.
  void Update(TZOLcomp* B);

private:
  void Rebuild();
  void Add(TZOLcomp* B);
  void Remove(TZOLcomp* B);
  // The block of the name found, or nullptr; false when the index is stale.
  bool Lookup(const std::string& Key, TZOLcomp*& Found) const;

  TWinControl* FBox;
  std::unordered_map<std::string, std::vector<TZOLcomp*>> FByName;
  std::unordered_map<const TZOLcomp*, std::string> FKeyOf;
};

// The text key of a component name: trimmed, letters in upper case.
std::string CompNameKey(const std::string& Text);
