/*
 * Builds the model window around a scrolling canvas of component blocks and serves the calculation
 * with options, block lists and output values. The constructor makes the canvas, panes, status bar
 * and option forms and connects their events to the form's methods. Option values live in the
 * controls of the option forms, where the getters read them and the setters write them. Results go
 * into OutputParameterArray, from which the calculated columns are copied back to their grid. The
 * block list and the thermodynamic options form are kept between calls and looked up again after a
 * change stamp or a component notification says so.
 */
#include "source/model/ModelForm.h"

#include "platform/Files.h"

#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "platform/Docking.h"
#include "platform/DragDrop.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "source/options/TransOptions.h"
#include "source/options/ThermoDynOptions.h"
#include "source/model/CfgTree.h"
#include "source/model/ProgressBox.h"
#include "source/model/InvisibleCompsFrame.h"
#include "source/model/ModelOPReport.h"
#include "source/model/ProjectDoc.h"
#include "source/output/OutputOptions.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/framework/ZOLmodelcompform.h"

ZOL_REGISTER_CLASS(TModelform, TForm)

const char* const SimulationErrorTexts[SimulationErrorCount] = {"",
                                                                "Aborted",
                                                                "Init. Error",
                                                                "State/Error Def. Error",
                                                                "DP State/Error Def. Error",
                                                                "Set State from Comp.Data Error",
                                                                "Comp.Calc Error",
                                                                "Model Calc Error",
                                                                "Iter.Error",
                                                                "Jac.Inv.Error",
                                                                "Broyden Error",
                                                                "CalcListBegin Error",
                                                                "CalcModelGlobals Error",
                                                                "CalcListEnd Error",
                                                                "CalcEnd Error",
                                                                "Outp.Error",
                                                                "ABCD error"};

