// Diagram blocks and links: the proximity rule, which link types fit, the
// settling of station numbers, circular line-link chains, rotation, the
// neighbour resolution, the palette and the whole-diagram re-link.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "FrameworkTestForms.h"
#include "TestSupport.h"
#include "platform/Files.h"
#include "source/framework/CompLib.h"
#include "source/model/ModelForm.h"
#include "vcl/NumInpDlg.h"

using framework_test::MakeBlock;

namespace {

// A diagram: a container whose blocks it owns.
struct Diagram {
  std::unique_ptr<TScrollBox> Box{new TScrollBox(nullptr)};
  Diagram() { Box->SetBounds(0, 0, 800, 600); }
  TZOLcomp* Block(const std::string& Name, int32_t X, int32_t Y,
                  const std::vector<framework_test::TLinkSpec>& Links,
                  TCompType Kind = ctModelComp) {
    return MakeBlock(Box.get(), Box.get(), Name, X, Y, Links, Kind);
  }
};

// Answers the next station number dialog by typing Value and pressing OK.
void AnswerStationNumber(double Value) {
  zol::QueueModalAction([Value](TCustomForm* Form) {
    auto* dlg = dynamic_cast<TNumInpDlgForm*>(Form);
    ASSERT_NE(dlg, nullptr);
    dlg->NumFld1->SetValue(Value);
    dlg->SetModalResult(mrOk);
  });
}

} // namespace

TEST(DiagramLinks, LinkPointsWithinReachLink) {
  struct Row {
    int32_t dx, dy;
    bool links;
  };
  // Less than 11 one way and less than 9 the other.
  const Row rows[] = {{8, 10, true}, {10, 8, true}, {8, 11, false},  {11, 8, false},
                      {9, 9, false}, {0, 0, true},  {-8, -10, true}, {10, 9, false}};
  for (const Row& r : rows) {
    Diagram d;
    TZOLcomp* a = d.Block("A", 100, 100, {{ltOut1, 60, 30, 3}});
    TZOLcomp* b = d.Block("B", 160 + r.dx, 100 + r.dy, {{ltIn1, 0, 30, 3}});
    bool modified = false;
    a->TryLinkwithComp(b, modified);
    EXPECT_EQ(a->GetLink(ltOut1)->Linked, r.links) << r.dx << "/" << r.dy;
    EXPECT_EQ(b->GetLink(ltIn1)->Linked, r.links) << r.dx << "/" << r.dy;
    if (r.links) {
      EXPECT_EQ(a->GetLink(ltOut1)->Otherlink, b->GetLink(ltIn1));
      EXPECT_EQ(b->GetLink(ltIn1)->OtherComp, a);
    }
  }
}

TEST(DiagramLinks, OnlyFittingTypesLink) {
  const TLinktype all[] = {ltNone, ltLine, ltIn1, ltIn2, ltOut1, ltOut2, ltCtrlin, ltCtrlout};
  auto fits = [](TLinktype a, TLinktype b) {
    auto in = [](TLinktype t) { return t == ltIn1 || t == ltIn2; };
    auto out = [](TLinktype t) { return t == ltOut1 || t == ltOut2; };
    if (a == ltNone || b == ltNone) return false;
    if (a == ltLine || b == ltLine) return true;
    return (in(a) && out(b)) || (out(a) && in(b)) || (a == ltCtrlin && b == ltCtrlout) ||
           (a == ltCtrlout && b == ltCtrlin);
  };
  for (TLinktype a : all)
    for (TLinktype b : all) {
      Diagram d;
      TZOLcomp* x = d.Block("X", 0, 0, {{a, 60, 30}});
      TZOLcomp* y = d.Block("Y", 70, 0, {{b, 0, 30}});
      EXPECT_EQ(x->GetLink(a)->CanLink(y->GetLink(b)), fits(a, b))
          << LinktypeName(a) << " - " << LinktypeName(b);
    }
  // A hidden or already linked point links with nothing.
  Diagram d;
  TZOLcomp* x = d.Block("X", 0, 0, {{ltOut1, 60, 30}});
  TZOLcomp* y = d.Block("Y", 70, 0, {{ltIn1, 0, 30}});
  y->GetLink(ltIn1)->SetVisible(false);
  EXPECT_FALSE(x->GetLink(ltOut1)->CanLink(y->GetLink(ltIn1)));
}

