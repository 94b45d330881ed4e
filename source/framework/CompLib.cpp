/*
 * Builds a palette of template blocks from a table in code and makes diagram blocks by copying
 * them. The table is turned into TZOLcomp objects once, in the TCompLib constructor, when
 * ComponentLibrary is first called; after that FindTemplate looks a template up by form class name
 * and CopyZOLcompForModel clones it with its child controls. The one shared palette has no owner,
 * so FreeLibrary deletes it. A template's tag marks it as hidden, while copies carry a tag of
 * their own.
 */
#include "source/framework/CompLib.h"

#include <memory>

#include "platform/DragDrop.h"
#include "platform/Startup.h"
#include "platform/SysUtils.h"
#include "source/framework/ZOLcompform.h"

ZOL_REGISTER_CLASS(TCompLib, TComponent)

namespace {

// Link point layouts in the 70 x 70 block: inlets left, outlets right,
// control input on top, a control component's output at the bottom.
struct TLinkDef {
  TLinktype Type;
  int32_t Left, Top;
  double Station; // -1: none
};

// A single point sits halfway down its side: top 30 plus half of its 10 pixels is 35, the middle
// of 70. The paired points below sit at 15 and 45, with centres at 20 and 50, equally far from
// that middle.
const TLinkDef In1At(double st) {
  return {ltIn1, 0, 30, st};
}
const TLinkDef Out1At(double st) {
  return {ltOut1, 60, 30, st};
}
const TLinkDef In1Upper(double st) {
  return {ltIn1, 0, 15, st};
}
const TLinkDef In2Lower(double st) {
  return {ltIn2, 0, 45, st};
}
const TLinkDef Out1Upper(double st) {
  return {ltOut1, 60, 15, st};
}
const TLinkDef Out2Lower(double st) {
  return {ltOut2, 60, 45, st};
}
// Both control points share left 30, so they line up when one block stands above another. The
// output's top of 60 plus 10 pixels ends flush with the bottom edge at 70.
const TLinkDef CtrlIn{ltCtrlin, 30, 0, -1};
const TLinkDef CtrlOut{ltCtrlout, 30, 60, -1};

// Single bits, so that one entry can combine several: the operating envelope case control is both
// hidden and limited to one.
enum : unsigned { fHidden = 1, fOnlyOne = 2, fDeprecated = 4 };

// One palette entry. FormClass serves twice: the constructor derives the block's name from it and,
// except for the line link, stores it as the key FindTemplate searches by. The entries are filled
// by position, so the field order must match the table.
struct TBlockDef {
  const char* FormClass;
  const char* Hint;
  TCompType Kind;
  TCfgType Cfg;
  const char* Group;
  unsigned Flags;
  std::vector<TLinkDef> Links;
};

struct TPaneDef {
  const char* Caption;
  std::vector<TBlockDef> Blocks;
};

// The gas path of a simple engine numbers its stations 2 (compressor entry),
// 3 (combustor entry), 4 (turbine entry), 5 (turbine exit), 7 (nozzle entry);
// a bypass flow 13 to 16.
std::vector<TPaneDef> PaletteDefs() {
  const TCfgType cfg = ctCfgConfig;
  // Pattern for controls that drive another block through a link: one output point and no flags.
  // The lambda below fills in only the class and the hint.
  const TBlockDef gasControl = {"", "", ctModelComp, cfg, "none", 0, {CtrlOut}};
  auto control = [&](const char* cls, const char* hint) {
    TBlockDef d = gasControl;
    d.FormClass = cls;
    d.Hint = hint;
    return d;
  };
  // For blocks without link points. A flag can only be given after the configuration type, which
  // is why the deprecated controls spell out ctCfgConfig although it is the default.
  auto noLink = [&](const char* cls, const char* hint, TCfgType c = ctCfgConfig,
                    unsigned flags = 0) {
    return TBlockDef{cls, hint, ctNoLink, c, "none", flags, {}};
  };
  // Adds fOnlyOne to whatever flags are passed, so a case control cannot be entered without it.
  auto caseCtrl = [&](const char* cls, const char* hint, unsigned flags = 0) {
    return TBlockDef{cls, hint, ctNoLink, ctCfgCase, "CaseComponents", flags | fOnlyOne, {}};
  };
  // The order here becomes the order of the panes and of the blocks in them, and it is also the
  // order FindTemplate searches; were a form class entered twice, the first entry would win.
  return {
      {"Gas Path",
       {{"Linkbar", "Line link", ctLineLink, cfg, "none", 0, {}},
        {"TInlet", "Inlet", ctModelComp, cfg, "none", 0, {Out1At(2)}},
        {"TComprForm", "Compressor", ctModelComp, cfg, "none", 0, {In1At(2), Out1At(3)}},
        {"TCombustor",
         "Combustor or Afterburner",
         ctModelComp,
         cfg,
         "none",
         0,
         {In1At(3), Out1At(4), CtrlIn}},
        {"TTurbin", "Turbine", ctModelComp, cfg, "none", 0, {In1At(4), Out1At(5)}},
        {"TExhNozzleForm",
         "Convergent or Con-Di exhaust",
         ctModelComp,
         cfg,
         "none",
         0,
         {In1At(7), CtrlIn}},
        {"TDuctform",
         "Duct with volume and pressure loss",
         ctModelComp,
         cfg,
         "none",
         0,
         {In1At(13), Out1At(16)}}}},
      {"Controls",
       {control("TFuelCtrlForm", "Manual fuel control"),
        control("TNozzleCtrlForm", "Nozzle area control"),
        noLink("TLoadCtrlForm", "Shaft load control"), noLink("TBldCtrlForm", "Bleed control"),
        noLink("TBldSchedForm", "Bleed schedule"), control("TGovCtrlForm", "Governor control"),
        control("TPTCtrlForm", "Power turbine governor"),
        control("TValveCtrlForm", "Valve control"), control("TICCtrlForm", "Intercooler control"),
        control("TBackPressExhCtrlForm", "Back pressure exhaust control"),
        control("TPressTempCtrlForm", "Pressure/temperature control"),
        control("TFuelMixerForm", "Fuel mixer control"),
        control("TVENCtrlForm", "Variable exhaust nozzle control"),
        control("TPropCtrlForm", "Propeller pitch control"),
        control("TVGControlForm", "Variable geometry control"),
        noLink("TPropertyCtrlForm", "Property control")}},
      {"Multi In/Out",
       {{"TFan", "Fan", ctModelComp, cfg, "none", 0, {In1At(2), Out1Upper(21), Out2Lower(13)}},
        {"TMixer", "Mixer", ctModelComp, cfg, "none", 0, {In1Upper(161), In2Lower(61), Out1At(64)}},
        {"TSplitter",
         "Splitter",
         ctModelComp,
         cfg,
         "none",
         0,
         {In1At(2), Out1Upper(25), Out2Lower(13), CtrlIn}},
        {"THXrecupDynForm",
         "Dynamic Heat Exchanger/Recuperator",
         ctModelComp,
         cfg,
         "none",
         fHidden,
         {In1Upper(6), In2Lower(3), Out1Upper(7), Out2Lower(35)}},
        {"THXform",
         "Heat Exchanger / Recuperator",
         ctModelComp,
         cfg,
         "none",
         0,
         {In1Upper(6), In2Lower(3), Out1Upper(7), Out2Lower(35)}}}},
      {"Case Control",
       {caseCtrl("TOperEnvSchedForm", "Operating envelope schedule"),
        caseCtrl("TManualCaseCtrlForm", "Manual case control"),
        caseCtrl("TMonteCarloSeriesCaseCtrlForm", "Monte Carlo series"),
        caseCtrl("TLoopCaseCtrlForm", "Loop case control"),
        caseCtrl("TOperEnvCaseCtrlForm", "Operating envelope case control", fHidden)}},
      {"Gas Path Special",
       {{"TMRCombustor",
         "Multi-reactor combustor",
         ctModelComp,
         cfg,
         "none",
         0,
         {In1At(3), Out1At(4), CtrlIn}},
        {"TTurbineStageForm", "Turbine stage", ctModelComp, cfg, "none", 0, {In1At(4), Out1At(5)}},
        {"TPresExhNozzleForm", "Pressure exhaust", ctModelComp, cfg, "none", 0, {In1At(7)}},
        {"TIntCoolForm",
         "Intercooler",
         ctModelComp,
         cfg,
         "none",
         0,
         {In1At(13), Out1At(16), CtrlIn}},
        {"TCustomCompositionInlet",
         "Custom composition inlet",
         ctModelComp,
         cfg,
         "none",
         0,
         {Out1At(2)}},
        {"TPVesselForm", "Pressure vessel", ctModelComp, cfg, "none", 0, {Out1At(2), CtrlIn}},
        {"TRotatingDuctform",
         "Rotating duct",
         ctModelComp,
         cfg,
         "none",
         0,
         {In1At(13), Out1At(16)}},
        {"TFuelMixDuctForm",
         "Fuel mixing duct",
         ctModelComp,
         cfg,
         "none",
         0,
         {In1At(15), Out1At(2), CtrlIn}},
        {"TSSInlet", "Steady-state inlet", ctModelComp, cfg, "none", fHidden, {Out1At(2)}},
        {"TValveForm",
         "Valve",
         ctModelComp,
         cfg,
         "none",
         fHidden,
         {In1At(13), Out1At(16), CtrlIn}}}},
      {"Auxiliary",
       {{"TPropellerForm", "Propeller", ctNoGpLink, cfg, "none", 0, {CtrlIn}},
        noLink("TInstallEffectsForm", "Installation effects", ctCfgCase),
        noLink("TConstExprForm", "Constant expressions", ctCfgNone),
        noLink("TAddOutpValForm", "Additional output values", ctCfgNone),
        noLink("TSwitchCtrlForm", "Switch control", ctCfgCase, fHidden),
        noLink("THeatSinkForm", "Heat sink"),
        noLink("TTransferFunctionForm", "Transfer function", ctCfgCase),
        noLink("TCalcFARStoichForm", "Stoichiometric fuel-air ratio", ctCfgCase, fHidden),
        noLink("TStickyNoteForm", "Sticky note", ctCfgNone)}},
      {"Power Controls",
       {noLink("TThrustCtrlForm", "Thrust control", ctCfgConfig, fDeprecated),
        noLink("TRotorSpeedCtrlForm", "Rotor speed control", ctCfgConfig, fDeprecated),
        noLink("TGenPwrCtrlSchedForm", "Generator power control schedule"),
        control("TABCtrlForm", "Afterburner control"),
        noLink("TEPRCtrlForm", "EPR control", ctCfgConfig, fDeprecated)}},
      {"Scheduling",
       {noLink("TTable1DSchedForm", "Table schedule"), noLink("TMapSchedForm", "Map schedule"),
        noLink("TEqSchedForm", "Equation schedule"),
        noLink("TSchedEqCtrlForm", "Schedule equation control"),
        noLink("TLimitSchedEqCtrlForm", "Limiter schedule equation control"),
        noLink("TDPEqCtrlForm", "Design point equation control", ctCfgCase)}},
      {"API", {noLink("TAPIInterfaceCompForm", "Host interface", ctCfgCase, fOnlyOne)}},
      {"Input/Output", {noLink("TOutputFileForm", "Output file", ctCfgNone, fOnlyOne)}},
  };
}

// Hidden templates carry this tag.
constexpr int32_t HiddenTag = 2;

// The sticky note's block: a note label (tag 9999) below a header label
// (tag 9998) and the icon; its form lays them out and it has no number
// label.
void AddStickyNoteChildren(TZOLcomp* b) {
  b->SetNoComponentLabelCreate(true);
  // The owner passed to the constructor frees the label, while SetParent places it among the
  // block's controls. CopyZOLcompForModel walks those controls, so a child without a parent would
  // be left out of the copies.
  auto* note = new TLabel(b);
  note->SetParent(b);
  note->SetTag(9999);
  // Starts right under the 16 pixel header and reaches the lower edge: 16 + 54 = 70.
  note->SetBounds(0, 16, 70, 54);
  // Without automatic sizing the label keeps its rectangle whatever its caption, and long text
  // wraps inside it.
  note->SetAutoSize(false);
  note->SetWordWrap(true);
  note->SetCaption("Sticky Note");
  // The yellow background shows only while the label is not transparent.
  note->SetTransparent(false);
  note->SetColor(clYellow);
  note->Font()->SetName("Segoe Print");
  note->Font()->SetStyle(TFontStyles{fsBold});
  note->Font()->SetColor(clNavy);
  note->SetEnabled(false);
  auto* header = new TLabel(b);
  header->SetParent(b);
  header->SetTag(9998);
  header->SetBounds(2, 0, 70, 16);
  header->SetCaption("");
  header->Font()->SetName("MS Sans Serif");
  auto* image = new TImage(b);
  image->SetParent(b);
  image->SetBounds(0, 16, 70, 54);
}

// Null until ComponentLibrary is first called, and null again after FreeLibrary, so a later call
// would build a new palette instead of using a deleted one.
TCompLib* Library = nullptr;

void FreeLibrary() {
  delete Library;
  Library = nullptr;
}

} // namespace

