/*
 * Opens the table graphs in modal windows and hands the two entry procedures to the grid graph
 * service. Each constructor fills its window with one graph frame, and a showing goes through that
 * frame's ShowGraph or ShowGovSchedulesinGraph with the caller's component and grids. Three
 * windows can be kept in globals between showings; where a global is null, or the kind has no kept
 * window, one is built for the single showing and destroyed afterwards. Shut-down frees the kept
 * windows before it withdraws the registered procedures.
 */
#include "graphs/NumGridGraphForms.h"

#include <memory>

#include "platform/Startup.h"
#include "source/framework/GridGraphService.h"

ZOL_REGISTER_CLASS(TNumGridGraphForm, TForm)
ZOL_REGISTER_CLASS(TScheduleGraphForm, TNumGridGraphForm)
ZOL_REGISTER_CLASS(TTransInputGraphForm, TNumGridGraphForm)
ZOL_REGISTER_CLASS(TGovScheduleGraphForm, TForm)
ZOL_REGISTER_CLASS(TPTGovScheduleGraphForm, TForm)

TTransInputGraphForm* TransInputGraphForm = nullptr;
TGovScheduleGraphForm* GovScheduleGraphForm = nullptr;
TPTGovScheduleGraphForm* PTGovScheduleGraphForm = nullptr;

namespace {

constexpr int32_t GraphHelpContext = 10320;

// F is created with the form as owner, which leaves its deletion to the form; the parent set here
// decides where it is displayed. Returning the frame in its own type lets the constructors store
// it without a cast.
template <class Frame> Frame* FillWith(TForm* Form, Frame* F, const char* Name) {
  F->SetName(Name);
  F->SetParent(Form);
  F->SetAlign(alClient);
  F->SetHelpContext(GraphHelpContext);
  return F;
}

void SizeGraphWindow(TForm* Form, const char* Name, const char* Caption) {
  Form->SetName(Name);
  Form->SetCaption(Caption);
  Form->SetClientWidth(700);
  Form->SetClientHeight(560);
}

} // namespace

TNumGridGraphForm::TNumGridGraphForm(TComponent* AOwner) : TForm(AOwner) {
  SizeGraphWindow(this, "NumGridGraphForm", "NumGridGraphForm");
  NumGridGraphFrame = FillWith(this, new TNumGridGraphFrame(this), "NumGridGraphFrame");
}

TScheduleGraphForm::TScheduleGraphForm(TComponent* AOwner) : TNumGridGraphForm(AOwner) {
  // The base constructor has already sized the window and created the frame, so only the name and
  // caption it set are replaced.
  SetName("ScheduleGraphForm");
  SetCaption("Graph of scheduled parameter");
}

TTransInputGraphForm::TTransInputGraphForm(TComponent* AOwner) : TNumGridGraphForm(AOwner) {
  SetName("TransInputGraphForm");
  SetCaption("Transient input graph");
}

TGovScheduleGraphForm::TGovScheduleGraphForm(TComponent* AOwner) : TForm(AOwner) {
  SizeGraphWindow(this, "GovScheduleGraphForm", "Governor schedules");
  GovScheduleGraphFrame = FillWith(this, new TGovScheduleGraphFrame(this), "GovScheduleGraphFrame");
}

TPTGovScheduleGraphForm::TPTGovScheduleGraphForm(TComponent* AOwner) : TForm(AOwner) {
  SizeGraphWindow(this, "PTGovScheduleGraphForm", "Power turbine governor schedule");
  PTGovScheduleGraphFrame =
      FillWith(this, new TPTGovScheduleGraphFrame(this), "PTGovScheduleGraphFrame");
}

// ---- start-up windows ------------------------------------------------------------------------

void CreateGridGraphWindows(TComponent* AOwner) {
  // Each test keeps a window that already exists, so a repeated call adds nothing. AOwner must
  // outlive FreeGridGraphWindows: an owner deletes its components, which would leave the globals
  // pointing at freed windows.
  if (!TransInputGraphForm) TransInputGraphForm = new TTransInputGraphForm(AOwner);
  if (!GovScheduleGraphForm) GovScheduleGraphForm = new TGovScheduleGraphForm(AOwner);
  if (!PTGovScheduleGraphForm) PTGovScheduleGraphForm = new TPTGovScheduleGraphForm(AOwner);
}