TEST(DiagramLinks, StationsSettleWhenLinked) {
  zol::test::DialogScope dialogs;
  {
    // A point without a number takes the other's, from either side, unasked.
    bool asked = false;
    zol::QueueModalAction([&asked](TCustomForm*) { asked = true; });
    for (bool fromOutlet : {true, false}) {
      Diagram d;
      TZOLcomp* a = d.Block("A", 0, 0, {{ltOut1, 60, 30, 3}});
      TZOLcomp* b = d.Block("B", 70, 0, {{ltIn1, 0, 30, -1}});
      bool modified = false;
      (fromOutlet ? a : b)->TryLinkwithComp(fromOutlet ? b : a, modified);
      EXPECT_EQ(b->LinkStationNr(ltIn1), 3) << fromOutlet;
      EXPECT_EQ(a->LinkStationNr(ltOut1), 3);
      EXPECT_FALSE(modified);
    }
    EXPECT_FALSE(asked);
    zol::ClearModalActions();
  }
  {
    // Two different numbers: the user is asked (the point needs its label).
    Diagram d;
    TZOLcomp* a = d.Block("A", 0, 0, {{ltOut1, 60, 30, 3}});
    TZOLcomp* b = d.Block("B", 70, 0, {{ltIn1, 0, 30, 4}});
    a->CreateStationLabs();
    b->CreateStationLabs();
    AnswerStationNumber(25);
    bool modified = false;
    a->TryLinkwithComp(b, modified);
    EXPECT_TRUE(modified);
    EXPECT_EQ(a->LinkStationNr(ltOut1), 25);
    EXPECT_EQ(b->LinkStationNr(ltIn1), 25);
    EXPECT_EQ(a->GetLink(ltOut1)->StationLab->Caption(), "25");
  }
  {
    // Equal numbers ask nothing; a control link settles nothing.
    zol::ClearDialogLog();
    Diagram d;
    TZOLcomp* a = d.Block("A", 0, 0, {{ltOut1, 60, 30, 5}, {ltCtrlout, 30, 60, 1}});
    TZOLcomp* b = d.Block("B", 70, 0, {{ltIn1, 0, 30, 5}});
    TZOLcomp* c = d.Block("C", 0, 70, {{ltCtrlin, 30, 0, 2}});
    a->CreateStationLabs();
    b->CreateStationLabs();
    bool modified = false;
    a->TryLinkwithComp(b, modified);
    a->TryLinkwithComp(c, modified);
    EXPECT_TRUE(a->GetLink(ltCtrlout)->Linked);
    EXPECT_EQ(c->LinkStationNr(ltCtrlin), 2);
    EXPECT_TRUE(dialogs.Log().empty());
  }
}

TEST(DiagramLinks, LineLinksCarryTheModelLink) {
  Diagram d;
  // Out1 of A at (60,30) -> bar from (70,30) to (140,40) -> In1 of B at (140,30).
  TZOLcomp* a = d.Block("A", 0, 0, {{ltOut1, 60, 30, 3}});
  TZOLcomp* bar = d.Block("Bar", 70, 30, {{ltLine, 0, 0}, {ltLine, 60, 0}}, ctLineLink);
  TZOLcomp* b = d.Block("B", 140, 0, {{ltIn1, 0, 30, -1}});
  bool modified = false;
  a->TryLinkwithComp(bar, modified);
  bar->TryLinkwithComp(b, modified);
  TZOLLink* far = nullptr;
  EXPECT_EQ(a->GetLink(ltOut1)->OtherModelComp(far), b);
  EXPECT_EQ(far, b->GetLink(ltIn1));
  EXPECT_EQ(b->LinkStationNr(ltIn1), 3);
  EXPECT_TRUE(a->SetModelLinks(false));
  EXPECT_TRUE(b->SetModelLinks(false));
  EXPECT_EQ(a->Cout1, b);
  EXPECT_EQ(b->Cin1, a);
  EXPECT_EQ(b->In1othersidelinktype, ltOut1);
  EXPECT_TRUE(a->CheckLinks());
}