TCompLib::TCompLib(TComponent* AOwner) : TComponent(AOwner) {
  SetName("CompLib");
  for (const TPaneDef& pane : PaletteDefs()) {
    TCompLibPane p;
    p.Caption = pane.Caption;
    for (const TBlockDef& d : pane.Blocks) {
      // The palette owns the block; the pane's list holds a plain pointer to it and must not
      // delete it.
      auto* b = new TZOLcomp(this);
      const std::string cls = d.FormClass;
      // Drops the leading T, so TInlet becomes Inlet. Linkbar has no such prefix and keeps its
      // whole name, which FindTemplate relies on.
      b->SetName(cls == "Linkbar" ? cls : cls.substr(1));
      b->SetHint(d.Hint);
      b->SetShowHint(true);
      // A press on a palette block starts dragging it to a diagram.
      zol::DragEvents(b).DragMode = dmAutomatic;
      b->SetCompType(d.Kind);
      b->SetModelConfigType(d.Cfg);
      b->SetModelCompGroup(d.Group);
      b->SetAllowOnlyOneComp((d.Flags & fOnlyOne) != 0);
      b->SetDeprecatedComp((d.Flags & fDeprecated) != 0);
      if (d.Flags & fHidden) b->SetTag(HiddenTag);
      if (d.Kind == ctLineLink) {
        // With no form class, the line link can only be found by its name.
        b->SetFormclassname("");
        b->SetBounds(0, 0, 70, 10);
        // Two points of 10 pixels at 0 and 60 end flush with both ends of the 70 pixel bar and
        // fill its height.
        for (int32_t left : {0, 60}) {
          auto* l = new TZOLLink(b);
          l->SetParent(b);
          l->SetBounds(left, 0, 10, 10);
          l->SetLtype(ltLine);
        }
      } else {
        b->SetFormclassname(cls);
        // Points are created in table order. A control point gets station -1, the mark for no
        // station.
        for (const TLinkDef& ld : d.Links) {
          auto* l = new TZOLLink(b);
          l->SetParent(b);
          l->SetBounds(ld.Left, ld.Top, 10, 10);
          l->SetLtype(ld.Type);
          l->SetStation(ld.Station);
          l->SetHint("Link anchor point");
        }
        if (cls == "TStickyNoteForm") AddStickyNoteChildren(b);
      }
      p.Blocks.push_back(b);
    }
    FPanes.push_back(std::move(p));
  }
}