// The notes memo is made before the form's own members (the notes refer to
// its lines) and joins the form's components in the constructor.
TModelform::TModelform(TComponent* AOwner)
    : TForm(AOwner), ModelNotesMemo(new TMemo(nullptr)), NotesMemo(*ModelNotesMemo->Lines()) {
  InsertComponent(ModelNotesMemo);
  SetName("Modelform");
  // The folder is worked out at each call, so the report follows the project when its file path
  // changes.
  ReportFrame1.ProjectFolder = [this] { return ExtractFilePath(ProjectFilePath()); };
  ModelBox = new TScrollingPaintBox(this);
  ModelBox->SetName("ModelBox");
  ModelBox->SetParent(this);
  ModelBox->SetColor(clWindow);
  for (TControlScrollBar* bar : {&ModelBox->HorzScrollBar, &ModelBox->VertScrollBar}) {
    bar->Increment = 10;
    bar->Margin = 5;
  }
  StretchHandle1 = new TStretchHandle(this);
  StretchHandle1->SetName("StretchHandle1");
  StretchHandle1->SetGridX(10);
  StretchHandle1->SetGridY(10);
  // The event handlers capture the bare form pointer. That holds because the canvas and the
  // stretch handle are owned by the form and do not outlive it.
  ModelBox->OnMouseDown = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    ModelBoxMouseDown(S, B, Sh, X, Y);
  };
  ModelBox->OnMouseMove = [this](TObject* S, TShiftState Sh, int32_t X, int32_t Y) {
    ModelBoxMouseMove(S, Sh, X, Y);
  };
  ModelBox->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X, int32_t Y) {
    ModelBoxMouseUp(S, B, Sh, X, Y);
  };
  StretchHandle1->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, int32_t X,
                                     int32_t Y) { StretchHandle1MouseUp(S, B, Sh, X, Y); };
  StretchHandle1->OnEndDrag = [this](TObject* S, TObject* T, int32_t X, int32_t Y) {
    StretchHandle1EndDrag(S, T, X, Y);
  };
  // Palette blocks and selections (of this or another window) dropped on
  // the canvas.
  TDragEvents& drops = zol::DragEvents(ModelBox);
  drops.OnDragOver = [this](TObject* S, TObject* Source, int32_t X, int32_t Y, TDragState,
                            bool& Accept) { ModelBoxDragOver(S, Source, X, Y, Accept); };
  drops.OnDragDrop = [this](TObject* S, TObject* Source, int32_t X, int32_t Y) {
    ModelBoxDragDrop(S, Source, X, Y);
  };
  CreateDiagramEditObjects();
  InvisibleCompsFrame();
  CreatePanes();
  StatusBar = new TStatusBar(this);
  StatusBar->SetName("StatusBar");
  StatusBar->SetParent(this);
  // Three panels are needed: index 1 gets its text just below, and SetSimError writes to index 2
  // only when more than two panels exist.
  for (int i = 0; i < 3; ++i)
    StatusBar->AddPanel();
  StatusBar->Panels(1)->Text = "Not initialized";

  IterOptions = NewComponent<TIteroptions>(this);
  TransOptions = NewComponent<TTransoptions>(this);
  GenOptions = NewComponent<TGenOptions>(this);
  OutpOptions = NewComponent<TOutputOptions>(this);
  // A refused output name is said through the model's message routine,
  // unless the output options switch the warning off; once for the loaded
  // model, and again when the output set changes (the array decides).
  OutputParameterArray.OnDuplicateNameWarning = [this](const std::string& Msg, int32_t HelpCtx) {
    // The switch is read when a warning is raised, not when the handler is set, so changing it
    // takes effect at once.
    if (!IgnoreDuplicateOutputParamWarnings)
      ModelMessageDlg(Msg, mtWarning, TMsgDlgButtons{mbOK, mbHelp}, HelpCtx);
  };
  // Two outputs of one name (two components of one ID, two exits numbered
  // alike): whoever reads the name gets one of them, so both posters are
  // named, once as the refused names are, under the same switch.
  OutputParameterArray.OnSharedName = [this](const std::string& Name, TObject* First,
                                             TObject* Second) {
    // Leaving here, before the names are worked out, means a suppressed warning costs no casts or
    // text building.
    if (IgnoreDuplicateOutputParamWarnings) return;
    auto poster = [this](TObject* o) -> std::string {
      // A component form is named by its edited ID, and CompName is tested first because its text
      // is read through the pointer. What is not such a form is told apart by identity: the form
      // itself stands for the performance outputs, and the remaining case is worded as the flight
      // condition.
      if (auto* f = dynamic_cast<TZOLcompform*>(o); f && f->CompName)
        return "component \"" + f->CompName->Text() + "\"";
      return o == this ? std::string("the model's performance outputs")
                       : std::string("the flight condition");
    };
    ModelMessageDlg(Format("The output name \"%s\" is given by %s and by %s:\r\nonly one of "
                           "their values can be read under that name.\r\nPlease give the "
                           "components different IDs or station numbers.",
                           {Name, poster(First), poster(Second)}),
                    mtWarning, TMsgDlgButtons{mbOK}, 0);
  };

  // Both lists free their entries, so an object put into one of them must not be freed elsewhere
  // or be placed in the other as well.
  ModelPerfParameters.SetOwnsObjects(true);
  CalculatedParameters.SetOwnsObjects(true);

  // "Operating Point &Report" and the automatic report after runs.
  OPReport = std::make_unique<TModelOPReport>(*this);
  // The callback dereferences OPReport without a test, so the report object has to exist before a
  // run can ask for it.
  RunOutput.ShowOPReport = [this] { OPReport->GenerateOPreport(); };
}

// Makes the frame on first use. The pointer is stored before CreateAndInitObjects runs, so a call
// that comes back here during that step gets the same frame instead of making a second one.
TInvisibleCompsFrame* TModelform::InvisibleCompsFrame() {
  if (!FInvisibleCompsFrame) {
    FInvisibleCompsFrame = std::make_unique<TInvisibleCompsFrame>(this);
    FInvisibleCompsFrame->CreateAndInitObjects();
  }
  return FInvisibleCompsFrame.get();
}

TModelform::~TModelform() {
  // A zero hook id means no hook was registered, and Application may already be gone at shutdown,
  // so both are tested. A hook left in place would call into a destroyed form.
  if (FShowHintHookId && Application) Application->RemoveShowHintHook(FShowHintHookId);
  // DestroyObjects has to run while the frame still exists; the unique_ptr frees the frame itself
  // only after this body ends.
  if (FInvisibleCompsFrame) FInvisibleCompsFrame->DestroyObjects();
  // The tree editors lie in the tree view, which the window frees before the
  // trees that own them.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* tree = dynamic_cast<TProjectTree*>(Components(i))) tree->DropEditors();
  // The clipboard's copies outlive the window; its identity must not.
  if (CompClipboardModelForm == this) CompClipboardModelForm = nullptr;
}