void FreeGridGraphWindows() {
  // Each global is cleared before its window goes, so that nothing reaches
  // a window on its way out.
  if (TPTGovScheduleGraphForm* f = PTGovScheduleGraphForm) {
    PTGovScheduleGraphForm = nullptr;
    delete f;
  }
  if (TGovScheduleGraphForm* f = GovScheduleGraphForm) {
    GovScheduleGraphForm = nullptr;
    delete f;
  }
  if (TTransInputGraphForm* f = TransInputGraphForm) {
    TransInputGraphForm = nullptr;
    delete f;
  }
}

// ---- the procedures the components and controls call ------------------------------------------

namespace {

void ShowGridGraphWindow(TGridGraphKind AKind, TZOLcompform* AComp, TNumGrid* AGrid) {
  // A case that finds its kept window returns; a break leads to the windows built further down.
  switch (AKind) {
  case ggkTransInput:
    if (TransInputGraphForm) {
      TransInputGraphForm->NumGridGraphFrame->ShowGraph(AComp, AGrid);
      return;
    }
    break;
  case ggkPTGovernor:
    if (PTGovScheduleGraphForm) {
      PTGovScheduleGraphForm->PTGovScheduleGraphFrame->ShowGraph(AComp, AGrid);
      return;
    }
    break;
  case ggkSchedule:
    break;
  case ggkHXEffectiveness: {
    // A local window is enough, because ShowGraph returns only once the modal window has closed.
    TNumGridGraphForm form(nullptr);
    form.SetCaption("HX Effectiveness Graph");
    form.NumGridGraphFrame->Graph->SetTitle1("Custom HX Effectiveness Graph");
    form.NumGridGraphFrame->ShowGraph(AComp, AGrid);
    return;
  }
  }
  // A 1-D table, or a start-up window that is gone: a window of its own.
  std::unique_ptr<TNumGridGraphForm> form;
  if (AKind == ggkTransInput)
    form = std::make_unique<TTransInputGraphForm>(nullptr);
  else if (AKind == ggkSchedule)
    form = std::make_unique<TScheduleGraphForm>(nullptr);
  if (form) {
    form->NumGridGraphFrame->ShowGraph(AComp, AGrid);
    return;
  }
  // With form still empty, the kind is ggkPTGovernor without its kept window, or one that the
  // switch does not list.
  TPTGovScheduleGraphForm pt(nullptr);
  pt.PTGovScheduleGraphFrame->ShowGraph(AComp, AGrid);
}

void ShowGovSchedulesWindow(TZOLcompform* AComp, TNumGrid* ANdemGrid, TNumGrid* AGovGrid,
                            TNumGrid* AAccelDecelGrid) {
  if (GovScheduleGraphForm) {
    GovScheduleGraphForm->GovScheduleGraphFrame->ShowGovSchedulesinGraph(AComp, ANdemGrid, AGovGrid,
                                                                         AAccelDecelGrid);
    return;
  }
  TGovScheduleGraphForm form(nullptr);
  form.GovScheduleGraphFrame->ShowGovSchedulesinGraph(AComp, ANdemGrid, AGovGrid, AAccelDecelGrid);
}

void RegisterGridGraphs() {
  TGridGraphProcs procs;
  procs.ShowGridGraph = &ShowGridGraphWindow;
  procs.ShowGovSchedules = &ShowGovSchedulesWindow;
  RegisterGridGraphProcs(procs);
}

void UnregisterGridGraphs() {
  // Until the next line runs, the procedures are still registered but find null globals, so a
  // showing would build its own window.
  FreeGridGraphWindows();
  RegisterGridGraphProcs(TGridGraphProcs{});
}

} // namespace

ZOL_UNIT_INIT("NumGridGraphForms", zol::uoGraphs + 50, RegisterGridGraphs, UnregisterGridGraphs)