TEST(DiagramLinks, AnInletReachingAnInletThroughALineIsDropped) {
  Diagram d;
  TZOLcomp* a = d.Block("A", 0, 0, {{ltIn2, 60, 30}});
  TZOLcomp* bar = d.Block("Bar", 70, 30, {{ltLine, 0, 0}, {ltLine, 60, 0}}, ctLineLink);
  TZOLcomp* b = d.Block("B", 140, 0, {{ltIn1, 0, 30}});
  bool modified = false;
  a->TryLinkwithComp(bar, modified);
  bar->TryLinkwithComp(b, modified);
  EXPECT_FALSE(a->CheckLinks());
  EXPECT_FALSE(a->GetLink(ltIn2)->Linked);
}

TEST(DiagramLinks, ACircularLineChainIsReportedOnce) {
  zol::test::DialogScope dialogs;
  std::unique_ptr<TModelform> m(NewComponent<TModelform>(nullptr));
  // Three bars in a ring: A's right end meets B's first point, B's second
  // point C's first, C's second A's left end. Points may lie off their bar.
  auto bar = [&](const char* name, int32_t x, int32_t y, std::vector<framework_test::TLinkSpec> l) {
    return MakeBlock(m.get(), m->ModelBox, name, x, y, l, ctLineLink);
  };
  bar("A", 0, 0, {{ltLine, 0, 0}, {ltLine, 60, 0}});
  bar("B", 100, 100, {{ltLine, -40, -100}, {ltLine, 0, 0}});
  bar("C", 200, 200, {{ltLine, -100, -100}, {ltLine, -200, -200}});
  m->TryAlllinks();
  const auto texts = zol::test::MessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Circular reference with Link: ltLine");
}

TEST(DiagramLinks, FourRotationsGiveTheIdentity) {
  Diagram d;
  TZOLcomp* a = d.Block("A", 0, 0, {{ltIn1, 0, 15}, {ltOut1, 60, 45}, {ltCtrlin, 30, 0}});
  a->CreateCompLab();
  std::vector<TRect> before;
  for (TZOLLink* l : a->Links())
    before.push_back(l->BoundsRect());
  const TRect lab = a->CompLab->BoundsRect();
  a->Rotate();
  EXPECT_EQ(a->RotAngle(), 90);
  // Inlet from the left moves to the top, control from the top to the right.
  EXPECT_EQ(a->GetLink(ltIn1)->BorderSide(), bsTopSide);
  EXPECT_EQ(a->GetLink(ltCtrlin)->BorderSide(), bsRightSide);
  EXPECT_EQ(a->GetLink(ltIn1)->Orientation(), loDown);
  for (int i = 0; i < 3; ++i)
    a->Rotate();
  EXPECT_EQ(a->RotAngle(), 0);
  const auto links = a->Links();
  for (size_t i = 0; i < links.size(); ++i)
    EXPECT_EQ(links[i]->BoundsRect(), before[i]) << i;
  EXPECT_EQ(a->CompLab->BoundsRect(), lab);
  // Any angle ends: values between quarter turns go to the one below.
  for (int32_t angle : {270, 45, 450, -90, 0}) {
    a->SetRotAngle(angle);
    EXPECT_EQ(a->RotAngle() % 90, 0);
  }
  EXPECT_EQ(a->RotAngle(), 0);
  a->SetRotAngle(-90);
  EXPECT_EQ(a->RotAngle(), 270);
}