// Called when components are inserted or removed. Either kind of notice drops the remembered
// lookup of the thermodynamic options form, since the form may have just appeared or gone, and
// ThermoOptions searches again on its next call. The kept tree pointer is cleared only when that
// very object is removed, so it cannot dangle.
void TModelform::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == FXmlTreeKept) FXmlTreeKept = nullptr;
  FThermoKnown = false;
}

// Stores the state and shows its text. The value is used directly as an index into
// SimulationErrorTexts, so the order of the enumeration and of the table must stay the same: value
// 1 shows "Aborted" and value 8 shows "Iter.Error". The state is kept even when the status bar
// does not exist yet.
void TModelform::SetSimError(TSimulationError Value) {
  FSimError = Value;
  if (StatusBar && StatusBar->PanelCount() > 2)
    StatusBar->Panels(2)->Text = SimulationErrorTexts[Value];
}

// Returns a copy, so a caller can add or remove blocks while looping over it. KeptDiagramBlocks
// avoids the copy, but its list may be refilled by the next call after the canvas children change.
std::vector<TZOLcomp*> TModelform::DiagramBlocks() const {
  return KeptDiagramBlocks();
}

const std::vector<TZOLcomp*>& TModelform::KeptDiagramBlocks() const {
  // Listed again only when the model box's children changed: a block's
  // class never changes while it is a child.
  if (!FBlocksKept || FBlocksStamp != ModelBox->ControlsStamp()) {
    // The refill keeps the order of the canvas's child controls and leaves out children that are
    // not component blocks, such as other controls placed there.
    FBlocks.clear();
    for (int i = 0; i < ModelBox->ControlCount(); ++i)
      if (auto* c = dynamic_cast<TZOLcomp*>(ModelBox->Controls(i))) FBlocks.push_back(c);
    // The stamp is stored with the list it belongs to; without it the next call could not tell
    // that the list is current and would build it again.
    FBlocksStamp = ModelBox->ControlsStamp();
    FBlocksKept = true;
  }
  return FBlocks;
}

// Tells whether a form is a model component form, with a null pointer giving false. The first
// question about a class costs a dynamic_cast, and later ones are answered from a short list
// searched by type. The list is thread_local, so calculation threads need no lock, and each fills
// its own.
bool TModelform::IsModelCompform(const TZOLcompform* Form) {
  if (!Form) return false;
  // Asked for every block in every pass. The answer depends on the class
  // alone; a class's type record outlives every object of it.
  thread_local std::vector<std::pair<const std::type_info*, bool>> known;
  // The null test above must come first, because typeid on a dereferenced null pointer throws. The
  // record describes the object's actual class, not the declared one. If one class had two
  // records, it would only be entered twice with the same answer.
  const std::type_info* type = &typeid(*Form);
  for (const auto& [t, isModel] : known)
    if (t == type) return isModel;
  const bool isModel = dynamic_cast<const TZOLmodelcompform*>(Form) != nullptr;
  known.emplace_back(type, isModel);
  return isModel;
}

TUnitSystem TModelform::ModelUnitSystem() const {
  // Only item 1 means imperial. Any other index, including the -1 of a radio group with nothing
  // selected, gives SI.
  return GenOptions->UnitSystemRGrpFld->ItemIndex() == 1 ? usImperial : usSI;
}

bool TModelform::ModelAutoResetToDesign() const {
  // Without a focused configuration or case no case type asks for the
  // reset: only a requested one applies.
  const bool focused = static_cast<bool>(GetFocusedXmlNode());
  // The leading :: is needed because the member of the same name hides the free function that
  // makes the decision.
  return ::ModelAutoResetToDesign(EnforceResetODtoDP, SimulationType(),
                                  focused && GenOptions->AutoDesReset->Checked());
}

void TModelform::SetModelChanged() {
  Modified = true;
}

void TModelform::InitProgressBox() {
  ModelProgressBox()->Init();
}

void TModelform::HideProgressBox() {
  // Tests the field instead of calling ModelProgressBox, so hiding does nothing when no box
  // exists.
  if (ProgressBox) ProgressBox->Hide();
}

