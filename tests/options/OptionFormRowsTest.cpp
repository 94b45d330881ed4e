// The option forms' declared rows: the builder stacks them as its own
// methods do (names, places, captions, hints, states, members), refuses a
// row it cannot stack or a container the form lacks, and the thermodynamic
// options keep their widgets.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/Exceptions.h"
#include "source/options/OptionForms.h"
#include "source/options/ThermoDynOptions.h"
#include "vcl/FormBuilder.h"

namespace {

// One class serves both sides of the comparison: the first test fills one instance by calling the
// builder's methods and another from Rows, then compares the two. The members start null, so a
// member that Build failed to set would differ from the widget found by name.
class TRowsForm : public TFieldForm {
public:
  // A fixed client width gives both instances the same starting size, so differences in the
  // listing come from how the rows were placed.
  explicit TRowsForm(TComponent* AOwner) : TFieldForm(AOwner) { SetClientWidth(400); }
  TGroupBox* Box = nullptr;
  TCheckFld* Check = nullptr;
  TCheckFld* Plain = nullptr;
  TRadioGrpFld* Choice = nullptr;
  TNumFld* Step = nullptr;
  TLabel* Note = nullptr;
  TStringFld* Name = nullptr;
  TButton* Go = nullptr;
  static const TInputDecl Rows[];
};

// Order matters here: Box precedes the rows that name it as Parent, and the sequence matches the
// hand-made calls, because the listing follows component order.
const TInputDecl TRowsForm::Rows[] = {
    {ZOL_INPUT(TRowsForm, Box), .Label = "Box", .Bounds = {.Height = 150}},
    {ZOL_INPUT(TRowsForm, Check), .Label = "On", .Hint = "Switches it on", .Parent = "Box",
     .Checked = true},
    {ZOL_INPUT(TRowsForm, Plain), .Label = "Off", .Parent = "Box"},
    {ZOL_INPUT(TRowsForm, Choice), .Label = "Pick", .Default = 1, .Parent = "Box",
     .Items = "One\nTwo\nThree"},
    // A default a double cannot hold, kept as the field holds it.
    {ZOL_INPUT(TRowsForm, Step), .Label = "Step", .Hint = "Steps", .Default = 0.05L, .Min = 1e-9L,
     .Max = 1, .Parent = "Box"},
    {ZOL_INPUT(TRowsForm, Note), .Label = "A note"},
    {ZOL_INPUT(TRowsForm, Name), .Hidden = true, .Text = "text"},
    {ZOL_INPUT(TRowsForm, Go), .Label = "Go", .Hint = "Goes"},
};

// Writes one line per control, in component order, so two forms compare equal only if their
// widgets were also created in the same sequence. Components that are not controls are skipped. A
// control must have a parent, whose name is part of its line.
std::string Widgets(TComponent* Form) {
  std::ostringstream s;
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(Form->Components(i));
    if (!c) continue;
    s << c->Name() << " " << c->ClassName() << " in " << c->Parent()->Name() << " " << c->Left()
      << "," << c->Top() << "," << c->Width() << "," << c->Height() << " '" << c->Caption()
      << "' hint '" << c->Hint() << "'" << (c->ShowHint() ? " shown" : "")
      << (c->Visible() ? "" : " hidden") << (c->Enabled() ? "" : " disabled");
    if (auto* f = dynamic_cast<TCheckFld*>(c)) s << (f->Checked() ? " checked" : " unchecked");
    // The text alone could hide a rounding, so the value is also compared with the long double
    // 0.05L, which differs from the nearest double wherever long double is wider.
    if (auto* n = dynamic_cast<TNumFld*>(c))
      s << " value " << n->Text() << (n->Value() == 0.05L ? " exact" : "");
    if (auto* r = dynamic_cast<TRadioGrpFld*>(c))
      s << " items " << r->Items()->Count() << " at " << r->ItemIndex();
    s << "\n";
  }
  return s.str();
}