TEST(DiagramLinks, StationTextsAndIdentification) {
  Diagram d;
  TZOLcomp* a = d.Block("A", 0, 0, {{ltIn1, 0, 30, 2.5}, {ltOut1, 60, 30, -0.1}});
  EXPECT_EQ(a->LinkStationNr(ltIn2), -11);
  EXPECT_EQ(a->LinkStationStr(ltIn2), "");
  EXPECT_EQ(a->LinkStationStr(ltIn1), "2.5");
  EXPECT_EQ(a->LinkStationStr(ltOut1), ""); // at or below -0.1: no station
  EXPECT_EQ(a->AllStationNrsStr(), "Station nrs.: ltIn1: 2.5  ltOut1: -0.1  ");
  EXPECT_EQ(a->CompIDstr(), "A"); // no form
  EXPECT_EQ(a->CalcNr(), -1);
  EXPECT_EQ(a->GetLink(ltIn1)->LinkIDstr(), "Link: ltIn1");
  TZOLcomp* none = d.Block("N", 200, 0, {}, ctNoLink);
  EXPECT_EQ(none->AllStationNrsStr(), "");
}

TEST(DiagramLinks, ModelLinksReportWhatIsMissing) {
  zol::test::DialogScope dialogs;
  Diagram d;
  TZOLcomp* a = d.Block("A", 0, 0, {{ltIn1, 0, 30}, {ltOut1, 60, 30}});
  EXPECT_TRUE(a->SetModelLinks(false));
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_FALSE(a->SetModelLinks(true));
  EXPECT_EQ(zol::test::MessageTexts(), std::vector<std::string>{"A\rLink: ltIn1 not linked"});
  // Blocks without model links always pass.
  TZOLcomp* bar = d.Block("Bar", 300, 0, {{ltLine, 0, 0}}, ctLineLink);
  EXPECT_TRUE(bar->SetModelLinks(true));
}

TEST(DiagramLinks, FormsAreCreatedByClassName) {
  zol::test::DialogScope dialogs;
  Diagram d;
  TZOLcomp* a = d.Block("A", 0, 0, {});
  a->SetFormclassname("tmodeltestform"); // class names ignore case
  ASSERT_TRUE(a->CompformCreate());
  EXPECT_EQ(a->Compform->ClassName(), "TModelTestForm");
  EXPECT_EQ(a->Compform->Owner(), a);
  TZOLcomp* b = d.Block("B", 100, 0, {});
  b->SetFormclassname("TNoSuchForm");
  EXPECT_FALSE(b->CompformCreate());
  EXPECT_EQ(b->Compform, nullptr);
  EXPECT_EQ(zol::LastDialogText(),
            "Component data form could not be Created!\rComponent Formclassname \"TNoSuchForm\" "
            "invalid/unknown.\rCheck if any Custom component libraries (*.BPL files) used for "
            "Model\rare present in ZOL directory.");
  // A class that is no component form is refused the same way.
  b->SetFormclassname("TPanel");
  EXPECT_FALSE(b->CompformCreate());
  TZOLcomp* bar = d.Block("Bar", 200, 0, {}, ctLineLink);
  EXPECT_FALSE(bar->CompformCreate());
  EXPECT_EQ(zol::LastDialogText().rfind("Cannot create a form for LineLink component.", 0), 0u);
  EXPECT_EQ(bar->EditForm(""), 0);
  EXPECT_EQ(zol::LastDialogText(), "Component has no form !");
}