// Copies the calculated columns from the output array to the value column of the grid and to
// CalcColValues. When the array is stale it only marks the copy as pending and leaves the earlier
// values untouched, so the method must be called again once the array has been rebuilt.
void TModelform::CopyCalculatedColumnValues() {
  // Nothing reads the copies during a solve's pass: a pass whose rebuild
  // waits for a reader leaves the copy to the end of the solve.
  FCalcColCopyPending = OutputParameterArray.Stale();
  if (FCalcColCopyPending) return;
  CalcColValues.fill(0);
  TNumGrid* grid = OutpOptions->CalcColGrid;
  const int32_t len = OutputParameterArray.Length();
  const int32_t first = OutputParameterArray.CalcOutputDataArrayFirst;
  for (int32_t r = 1; r < grid->RowCount(); ++r) {
    // Grid rows count from 1, while the columns start at CalcOutputDataArrayFirst in the array.
    // With a first index of 40, row 1 reads element 40 and row 3 reads element 42.
    const int32_t i = r + first - 1;
    // Stops at the first row that has no place in CalcColValues or no element in the array. With a
    // length of 42 and a first index of 40, rows 1 and 2 are copied and row 3 ends the loop, as
    // its index 42 is past the last element, 41. The rest of CalcColValues stays zero from the
    // fill above.
    if (r > CalcColValueCount || r > len - 1 || i < 0 || i >= len) break;
    const double v = OutputParameterArray[i].Value;
    grid->SetDValues(ccValue, r, v);
    CalcColValues[r] = v;
  }
}

bool TModelform::ObjectOrientedOutputNames() const {
  return OutpOptions->OOParamOutput->Checked();
}

bool TModelform::LogErrorsInTextReport() const {
  return OutpOptions->LogErrorsinTextReport->Checked();
}

bool TModelform::ReportAutoClear() const {
  return OutpOptions->ReportAutoClear->Checked();
}

// Gathers the form's totals into one structure and hands it to the output options, which add it to
// the array. The values are those at the moment of the call, so the totals must be calculated
// first. The form passes itself along, the same object that the shared-name warning words as the
// model's performance outputs.
void TModelform::AddGlobalDataToArrays() {
  TGlobalPerformance t;
  t.FGtotal = FGtotal;
  t.RDtotal = RDtotal;
  t.FNtotal = FNtotal;
  t.Wftotal = Wftotal;
  t.Wtotal = Wtotal;
  t.OPRtotal = OPRtotal;
  t.A0total = A0total;
  t.A1total = A1total;
  t.Aexittotal = Aexittotal;
  t.TSFCtotal = TSFCtotal;
  t.FNtotalInstalled = FNtotalInstalled;
  t.TSFCtotalInstalled = TSFCtotalInstalled;
  t.TotalDSpill = TotalDSpill;
  t.TotalDAftbody = TotalDAftbody;
  t.ShaftPowerOutTotal = ShaftPowerOutTotal;
  t.SFCshafttotal = SFCshafttotal;
  OutpOptions->AddGlobalDataToArrays(OutputParameterArray, this, t, ModelUnitSystem());
}

void TModelform::AddCalcFieldsToArray() {
  // The time is copied in again before every pass, while the map output value is handed over by
  // address.
  CalcColumns.TransTime = TransTime;
  CalcColumns.MapOutValue = &CalcColMapOutvalue;
  CalcColumns.AddCalcFieldsToArray(*OutpOptions, OutputParameterArray, this, ModelUnitSystem());
}

bool TModelform::FocusedCfgChainHasComp(const std::string& CompID, TCompType CompType) const {
  return CompIDHasTypeInCfgChain(GetFocusedXmlNode(), CompID, CompType);
}

TModelform* ModelWindowOf(TCalcContext* Context) {
  // Gives null when the context is null or is not a model window, so callers have to test the
  // result.
  return dynamic_cast<TModelform*>(Context);
}

double TModelform::IterAccuracy() const {
  // Without the iteration options the result is NaN. Every ordered comparison with NaN is false,
  // so a caller must test for it and not rely on a limit check.
  return IterOptions ? static_cast<double>(IterOptions->Acrcy->Value()) : NAN;
}

bool TModelform::PreserveOrgInputData() const {
  return GenOptions && GenOptions->PreserveOrgInputDataCheckFld->Checked();
}