// Builds a new list at each call, but the blocks in it remain the palette's.
std::vector<TZOLcomp*> TCompLib::Templates() const {
  std::vector<TZOLcomp*> list;
  for (const TCompLibPane& p : FPanes)
    list.insert(list.end(), p.Blocks.begin(), p.Blocks.end());
  return list;
}

// Surrounding blanks are ignored, and a name that is empty after trimming finds nothing.
TZOLcomp* TCompLib::FindTemplate(const std::string& AFormclassname) const {
  const std::string name = Trim(AFormclassname);
  if (name.empty()) return nullptr;
  for (TZOLcomp* b : Templates()) {
    if (b->CompType() == ctLineLink) {
      if (SameText(name, b->Name())) return b;
    } else if (SameText(name, b->Formclassname())) {
      return b;
    }
  }
  return nullptr;
}

bool TCompLib::IsHidden(const TZOLcomp* Template) {
  return Template && Template->Tag() == HiddenTag;
}

// Created without an owner, so nothing but FreeLibrary deletes it here; callers must not.
TCompLib* ComponentLibrary() {
  if (!Library) Library = new TCompLib(nullptr);
  return Library;
}

TZOLcomp* GetZOLcompFromCompLib(const std::string& AFormclassname) {
  return ComponentLibrary()->FindTemplate(AFormclassname);
}