TEST(OptionFormRows, DeclaredRowsStackAsTheBuildersMethodsDo) {
  TRowsForm byHand(nullptr);
  {
    // The block ends this builder before the listing is taken; the declared side's builder is a
    // temporary that is gone after its statement, too.
    TOptionFormBuilder b(&byHand);
    TGroupBox* box = b.Group(&byHand, "Box", "Box", 150);
    TCheckFld* check = b.CheckFld(box, "Check", "On", true);
    check->SetHint("Switches it on");
    check->SetShowHint(true);
    b.CheckFld(box, "Plain", "Off", false);
    b.RadioGrpFld(box, "Choice", "Pick", {"One", "Two", "Three"}, 1);
    TNumFld* step = b.NumFld(box, "Step", "Step", 1e-9L, 1, 0.05L);
    step->SetHint("Steps");
    step->SetShowHint(true);
    b.Label(&byHand, "Note", "A note");
    // Go is stacked after this hidden field, so its Top in the listing shows whether both ways
    // treat the space of a hidden row alike.
    b.StringFld(&byHand, "Name", "text")->SetVisible(false);
    b.Button(&byHand, "Go", "Go", "Goes");
  }
  TRowsForm declared(nullptr);
  TOptionFormBuilder(&declared).Build({TRowsForm::Rows, std::size(TRowsForm::Rows)});
  EXPECT_EQ(Widgets(&declared), Widgets(&byHand));
  // Each row's widget is in its member.
  EXPECT_EQ(declared.Box, declared.FindComponent("Box"));
  EXPECT_EQ(declared.Check, declared.FindComponent("Check"));
  EXPECT_EQ(declared.Plain, declared.FindComponent("Plain"));
  EXPECT_EQ(declared.Choice, declared.FindComponent("Choice"));
  EXPECT_EQ(declared.Step, declared.FindComponent("Step"));
  EXPECT_EQ(declared.Step->Value(), 0.05L);
  EXPECT_EQ(declared.Step->Min(), 1e-9L);
  EXPECT_EQ(declared.Note, declared.FindComponent("Note"));
  EXPECT_EQ(declared.Name, declared.FindComponent("Name"));
  EXPECT_EQ(declared.Go, declared.FindComponent("Go"));
}

TEST(OptionFormRows, ARowTheBuilderCannotStackIsRefused) {
  static const TInputDecl noBox[] = {{.ID = "X", .Kind = ikCheck, .Parent = "NoSuchBox"}};
  static const TInputDecl page[] = {{.ID = "P", .Kind = ikTab}};
  for (const TInputDecls& rows :
       {TInputDecls{noBox, std::size(noBox)}, TInputDecls{page, std::size(page)}}) {
    // A fresh form for each case, so that a refusal cannot depend on what the case before it left
    // behind.
    TRowsForm f(nullptr);
    EXPECT_THROW(TOptionFormBuilder(&f).Build(rows), Exception) << rows.Rows->ID;
  }
}

TEST(OptionFormRows, TheThermodynamicOptionsKeepTheirWidgets) {
  TThermoDynOptionsForm f(nullptr);
  std::string own;
  std::istringstream lines(Widgets(&f));
  // The form's own rows (the field form's buttons come first).
  bool mine = false;
  for (std::string l; std::getline(lines, l);) {
    // Once the BodyPanel line is met the flag stays set, so that line and the ones after it are
    // kept.
    mine = mine || l.rfind("BodyPanel ", 0) == 0;
    if (mine) own += l + "\n";
  }
  // The positions show the stacking: the group box starts at 8 and is 50 high, and with a gap of 4
  // the next button lands at 8 + 50 + 4 = 62; the buttons, 25 high, then follow at 91 and 120.
  // Widths shrink by 16 per level, from 420 to 404 to 388.
  EXPECT_EQ(own, "BodyPanel TPanel in ThermoDynOptions 0,0,420,156 '' hint ''\n"
                 "GasModelGroupBox TGroupBox in BodyPanel 8,8,404,50 'Gas model' hint ''\n"
                 "RealGas TCheckFld in GasModelGroupBox 8,20,388,17 'Real gas effects map "
                 "correction' hint 'Correct map rotor speeds and flows for real gas effects' shown "
                 "checked\n"
                 "RevertToDefaultBtn TButton in BodyPanel 8,62,404,25 'Revert To Default' hint "
                 "'Revert all now visible controls on the form to ZOL default values.' shown\n"
                 "RevertToParentBtn TButton in BodyPanel 8,91,404,25 'Revert to parent "
                 "case/configuration' hint ''\n"
                 "CopyToParentBtn TButton in BodyPanel 8,120,404,25 'Copy to parent "
                 "case/configuration' hint ''\n");
  EXPECT_EQ(f.GasModelGroupBox, f.FindComponent("GasModelGroupBox"));
  EXPECT_EQ(f.RealGas, f.FindComponent("RealGas"));
  EXPECT_EQ(f.RevertToDefaultBtn, f.FindComponent("RevertToDefaultBtn"));
}

} // namespace
