// Finding an owned component by name: whatever the owner went through
// (components added, named late, renamed, freed, moved to another owner,
// many of them or few), FindComponent gives what a scan of the components in
// order gives: the first whose name equals the one asked for, case aside.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/Classes.h"

namespace {

// The first owned component named Name without regard to case.
TComponent* ScanFor(const TComponent& Owner, const std::string& Name) {
  if (Name.empty()) return nullptr;
  for (int i = 0; i < Owner.ComponentCount(); ++i) {
    const std::string& n = Owner.Components(i)->Name();
    if (n.size() != Name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < n.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(n[k])) ==
             std::toupper(static_cast<unsigned char>(Name[k]));
    if (same) return Owner.Components(i);
  }
  return nullptr;
}

std::string Flipped(std::string s) {
  for (char& c : s)
    c = std::isupper(static_cast<unsigned char>(c))
            ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
            : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Every name the owner holds (as it stands and with its case flipped) and
// the extra names, looked up several times over: the answers agree with a
// scan each time.
void ExpectAsScan(const TComponent& Owner, const std::vector<std::string>& Extra,
                  const std::string& Step) {
  std::vector<std::string> names = Extra;
  for (int i = 0; i < Owner.ComponentCount(); ++i) {
    names.push_back(Owner.Components(i)->Name());
    names.push_back(Flipped(Owner.Components(i)->Name()));
  }
  for (int round = 0; round < 3; ++round)
    for (const std::string& n : names)
      ASSERT_EQ(Owner.FindComponent(n), ScanFor(Owner, n)) << Step << ": \"" << n << "\"";
}

TComponent* Make(TComponent* Owner, const std::string& Name) {
  auto* c = new TComponent(Owner);
  if (!Name.empty()) c->SetName(Name);
  return c;
}

// Names alike at both ends (the long ones differ in the middle only), at
// the end only, of a few characters and of none.
const std::vector<std::string> Absent = {
    "",  "NoSuchField", "SubLabel999", "Compressor_Map_Zeta_Line_1",
    "Q", "Field",       "Field1 ",     "Fielda"};

} // namespace

TEST(ComponentNames, FoundAsAScanFindsThemThroughEveryChange) {
  TComponent owner(nullptr);
  std::vector<TComponent*> unnamed;
  for (int i = 1; i <= 40; ++i) {
    Make(&owner, "Field" + std::to_string(i));
    if (i % 5 == 0) unnamed.push_back(Make(&owner, ""));
  }
  for (const char* n : {"Compressor_Map_Beta_Line_1", "Compressor_Map_Alfa_Line_1", "a", "B",
                        "SubLabel12", "SubLabel13", "SubLabel21"})
    Make(&owner, n);
  ExpectAsScan(owner, Absent, "made");

  // A later component with the name of an earlier one (case aside) is not
  // the one found; one named late, before the other, is.
  TComponent* dupLate = Make(&owner, "FIELD7");
  ExpectAsScan(owner, Absent, "a later equal name");
  EXPECT_NE(owner.FindComponent("field7"), dupLate);
  unnamed[0]->SetName("field30");
  ExpectAsScan(owner, Absent, "an earlier component named late");
  EXPECT_EQ(owner.FindComponent("Field30"), unnamed[0]);
  unnamed[1]->SetName("Field10");
  ExpectAsScan(owner, Absent, "a later component named late");

  // Renamed: the old name leads to the next holder, or nowhere.
  owner.FindComponent("Field3")->SetName("Moved");
  ExpectAsScan(owner, Absent, "renamed");
  EXPECT_EQ(owner.FindComponent("Field3"), nullptr);
  owner.FindComponent("Field7")->SetName("Field7b");
  ExpectAsScan(owner, Absent, "renamed with a later equal name");
  EXPECT_EQ(owner.FindComponent("field7"), dupLate);
  owner.FindComponent("Field8")->SetName("");
  ExpectAsScan(owner, Absent, "name taken away");

  // Freed, and moved to another owner.
  delete owner.FindComponent("Field12");
  delete owner.FindComponent("SubLabel13");
  ExpectAsScan(owner, Absent, "freed");
  EXPECT_EQ(owner.FindComponent("Field12"), nullptr);
  TComponent other(nullptr);
  TComponent* moved = owner.FindComponent("Field20");
  other.InsertComponent(moved);
  ExpectAsScan(owner, Absent, "moved away");
  EXPECT_EQ(owner.FindComponent("Field20"), nullptr);
  EXPECT_EQ(other.FindComponent("FIELD20"), moved);

  // Many more, looked up between additions, as a form looks up its
  // containers while it builds its controls.
  for (int i = 41; i <= 400; ++i) {
    Make(&owner, "Field" + std::to_string(i));
    if (i % 7 == 0) Make(&owner, "");
    if (i % 50 == 0) ExpectAsScan(owner, Absent, "grown to " + std::to_string(i));
    ASSERT_NE(owner.FindComponent("field" + std::to_string(i)), nullptr) << i;
  }
  ExpectAsScan(owner, Absent, "grown");

  // Named before they come: one whose name an earlier one holds, one new.
  TComponent* stray = Make(&other, "Field41");
  TComponent* wanderer = Make(&other, "Wanderer");
  owner.InsertComponent(stray);
  owner.InsertComponent(wanderer);
  ExpectAsScan(owner, Absent, "named before they came");
  EXPECT_NE(owner.FindComponent("Field41"), stray);
  EXPECT_EQ(owner.FindComponent("WANDERER"), wanderer);

  // Freed from the last made.
  owner.DestroyComponents();
  EXPECT_EQ(owner.FindComponent("Field1"), nullptr);
  Make(&owner, "Field1");
  ExpectAsScan(owner, Absent, "made again");
}

TEST(ComponentNames, AFewComponentsAreFoundAsWell) {
  TComponent owner(nullptr);
  TComponent* a = Make(&owner, "Alpha");
  TComponent* b = Make(&owner, "alpha");
  Make(&owner, "Beta");
  ExpectAsScan(owner, Absent, "few");
  EXPECT_EQ(owner.FindComponent("ALPHA"), a);
  a->SetName("Gamma");
  EXPECT_EQ(owner.FindComponent("ALPHA"), b);
  ExpectAsScan(owner, Absent, "few, renamed");
}

TEST(ClassRegistry, RegisteringANameAgainInAnotherCaseReplacesIt) {
  RegisterClass("TRegistryProbe", "TComponent", nullptr);
  ASSERT_NE(GetClass("tregistryprobe"), nullptr);
  EXPECT_EQ(GetClass("TREGISTRYPROBE")->Name, "TRegistryProbe");
  EXPECT_TRUE(ClassInheritsFrom("tregistryprobe", "TComponent"));
  const TClassInfo* first = GetClass("TRegistryProbe");
  RegisterClass("TREGISTRYPROBE", "TObject",
                [](TComponent* Owner) -> TComponent* { return new TComponent(Owner); });
  EXPECT_EQ(GetClass("TRegistryProbe"), first);
  EXPECT_EQ(first->Name, "TREGISTRYPROBE");
  EXPECT_EQ(first->ParentName, "TObject");
  EXPECT_FALSE(ClassInheritsFrom("TRegistryProbe", "TComponent"));
  TComponent owner(nullptr);
  TComponent* made = CreateByClassName("tRegistryProbe", &owner);
  EXPECT_EQ(made->Owner(), &owner);
}