// A null Source, such as a failed lookup, gives null back. Otherwise the caller gets a block that
// belongs to AOwner.
TZOLcomp* CopyZOLcompForModel(TZOLcomp* Source, TComponent* AOwner) {
  if (!Source) return nullptr;
  auto* b = new TZOLcomp(AOwner);
  try {
    b->CopyProperties(Source);
    // A diagram block is moved by its handles, not dragged as a whole.
    if (zol::FindDragEvents(b)) zol::DragEvents(b).DragMode = dmManual;
    // Set after CopyProperties, so the copy ends up with 1 whatever tag that left. A copy of a
    // hidden template therefore does not count as hidden itself.
    b->SetTag(1);
    for (int i = 0; i < Source->ControlCount(); ++i) {
      TControl* c = Source->Controls(i);
      // Link points, images and labels are rebuilt as children of the copy; other kinds of control
      // are passed over. The source's CompLab is left out on purpose, because CreateCompLab makes
      // the copy's own further down and a second one would appear beside it.
      if (auto* l = dynamic_cast<TZOLLink*>(c)) {
        auto* nl = new TZOLLink(b);
        nl->SetParent(b);
        nl->CopyProperties(l);
        nl->SetHint("Link anchor point");
      } else if (auto* img = dynamic_cast<TImage*>(c)) {
        auto* ni = new TImage(b);
        ni->SetParent(b);
        ni->CopyProperties(img);
      } else if (auto* lab = dynamic_cast<TLabel*>(c); lab && lab != Source->CompLab) {
        // Labels a form lays out (a sticky note's), found again by their tag.
        auto* nl = new TLabel(b);
        nl->SetParent(b);
        nl->CopyProperties(lab);
      }
    }
    b->Wold = b->Width();
    b->Hold = b->Height();
    b->Modelcopy = true;
    if (b->CompType() != ctLineLink) {
      // Assign needs a form on both sides. If CompformCreate reports failure the copy is still
      // kept, without the source form's values, and goes on to get its label.
      if (b->CompformCreate() && Source->Compform) b->Compform->Assign(Source->Compform);
      b->CreateCompLab();
      // Takes over the source label's properties only when both blocks have one; a block that
      // suppresses its number label, like the sticky note, may have none.
      if (b->CompLab && Source->CompLab) TZOLcomp::AssignLabel(b->CompLab, Source->CompLab);
    }
  } catch (...) {
    // Deleting the half-built copy also frees the children it owns, so nothing is left behind in
    // AOwner when the error passes on to the caller.
    delete b;
    throw;
  }
  return b;
}

// No start-up function is given, as the palette is built on demand; FreeLibrary copes with one
// that was never built, since deleting null does nothing.
ZOL_UNIT_INIT("CompLib", zol::uoFramework + 10, nullptr, FreeLibrary)