// Refreshes the kept values from the option forms and returns a reference to them, so a later call
// changes what an earlier caller holds. Where an option form is missing, its values keep what they
// last had.
const TCalcOptionValues& TModelform::OptionValues() {
  TCalcOptionValues& v = FOptionValues;
  if (GenOptions) {
    v.AutoDesReset = GenOptions->AutoDesReset->Checked();
    v.PreserveOrgInputData = GenOptions->PreserveOrgInputDataCheckFld->Checked();
    v.ShowAlternativeStation = GenOptions->ShowAlternativeStation->Checked();
    v.ConfirmGridRowDel = GenOptions->ConfirmGridRowDel->Checked();
    v.DPreset = GenOptions->DPresetCheckFld->Checked();
    v.DPresetConfirm = GenOptions->DPresetConfirmCheckFld->Checked();
  }
  if (IterOptions) v.ShowProgrBox = IterOptions->cfShowProgrBox->Checked();
  if (TransOptions) {
    v.tstartdef = static_cast<double>(TransOptions->tstartdef->Value());
    v.dtdef = static_cast<double>(TransOptions->dtdef->Value());
    v.dtoutput = static_cast<double>(TransOptions->dtoutput->Value());
  }
  v.RealGas = RealGasOption();
  return v;
}

// Keeps the result of the search by name, including a null result, so that repeated questions do
// not walk the component list. Renaming a component sends no notification, so the kept form's name
// is checked each time. The exact comparison comes first because it is cheap; a name differing
// only in case is accepted, and any other name causes a new search.
TThermoDynOptionsForm* TModelform::ThermoOptions() {
  if (!FThermoKnown || (FThermoKept && FThermoKept->Name() != "ThermoDynOptionsForm" &&
                        !zol::SameTextAscii(FThermoKept->Name(), "ThermoDynOptionsForm"))) {
    FThermoKept = dynamic_cast<TThermoDynOptionsForm*>(FindComponent("ThermoDynOptionsForm"));
    FThermoKnown = true;
  }
  return FThermoKept;
}

bool TModelform::RealGasOption() {
  // Read where the form is: asking for a value does not make the form (one
  // made now would hold its defaults, which the kept values hold already).
  if (TThermoDynOptionsForm* t = ThermoOptions()) FOptionValues.RealGas = t->RealGas->Checked();
  return FOptionValues.RealGas;
}

// Writes into the controls themselves, so the next OptionValues call returns these settings.
// Without the general options form nothing is changed.
void TModelform::SetCaseOptions(bool AutoDesReset, bool PreserveOrgInputData) {
  if (!GenOptions) return;
  GenOptions->AutoDesReset->SetChecked(AutoDesReset);
  GenOptions->PreserveOrgInputDataCheckFld->SetChecked(PreserveOrgInputData);
}

// Sets the time values in the transient options form, and does nothing if that form is missing.
// OptionValues reads the first three back; Tmax stays in its control only.
void TModelform::SetSeriesStepOptions(double tstartdef, double dtdef, double dtoutput,
                                      double Tmax) {
  if (!TransOptions) return;
  TransOptions->tstartdef->SetValue(tstartdef);
  TransOptions->dtdef->SetValue(dtdef);
  TransOptions->dtoutput->SetValue(dtoutput);
  TransOptions->Tmax->SetValue(Tmax);
}

// ---- the output views ------------------------------------------------------------------------

void TModelform::DeferOutputViews(std::function<void(TModelform&)> Make) {
  // Only the function is stored here; the views are made by the first OutputTable call. The flag
  // starts false and records whether a case query was defined in the meantime, so that the views
  // can take account of it when they are made.
  FMakeOutputViews = std::move(Make);
  CaseQueryDefinedBeforeViews = false;
  OnCaseQueryDefined = [this] { CaseQueryDefinedBeforeViews = true; };
}

// Makes the deferred output views on first request. Returns null if there is no table and no maker
// has been stored.
TOutpTableFrame* TModelform::OutputTable() {
  if (!OutpTableFrame && FMakeOutputViews) {
    // The maker is taken out of the member before it runs. A nested OutputTable call then finds
    // none and cannot start it twice, and the local copy keeps the function alive even if the
    // member is assigned during the call.
    const std::function<void(TModelform&)> make = std::exchange(FMakeOutputViews, nullptr);
    make(*this);
  }
  return OutpTableFrame;
}