TEST(ComponentPalette, EveryClassHasATemplateThatCopiesWithItsLinks) {
  zol::test::DialogScope dialogs;
  TCompLib* lib = ComponentLibrary();
  const auto templates = lib->Templates();
  ASSERT_EQ(lib->Panes().size(), 10u);
  EXPECT_EQ(lib->Panes()[0].Caption, "Gas Path");
  EXPECT_EQ(templates.size(), 65u);
  std::unique_ptr<TComponent> owner(new TComponent(nullptr));
  for (TZOLcomp* t : templates) {
    const std::string key = t->CompType() == ctLineLink ? t->Name() : t->Formclassname();
    EXPECT_EQ(GetZOLcompFromCompLib(UpperCase(key)), t) << key;
    std::unique_ptr<TZOLcomp> copy(CopyZOLcompForModel(t, owner.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Modelcopy);
    EXPECT_EQ(copy->Formclassname(), t->Formclassname());
    EXPECT_EQ(copy->CompType(), t->CompType());
    EXPECT_EQ(copy->ModelConfigType(), t->ModelConfigType());
    ASSERT_EQ(copy->Links().size(), t->Links().size()) << key;
    for (size_t i = 0; i < copy->Links().size(); ++i) {
      EXPECT_EQ(copy->Links()[i]->Ltype(), t->Links()[i]->Ltype());
      EXPECT_EQ(copy->Links()[i]->BoundsRect(), t->Links()[i]->BoundsRect());
      EXPECT_EQ(copy->Links()[i]->Station(), t->Links()[i]->Station());
    }
    // A class that is built gets its form; for one that is not, creating
    // the form says which class is unknown.
    if (t->CompType() != ctLineLink) {
      if (GetClass(t->Formclassname())) {
        ASSERT_NE(copy->Compform, nullptr) << key;
        EXPECT_TRUE(SameText(copy->Compform->ClassName(), t->Formclassname())) << key;
      } else {
        EXPECT_EQ(copy->Compform, nullptr);
        EXPECT_NE(zol::LastDialogText().find("\"" + t->Formclassname() + "\""), std::string::npos);
      }
    }
  }
  const TZOLcomp* cc = GetZOLcompFromCompLib("TLoopCaseCtrlForm");
  EXPECT_EQ(cc->ModelConfigType(), ctCfgCase);
  EXPECT_EQ(cc->ModelCompGroup(), "CaseComponents");
  EXPECT_TRUE(cc->AllowOnlyOneComp());
  EXPECT_TRUE(TCompLib::IsHidden(GetZOLcompFromCompLib("THXrecupDynForm")));
  EXPECT_TRUE(GetZOLcompFromCompLib("TThrustCtrlForm")->DeprecatedComp());
  EXPECT_EQ(GetZOLcompFromCompLib("TPropellerForm")->CompType(), ctNoGpLink);
  EXPECT_EQ(GetZOLcompFromCompLib("TNoSuchForm"), nullptr);
}

TEST(ComponentPalette, ACopyOfADiagramBlockTakesItsFormValues) {
  std::unique_ptr<TComponent> owner(new TComponent(nullptr));
  TZOLcomp* src = MakeBlock(owner.get(), nullptr, "Src", 0, 0, {{ltIn1, 0, 30, 2}});
  src->SetFormclassname("TModelTestForm");
  ASSERT_TRUE(src->CompformCreate());
  src->Compform->CompName->SetText("HPC");
  std::unique_ptr<TZOLcomp> copy(CopyZOLcompForModel(src, owner.get()));
  ASSERT_NE(copy->Compform, nullptr);
  EXPECT_EQ(copy->Compform->CompName->Text(), "HPC");
  EXPECT_NE(copy->CompLab, nullptr);
}

TEST(DiagramModel, ThreeBlocksLinkByStationsAndRenderToPng) {
  zol::test::DialogScope dialogs;
  zol::test::TempDir dir;
  std::unique_ptr<TModelform> m(NewComponent<TModelform>(nullptr));
  m->ModelBox->SetBounds(0, 0, 400, 200);
  m->ModelBox->SetColor(clWhite);
  auto place = [&](const char* cls, const char* name, int32_t x, int32_t y) {
    TZOLcomp* b = CopyZOLcompForModel(GetZOLcompFromCompLib(cls), m.get());
    b->SetName(name);
    b->SetParent(m->ModelBox);
    b->SetBounds(x, y, b->Width(), b->Height());
    b->CreateStationLabs();
    return b;
  };
  // The inlet's outlet (station 2) meets the compressor's inlet (2), the
  // compressor's outlet (3) the combustor's inlet (3).
  TZOLcomp* inlet = place("TInlet", "Inlet1", 20, 60);
  TZOLcomp* comp = place("TComprForm", "Compr1", 90, 60);
  TZOLcomp* comb = place("TCombustor", "Comb1", 160, 60);
  TZOLcomp* lone = place("TTurbin", "Turb1", 300, 60);
  m->TryAlllinks();
  EXPECT_TRUE(inlet->GetLink(ltOut1)->Linked);
  EXPECT_TRUE(comp->GetLink(ltIn1)->Linked);
  EXPECT_TRUE(comp->GetLink(ltOut1)->Linked);
  EXPECT_TRUE(comb->GetLink(ltIn1)->Linked);
  EXPECT_FALSE(lone->GetLink(ltIn1)->Linked);
  EXPECT_EQ(comp->Cin1, inlet);
  EXPECT_EQ(comp->Cout1, comb);
  EXPECT_EQ(comb->Cin1, comp);
  EXPECT_EQ(inlet->Cout1, comp);
  EXPECT_FALSE(m->AllLinked());
  EXPECT_EQ(m->ZOLcompAtPoint(100, 70), comp);
  EXPECT_EQ(m->ZOLcompAtPoint(5, 5), nullptr);
  // A block goes by its component name (its own name while it has no form).
  EXPECT_EQ(m->FindZOLcomp(comp->ShortIDstr()), comp);
  EXPECT_EQ(m->FindZOLcomp(comp->ShortIDstr(), comp), nullptr);
  EXPECT_TRUE(m->ComponentsOverlapCheck(true));

  const std::string png = dir.File("diagram.png");
  m->ModelBox->PaintToPngFile(png);
  ASSERT_TRUE(FileExists(png));
  TPicture pic;
  pic.LoadFromFile(png);
  TBitmap* bmp = pic.Bitmap();
  ASSERT_EQ(bmp->Width(), 400);
  // A linked point is blue, an unlinked one white with a black frame, and a
  // station label shows its number.
  const TPoint64 linked = comp->GetLink(ltIn1)->DiagramPos();
  EXPECT_EQ(bmp->Pixel(linked.X + 1, linked.Y + 1), clBlue);
  const TPoint64 open = lone->GetLink(ltIn1)->DiagramPos();
  EXPECT_EQ(bmp->Pixel(open.X + 1, open.Y + 1), clWhite);
  ASSERT_NE(comp->GetLink(ltIn1)->StationLab, nullptr);
  EXPECT_TRUE(comp->GetLink(ltIn1)->StationLab->Visible());
  EXPECT_EQ(comp->GetLink(ltIn1)->StationLab->Caption(), "2");
  const TRect lab = comp->GetLink(ltOut1)->StationLab->BoundsRect();
  int dark = 0;
  for (int32_t y = lab.Top; y < lab.Bottom; ++y)
    for (int32_t x = lab.Left; x < lab.Right; ++x)
      if (bmp->Pixel(x, y) != clWhite) ++dark;
  EXPECT_GT(dark, 0); // the digits
}

TEST(DiagramModel, OverlapsTurnRedAndAreReported) {
  zol::test::DialogScope dialogs;
  std::unique_ptr<TModelform> m(NewComponent<TModelform>(nullptr));
  TZOLcomp* a = MakeBlock(m.get(), m->ModelBox, "A", 0, 0, {});
  TZOLcomp* b = MakeBlock(m.get(), m->ModelBox, "B", 69, 0, {});
  TZOLcomp* c = MakeBlock(m.get(), m->ModelBox, "C", 139, 0, {}); // touches B only
  // A horizontal and a vertical bar may cross; two horizontal ones may not.
  TZOLcomp* h = MakeBlock(m.get(), m->ModelBox, "H", 300, 30, {}, ctLineLink);
  TZOLcomp* v = MakeBlock(m.get(), m->ModelBox, "V", 330, 0, {}, ctLineLink);
  v->SetBounds(330, 0, 10, 70);
  EXPECT_FALSE(m->ComponentsOverlapCheck(true));
  EXPECT_EQ(a->Color(), clRed);
  EXPECT_EQ(b->Color(), clRed);
  EXPECT_NE(c->Color(), clRed);
  EXPECT_NE(h->Color(), clRed);
  EXPECT_NE(v->Color(), clRed);
  EXPECT_EQ(zol::test::MessageTexts(),
            std::vector<std::string>{"Components\r\n\r\nA\r\nand\r\nB\r\n\r\nare overlapping in "
                                     "model panel."});
  TZOLcomp* h2 = MakeBlock(m.get(), m->ModelBox, "H2", 320, 30, {}, ctLineLink);
  m->UnlinkAll();
  EXPECT_EQ(h2->Color(), clRed);
  EXPECT_EQ(h->Color(), clRed);
  // Unlinking restores the colour first.
  b->SetBounds(70, 0, 70, 70);
  c->SetBounds(200, 100, 70, 70);
  m->UnlinkAll();
  EXPECT_EQ(a->Color(), clBtnFace);
}

namespace {

// A small diagram on a model window: A -> B -> C, and C -> D through the line
// link L; the numbers settle from A's outlet (2) and B's outlet (3).
std::map<std::string, TZOLcomp*> PlaceChain(TModelform& M) {
  std::map<std::string, TZOLcomp*> b;
  auto place = [&](const char* name, int32_t x, int32_t y, std::vector<framework_test::TLinkSpec> l,
                   TCompType kind = ctModelComp) {
    b[name] = MakeBlock(&M, M.ModelBox, name, x, y, l, kind);
  };
  place("A", 0, 0, {{ltOut1, 60, 30, 2}});
  place("B", 70, 0, {{ltIn1, 0, 30}, {ltOut1, 60, 30, 3}});
  place("C", 140, 0, {{ltIn1, 0, 30}, {ltOut1, 60, 30}});
  place("L", 220, 200, {{ltLine, -20, -170}, {ltLine, 80, -70}}, ctLineLink);
  place("D", 300, 100, {{ltIn1, 0, 30, 9}});
  return b;
}

// What a re-link leaves: each block's model neighbours and colour, each
// point's partner and station.
std::string LinkOutcome(const TModelform& M) {
  auto name = [](const TZOLcomp* c) { return c ? c->Name() : std::string("-"); };
  std::string s;
  for (TZOLcomp* b : M.DiagramBlocks()) {
    s += b->Name() + ": " + name(b->Cin1) + " " + name(b->Cin2) + " " + name(b->Cout1) + " " +
         name(b->Cout2) + " " + name(b->Cctrl) + " " + std::to_string(b->Color()) + " |";
    for (TZOLLink* l : b->Links())
      s += " " + std::string(LinktypeName(l->Ltype())) + (l->Linked ? "+" : "-") +
           (l->Otherlink ? name(l->Otherlink->Comp()) : "-") + "@" + StationNrToStr(l->Station());
    s += "\n";
  }
  return s;
}

} // namespace

TEST(DiagramModel, AReLinkAfterAnyChangeLinksAsAlways) {
  // A diagram re-linked until nothing changes any more, then changed, must
  // link as it does when every re-link starts from scratch (unlinking first
  // makes the next re-link run in full). Station numbers settle over more
  // than one re-link, so both diagrams go through the same re-links.
  using TBlocks = std::map<std::string, TZOLcomp*>;
  struct Row {
    const char* what;
    std::function<void(TModelform&, TBlocks&)> change;
  };
  const Row rows[] = {
      {"nothing", [](TModelform&, TBlocks&) {}},
      {"a block moved away", [](TModelform&, TBlocks& b) { b["B"]->SetBounds(70, 300, 70, 70); }},
      {"a line link moved away",
       [](TModelform&, TBlocks& b) { b["L"]->SetBounds(220, 400, 70, 10); }},
      {"a block rotated", [](TModelform&, TBlocks& b) { b["B"]->Rotate(); }},
      {"a link point hidden",
       [](TModelform&, TBlocks& b) { b["B"]->GetLink(ltOut1)->SetVisible(false); }},
      {"a link point moved",
       [](TModelform&, TBlocks& b) { b["C"]->GetLink(ltIn1)->SetBounds(0, 50, 10, 10); }},
      {"a link type changed",
       [](TModelform&, TBlocks& b) { b["C"]->GetLink(ltIn1)->SetLtype(ltOut2); }},
      {"a station cleared",
       [](TModelform&, TBlocks& b) { b["C"]->GetLink(ltIn1)->SetStation(-1); }},
      {"a block deleted",
       [](TModelform&, TBlocks& b) {
         delete b["C"];
         b.erase("C");
       }},
      {"a block added",
       [](TModelform& m, TBlocks& b) {
         // Beside C's outlet, which the line link takes first.
         b["E"] = MakeBlock(&m, m.ModelBox, "E", 210, 0, {{ltIn1, 0, 30}});
       }},
      {"links dropped by hand", [](TModelform&, TBlocks& b) { b["B"]->Unlink(); }},
      {"numbers that differ on labelled points (asked at every re-link)",
       [](TModelform&, TBlocks& b) {
         b["B"]->CreateStationLabs();
         b["C"]->CreateStationLabs();
         b["C"]->GetLink(ltIn1)->SetStation(5);
       }},
      {"a block moved onto another",
       [](TModelform&, TBlocks& b) { b["D"]->SetBounds(160, 20, 70, 70); }},
  };
  for (const Row& r : rows) {
    zol::test::DialogScope dialogs;
    std::unique_ptr<TModelform> always(NewComponent<TModelform>(nullptr));
    std::unique_ptr<TModelform> settled(NewComponent<TModelform>(nullptr));
    TBlocks a = PlaceChain(*always), s = PlaceChain(*settled);
    auto relink = [](TModelform& M, bool Full) {
      if (Full) M.UnlinkAll();
      M.TryAlllinks();
    };
    for (int i = 0; i < 4; ++i) {
      relink(*always, true);
      relink(*settled, false);
    }
    ASSERT_EQ(s["C"]->Cout1, s["D"]) << LinkOutcome(*settled);
    ASSERT_EQ(LinkOutcome(*settled), LinkOutcome(*always));
    r.change(*always, a);
    r.change(*settled, s);
    for (int i = 0; i < 3; ++i) {
      zol::ClearDialogLog();
      relink(*always, true);
      const std::vector<std::string> messages = zol::test::MessageTexts();
      zol::ClearDialogLog();
      relink(*settled, false);
      EXPECT_EQ(LinkOutcome(*settled), LinkOutcome(*always)) << r.what << " " << i;
      EXPECT_EQ(zol::test::MessageTexts(), messages) << r.what << " " << i;
    }
  }
}

TEST(DiagramModel, ADiagramLeftAsItWasIsNotLinkedAgain) {
  // Linking asks for a repaint of every point it links; a diagram that the
  // last re-link found as it left it is left alone.
  zol::test::DialogScope dialogs;
  std::unique_ptr<TModelform> m(NewComponent<TModelform>(nullptr));
  std::map<std::string, TZOLcomp*> b = PlaceChain(*m);
  TZOLLink* out = b["A"]->GetLink(ltOut1);
  // Station numbers travel along the line link over the first re-links.
  for (int i = 0; i < 4; ++i)
    m->TryAlllinks();
  const int64_t painted = out->InvalidateCount();
  m->TryAlllinks();
  EXPECT_EQ(out->InvalidateCount(), painted);
  EXPECT_TRUE(out->Linked);
  // One that changed is linked again.
  b["B"]->GetLink(ltIn1)->SetStation(7);
  m->TryAlllinks();
  EXPECT_GT(out->InvalidateCount(), painted);
}
