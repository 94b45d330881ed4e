// libzol.so: library start-up and shut-down, and the functions exported to
// host programs. Loading the library initialises every unit, dependencies
// first, and creates the start-up windows; unloading (or the host's exit)
// finalises the units in reverse order.
//
// Every export works on one model window, the API model, which LoadModel
// sets. Inputs and outputs go through the first host-interface component on
// its diagram, looked up anew in every call. No exception leaves an export:
// each catches everything, reports it and returns its failure value.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#define ZOL_BUILDING_LIBRARY 1
#include "include/zolapi.h"
#include "platform/KindCast.h"
#include "ZOLapi.h"

#include "custom/APIComponentsLibrary/APIInterfaceCompUnit.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/MessageEcho.h"
#include "platform/Startup.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "shell/AboutBox.h"
#include "source/options/GenOptions.h"
#include "source/options/IterOptions.h"
#include "shell/MainFrm.h"
#include "source/options/TransOptions.h"
#include "graphs/OutpTableFrame.h"
#include "source/output/zolodmod.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLmodelcompform.h"
#include "source/model/ConvergenceForm.h"
#include "source/model/ModelForm.h"
#include "source/model/ProgressBox.h"
#include "source/model/Project.h"
#include "shell/StartUp.h"
#include "source/output/OutputOptions.h"
#include "vcl/FldForm.h"
#include "vcl/NumFlds.h"
#include "vcl/NumGrid.h"
#include "vcl/QZParser.h"
#include "vcl/QZUTIL32.h"
#include "vcl/ZOLutils.h"

namespace {

// ---- start-up and shut-down ---------------------------------------------------------

// Nothing may escape a load or unload: the host would be ended on the spot.
// A failure is told on the standard error stream, the only channel a host has
// before the library has started or after it has stopped.
void Report(const char* what) {
  try {
    throw;
  } catch (const Exception& e) {
    std::fprintf(stderr, "ZOL library %s failed: %s\n", what, e.Message.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ZOL library %s failed: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "ZOL library %s failed\n", what);
  }
}

void ShutDown() {
  try {
    zol::FinalizeUnits();
  } catch (...) {
    Report("shut-down");
  }
}

// A host that exits without unloading the library runs the exit handlers,
// which destroy the library's static objects, before the library's own
// finaliser. The units are therefore stopped from an exit handler of their
// own, registered after start-up and again after every project load: exit
// handlers run last-registered first, so the units stop while everything
// they built still exists. Unloading stops them earlier still (the
// finaliser below runs before the static objects go); later calls do nothing.
// The re-registrations are bounded: each load adds one handler.
int ShutDownArms = 0;
void ArmShutDown() {
  if (ShutDownArms >= 64) return;
  if (std::atexit(ShutDown) == 0) ++ShutDownArms;
}

__attribute__((constructor)) void LibraryLoad() {
  try {
    zol::InitializeUnits();
    // The library's main block: the windows that live until FreeAll.
    CreateStartupWindows();
  } catch (...) {
    Report("start-up");
  }
  ArmShutDown();
}
__attribute__((destructor)) void LibraryUnload() {
  ShutDown();
}

// ---- the API model ------------------------------------------------------------------

TModelform* APIModelForm = nullptr;
// The host-stepped transient of the API model was started by InitTransient;
// a step without it would report a point that was never set up.
bool TransientInitialized = false;

constexpr const char* NoModelMsg = "No Model loaded";
constexpr const char* NoAPICompMsg = "API Input Ctrl Component not found in model!\n\rPlease "
                                     "check your model.";

void ErrorDlg(const std::string& Msg) {
  MessageDlg(Msg, mtError, TMsgDlgButtons{mbOK}, 0);
}

// The exports that only set input values, read inputs and outputs, or
// calculate points: between two host points with none but these called (no
// option switched, no window shown to edit in), the model is configured as it
// was, and its outputs keep their names and units.
bool ValuesOnlyExport(std::string_view Export) {
  static constexpr std::string_view exports[] = {"RunTransientStep",
                                                 "CalculateSteadyStatePoint",
                                                 "SetInputControlParameterByIndex",
                                                 "SetInputControlArray",
                                                 "GetInputControlParameterByIndex",
                                                 "GetInputControlParameterArraySize",
                                                 "GetOutputDataParameterValueByIndex",
                                                 "GetOutputDataArray",
                                                 "GetOutputDataParameterArraySize",
                                                 "GetInputDataList",
                                                 "GetInputDataListSize",
                                                 "GetOutputDataList",
                                                 "GetOutputDataListSize",
                                                 "ModelLoaded"};
  return std::find(std::begin(exports), std::end(exports), Export) != std::end(exports);
}

// Counts the calls of the other exports.
uint64_t ConfigurationCalls = 0;

// Every export runs inside Guard: an exception is reported as an error
// message naming the export (a silent abort without one) and the failure
// value is returned.
template <typename R, typename F> R Guard(const char* Export, R Failure, F&& Body) {
  if (!ValuesOnlyExport(Export)) ++ConfigurationCalls;
  try {
    return Body();
  } catch (const EAbort&) {
  } catch (...) {
    std::string detail;
    try {
      throw;
    } catch (const Exception& e) {
      detail = e.Message;
    } catch (const std::exception& e) {
      detail = e.what();
    } catch (...) {
    }
    try {
      ErrorDlg(Format("Exception in API function %s!", {std::string(Export)}) +
               (detail.empty() ? std::string() : "\r\n" + detail));
    } catch (...) {
    }
  }
  return Failure;
}

// True while the API model is one of the application's forms, once pending
// window messages (a closed window's release) have been processed. A window
// that is gone is forgotten, so that a later window at its address cannot
// pass for it.
bool IsModelLoaded() {
  if (Application) Application->ProcessMessages();
  if (!APIModelForm || !Screen) {
    APIModelForm = nullptr;
    return false;
  }
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i) == APIModelForm) return true;
  APIModelForm = nullptr;
  return false;
}

// The loaded model, or nullptr after "No Model loaded" (when ShowMsg).
TModelform* LoadedModel(bool ShowMsg = true) {
  if (IsModelLoaded()) return APIModelForm;
  if (ShowMsg) ErrorDlg(NoModelMsg);
  return nullptr;
}

// The first host-interface component on the model's diagram, in child order;
// nullptr after its message when there is no model or no such component.
TAPIInterfaceCompForm* GetAPIInterfaceCompForm() {
  TModelform* m = LoadedModel();
  if (!m) return nullptr;
  for (TZOLcomp* block : m->DiagramBlocks())
    if (auto* api = dynamic_cast<TAPIInterfaceCompForm*>(block ? block->Compform : nullptr))
      return api;
  MessageDlg(NoAPICompMsg, mtError, TMsgDlgButtons{mbOK}, 0);
  return nullptr;
}

// ---- the exchange area --------------------------------------------------------------

// Table rows hold data from row 1 (row 0: titles) to row count - 1.
int32_t DataRows(TNumGrid* Grid) {
  return Grid ? std::max(0, Grid->RowCount() - 1) : 0;
}

bool RowInRange(TNumGrid* Grid, int32_t Row, const char* Table) {
  if (Row >= 1 && Row <= DataRows(Grid)) return true;
  ErrorDlg(Format("Row %d is not a row of the %s table (1 to %d)!",
                  {Row, std::string(Table), DataRows(Grid)}));
  return false;
}

// One test of an active or selected row, as the case control applies it.
bool RowChecked(TNumGrid* Grid, int32_t Col, int32_t Row) {
  return TNumGrid::StringCheckedStatus(Grid->Cells(Col, Row));
}

bool InputRowActive(TAPIInterfaceCompForm* Api, int32_t Row) {
  return RowChecked(Api->InputControlGrid, igcActive, Row);
}
bool OutputRowSelected(TAPIInterfaceCompForm* Api, int32_t Row) {
  return RowChecked(Api->OutputControlGrid, ogcEnabled, Row);
}

// The name a host knows an input row by: the component's letters and
// digits, ".", the input's name.
std::string InputAPIName(TAPIInterfaceCompForm* Api, int32_t Row) {
  TNumGrid* g = Api->InputControlGrid;
  return KeepLettersAndDigits(g->Cells(igcComponent, Row)) + "." + g->Cells(igcParameter, Row);
}
// The form GetInputControlParameterByIndex gives: the component's name as it is.
std::string InputFullName(TAPIInterfaceCompForm* Api, int32_t Row) {
  TNumGrid* g = Api->InputControlGrid;
  return g->Cells(igcComponent, Row) + "." + g->Cells(igcParameter, Row);
}

double InputValue(TAPIInterfaceCompForm* Api, int32_t Row) {
  return static_cast<double>(Api->InputControlGrid->DValues(igcValue, Row));
}
void SetInputValue(TAPIInterfaceCompForm* Api, int32_t Row, double Value) {
  Api->InputControlGrid->SetDValues(igcValue, Row, Value);
}

// The factor from an output row's unit to SI; 1 when the cell holds none.
double OutputScale(TAPIInterfaceCompForm* Api, int32_t Row) {
  Extended f = 0;
  if (TryStrToFloat(Trim(Api->OutputControlGrid->Cells(ogcScale, Row)), f) && std::isfinite(f))
    return static_cast<double>(f);
  return 1;
}

int32_t TextBytes(const std::string& S) {
  return static_cast<int32_t>(S.size()) + 1;
}
void CopyText(char* Buffer, const std::string& S) {
  if (Buffer) std::memcpy(Buffer, S.c_str(), S.size() + 1);
}

// The element count of a dynamic array: the word before the first element.
int32_t DynArrayLength(const double* Values) {
  ZOLDynArrayHeader h;
  std::memcpy(&h, reinterpret_cast<const char*>(Values) - sizeof(ZOLDynArrayHeader), sizeof h);
  return std::max<int32_t>(0, h.Length);
}

void SetChecked(TCheckFld* Fld, bool Value) {
  if (Fld) Fld->SetChecked(Value);
}

} // namespace

// ---- the exported functions ---------------------------------------------------------
// C linkage and visibility come from their declarations in zolapi.h.

uint8_t About(void) {
  return Guard("About", uint8_t{0}, [] {
    TAboutBox box(nullptr);
    box.ShowModal();
    return uint8_t{1};
  });
}

uint8_t CloseModel(uint8_t NoSaveDlg) {
  return Guard("CloseModel", uint8_t{0}, [&] {
    TModelform* m = LoadedModel(false);
    if (!m) return uint8_t{0};
    try {
      if (m->GenOptions) SetChecked(m->GenOptions->NoMdlSaveDlgCheckFld, NoSaveDlg != 0);
      m->Close();
    } catch (...) {
      ErrorDlg("Failed to close the model! \r\nby Exception handler");
      return uint8_t{0};
    }
    // The closed window frees itself with the pending messages; one that is
    // still there refused to close.
    return uint8_t{IsModelLoaded() ? uint8_t{0} : uint8_t{1}};
  });
}

uint8_t ModelLoaded(uint8_t ShowMsg, uint8_t ErrorIfNone) {
  return Guard("ModelLoaded", uint8_t{0}, [&] {
    const bool loaded = IsModelLoaded();
    if (ShowMsg)
      MessageDlg(loaded ? "A Model is loaded" : NoModelMsg, mtInformation, TMsgDlgButtons{mbOK}, 0);
    else if (!loaded && ErrorIfNone)
      ErrorDlg(NoModelMsg);
    return uint8_t{loaded};
  });
}

namespace {
// A grid reads its cells when they are used, so a cell of the project that
// is no number would be refused (and read as 0) only in the middle of a
// run: every grid of the model and its components is read through now.
// The grids are those owned, at any depth, by the model or a block's form;
// they are found among the grids that exist rather than by a walk over every
// component of the model.
void CheckGridTexts(TModelform* m) {
  std::vector<const TComponent*> roots{m};
  for (TZOLcomp* block : m->DiagramBlocks())
    if (block && block->Compform) roots.push_back(block->Compform);
  std::sort(roots.begin(), roots.end());
  auto ownedByModel = [&](const TComponent* c) {
    for (; c; c = c->Owner())
      if (std::binary_search(roots.begin(), roots.end(), c)) return true;
    return false;
  };
  // Read as display numbers: a cell is refused as any reading refuses it,
  // and none is re-formatted.
  for (TNumGrid* g : TNumGrid::LiveGrids())
    if (ownedByModel(g->Owner())) g->CheckNumberCells();
}

// A number field keeps a stored text that is no number as an expression,
// which is evaluated only when the run reads the field: a text that is no
// expression either (a word, a misspelt constant) would stop the run with
// the parser's message, which names neither the field nor its component.
// Every such text of the model's components and flight conditions is
// evaluated now, as the run would, and refused with its field, component
// and value. Only the texts read are checked, once each: a field that read a
// plain number holds one.
void CheckFieldTexts(TModelform* m) {
  std::vector<std::pair<std::string, TFieldForm*>> forms;
  for (TZOLcomp* block : m->DiagramBlocks())
    if (auto* f = dynamic_cast<TFieldForm*>(block ? block->Compform : nullptr))
      forms.emplace_back(f->IDstr(), f); // numbered as its label and its run messages
  if (TFieldForm* fc = m->FlightConditionsForm()) forms.emplace_back("Ambient Conditions", fc);
  for (const auto& [component, form] : forms)
    for (TNumFld* f : form->OwnedNumFlds()) {
      if (!f->TextReadToCheck()) continue;
      f->SetTextReadChecked();
      const std::string text = Trim(f->Text());
      Extended v = 0;
      if (text.empty() || TryStrToFloatAnyLocale(text, v)) continue;
      // A number shown in its display format (thousands separators, a sign
      // of currency) is a number all the same.
      if (!std::isnan(static_cast<double>(f->RawValue())) &&
          text == Trim(f->GetValueString(f->RawValue())))
        continue;
      std::string why;
      if (!f->ExprInputActive()) {
        why = "the field takes numbers only";
      } else {
        try {
          TQZParser parser(nullptr);
          parser.SetIDstring(f->IDstring());
          parser.OnCheckVariable = f->OnExprCheckVariable;
          parser.SetExpression(text);
          (void)parser.Value();
          continue;
        } catch (const Exception& e) {
          why = e.Message;
        } catch (const std::exception& e) {
          why = e.what();
        }
      }
      for (char& c : why)
        if (c == '\r' || c == '\n') c = ' ';
      ErrorDlg(Format("The field %s of %s holds \"%s\", which is no number: %s",
                      {f->IDstring(), component, text, why}));
      zol::NoteRefusedValue();
    }
}

// What the next load calls the project in its messages, when not its file.
std::string NextLoadName;

int32_t LoadProject(const std::string& FileName, bool DoShow, bool DoShowProgress) {
  const std::string shownName = NextLoadName.empty() ? FileName : NextLoadName;
  NextLoadName.clear();
  if (IsModelLoaded()) {
    try {
      CloseModel(1);
    } catch (...) {
    }
  }
  APIModelForm = nullptr;
  TransientInitialized = false;
  if (!MainFrm) {
    ErrorDlg("The ZOL library has no main window (FreeAll was called)!");
    return 0;
  }
  // A missing file is named as missing: the opening itself would call it
  // no project document.
  std::error_code ec;
  if (!std::filesystem::exists(NormalizePath(FileName), ec)) {
    ErrorDlg(ProjectFileMissingText(FileName));
    return 0;
  }
  const uint64_t refusedBefore = zol::RefusedValueCount();
  TModelform* m = MainFrm->OpenProject(FileName, DoShow, DoShowProgress);
  if (!m) return 0;
  // A legacy model that broke off is no model to calculate: a person may
  // look at the partial window, a host gets none.
  if (MainFrm->LastLegacyReadIncomplete) {
    delete m;
    return 0;
  }
  CheckGridTexts(m);
  CheckFieldTexts(m);
  // A value the project holds that a field, grid or option form refused was
  // reported and replaced by the old one, and a form whose own part (an
  // embedded map, say) could not be read keeps what it had: a person sees
  // the message and mends it, a host would calculate with a model the file
  // did not describe.
  const uint64_t refused = zol::RefusedValueCount() - refusedBefore;
  if (refused > 0 || !m->UnreadFormParts.empty()) {
    // Named as the host names it (a temporary copy is no name a user
    // knows), with the case it opened in, whose values were read.
    const std::string caseID = m->CaseTables.CaseName();
    const std::string project =
        shownName + (caseID.empty() ? std::string() : ", case '" + caseID + "',");
    const std::vector<TModelform::TUnreadFormPart> unread = m->UnreadFormParts;
    delete m;
    if (refused > 0)
      ErrorDlg(Format(
          "The project %s was not loaded: %d of its values %s refused.",
          {project, static_cast<int64_t>(refused), std::string(refused == 1 ? "was" : "were")}));
    for (const TModelform::TUnreadFormPart& part : unread) {
      std::string what = part.What;
      while (!what.empty() && what.back() == '.')
        what.pop_back();
      ErrorDlg(Format("The project %s was not loaded: %s could not be read in full: %s.",
                      {project, part.Form, what}));
    }
    return 0;
  }
  for (TZOLcomp* block : m->DiagramBlocks())
    if (auto* api = dynamic_cast<TAPIInterfaceCompForm*>(block ? block->Compform : nullptr))
      api->OpenedByHost = true;
  APIModelForm = m;
  if (m->OutpOptions) SetChecked(m->OutpOptions->OutputToDbaseTablesActiveCheckFld, false);
  ArmShutDown();
  return 1;
}
} // namespace

TModelform* ZOLapiModel() {
  return LoadedModel(false);
}

void ZOLapiNameNextLoad(const std::string& Name) {
  NextLoadName = Name;
}

int32_t LoadModel(const ZOL_CHAR16* FileName, uint8_t DoShow) {
  return Guard("LoadModel", int32_t{0}, [&] {
    return LoadProject(FileName ? Utf16ToUtf8(FileName) : std::string(), DoShow != 0, true);
  });
}

int32_t LoadModelAnsi(const char* FileName, uint8_t DoShow, uint8_t DoShowProgress) {
  return Guard("LoadModelAnsi", int32_t{0}, [&] {
    return LoadProject(FileName ? std::string(FileName) : std::string(), DoShow != 0,
                       DoShowProgress != 0);
  });
}

uint8_t SaveModel(uint8_t DoSaveAs) {
  return Guard("SaveModel", uint8_t{0}, [&] {
    TModelform* m = LoadedModel();
    return uint8_t{m && m->SaveProject(DoSaveAs != 0)};
  });
}

namespace {
uint8_t EditOptions(TZOLFieldForm* Form) {
  TModelform* m = LoadedModel();
  if (!m || !Form) return 0;
  if (Form->ShowModal() != mrOk) return 0;
  m->SetChangeStatus(true, TModelform::ctInput);
  return 1;
}
} // namespace

uint8_t EditTransControl(void) {
  return Guard("EditTransControl", uint8_t{0},
               [] { return EditOptions(IsModelLoaded() ? APIModelForm->TransOptions : nullptr); });
}

uint8_t EditIterControl(void) {
  return Guard("EditIterControl", uint8_t{0},
               [] { return EditOptions(IsModelLoaded() ? APIModelForm->IterOptions : nullptr); });
}

uint8_t SetTransientTimes(double T1, double Tmax) {
  (void)T1; // the run starts at the model's start time
  return Guard("SetTransientTimes", uint8_t{0}, [&] {
    TModelform* m = LoadedModel();
    if (!m) return uint8_t{0};
    m->TransTime = m->StartTime;
    if (Tmax > 0 && m->TransOptions && m->TransOptions->Tmax) m->TransOptions->Tmax->SetValue(Tmax);
    return uint8_t{1};
  });
}

namespace {
// While a run shows the model's progress box and messages are echoed
// (ZOL_ECHO_DIALOGS), the box's caption, which names the point or time being
// calculated, is printed on stderr whenever it changes: on a terminal as one
// line rewritten in place and erased when the run ends, otherwise as one
// "[Progress]" line per point.
class TProgressEcho {
public:
  TProgressEcho(TModelform* M, bool Show) {
    if (!Show || !std::getenv("ZOL_ECHO_DIALOGS")) return;
    TZOLsimProgrbox* box = M->ModelProgressBox();
    if (!box) return;
    FModel = M;
    FTerminal = isatty(STDERR_FILENO) != 0;
    box->OnProgress = [terminal = FTerminal, last = std::string()](TProgressBox& Box) mutable {
      const std::string caption = Box.Caption();
      if (caption == last) return;
      last = caption;
      if (terminal)
        std::fprintf(stderr, "\r\033[K%s\r", caption.c_str());
      else
        std::fprintf(stderr, "[Progress] %s\n", caption.c_str());
    };
  }
  ~TProgressEcho() {
    if (!FModel) return;
    if (FTerminal) std::fputs("\r\033[K", stderr);
    // The box goes with its model window, which the run may have closed.
    try {
      if (IsModelLoaded() && APIModelForm == FModel)
        FModel->ModelProgressBox()->OnProgress = nullptr;
    } catch (...) {
    }
  }
  TProgressEcho(const TProgressEcho&) = delete;
  TProgressEcho& operator=(const TProgressEcho&) = delete;

private:
  TModelform* FModel = nullptr;
  bool FTerminal = false;
};
} // namespace

uint8_t RunModel(uint8_t ShowStartTimeDlg, uint8_t ShowStabilizeDlg, uint8_t DoStabilize,
                 uint8_t ShowProgrBox) {
  return Guard("RunModel", uint8_t{0}, [&] {
    TModelform* m = LoadedModel();
    if (!m) return uint8_t{0};
    const TCaseType caseType = m->GetCaseType();
    // A run that cannot start, or stops on a failure nobody accepted, says so
    // in an error message (a failure accepted in batch mode goes to the
    // error log instead). A single point that failed leaves its solver
    // error or an error message of the model (logged in batch mode, such as
    // an input the host set out of range); an off-design series or transient
    // that stopped early, a model time short of its end.
    const size_t shown = zol::DialogLog().size();
    const int32_t errorsBefore = m->ModelErrorCount;
    {
      TProgressEcho progress(m, ShowProgrBox != 0);
      m->RunSimulationExecute(ShowStartTimeDlg != 0, ShowStabilizeDlg != 0, DoStabilize != 0,
                              ShowProgrBox != 0);
    }
    if (!IsModelLoaded()) return uint8_t{0};
    const auto& log = zol::DialogLog();
    for (size_t i = shown; i < log.size(); ++i)
      if (log[i].Kind == zol::dkMessage && log[i].Type == mtError) return uint8_t{0};
    const bool series = caseType == ctpStStSeries || caseType == ctpTransient;
    // A case control sets the time of a finished series back to its start:
    // the host interface keeps the time the run reached.
    double reached = m->TransTime;
    for (TZOLcomp* block : m->DiagramBlocks())
      if (auto* api = dynamic_cast<TAPIInterfaceCompForm*>(block ? block->Compform : nullptr)) {
        if (!std::isnan(api->RunEndTime)) reached = api->RunEndTime;
        break;
      }
    if (series && reached < m->TransEnd - 1e-9 * std::max(1.0, std::fabs(m->TransEnd)))
      return uint8_t{0};
    const bool single = caseType == ctpDesign || caseType == ctpSteadyState;
    if (single && (m->SimError() != seNone || m->ModelErrorCount != errorsBefore))
      return uint8_t{0};
    return uint8_t{caseType != ctpNone};
  });
}

uint8_t ShowHideModel(uint8_t Visible) {
  return Guard("ShowHideModel", uint8_t{0}, [&] {
    TModelform* m = LoadedModel();
    if (!m) return uint8_t{0};
    if (Visible) {
      // The output table view shows the case table's rows: those that a
      // hidden run left unread are read now.
      if (m->Dmod && m->Dmod->qryCase.RowsUnread) {
        m->Dmod->qryCase.RowsUnread = false;
        if (m->Dmod->qryCase.Active()) m->Dmod->qryCase.Refresh();
        if (TOutpTableFrame* t = m->OutputTable()) t->UpdateStatusBar(true);
      }
      m->Show();
    } else {
      m->Hide();
    }
    return uint8_t{1};
  });
}

int32_t FreeAll(void) {
  return Guard("FreeAll", int32_t{0}, [] {
    try {
      FreeStartupWindows();
      APIModelForm = nullptr;
      if (Application) Application->ProcessMessages();
    } catch (...) {
      MessageDlg("Failed to free the forms!", mtError, TMsgDlgButtons{mbOK}, 0);
      return int32_t{0};
    }
    return int32_t{1};
  });
}

uint8_t GetInputDataListSize(int32_t* Count, int32_t* MaxLen) {
  if (Count) *Count = 0;
  if (MaxLen) *MaxLen = 0;
  return Guard("GetInputDataListSize", uint8_t{0}, [&] {
    TAPIInterfaceCompForm* api = GetAPIInterfaceCompForm();
    if (!api) return uint8_t{0};
    // MaxLen is the one size a host learns for every text buffer of the
    // input list: it covers the unit texts as well as the names, which a
    // project may make as long as it likes (a size for names alone would let
    // a long unit run past the host's buffer).
    int32_t n = 0, len = 0;
    for (int32_t r = 1; r <= DataRows(api->InputControlGrid); ++r) {
      // Any row may be asked for by its index: its full name counts too.
      len = std::max(len, TextBytes(InputFullName(api, r)));
      if (!InputRowActive(api, r)) continue;
      ++n;
      len = std::max(len, TextBytes(InputAPIName(api, r)));
      len = std::max(len, TextBytes(api->InputControlGrid->Cells(igcUnit, r)));
    }
    if (Count) *Count = n;
    if (MaxLen) *MaxLen = len;
    return uint8_t{0};
  });
}

uint8_t GetOutputDataListSize(int32_t* Count, int32_t* MaxLen) {
  if (Count) *Count = 0;
  if (MaxLen) *MaxLen = 0;
  return Guard("GetOutputDataListSize", uint8_t{0}, [&] {
    TAPIInterfaceCompForm* api = GetAPIInterfaceCompForm();
    if (!api) return uint8_t{0};
    // As for the inputs: the names and the unit texts alike.
    int32_t n = 0, len = 0;
    for (int32_t r = 1; r <= DataRows(api->OutputControlGrid); ++r) {
      if (!OutputRowSelected(api, r)) continue;
      ++n;
      len = std::max(len, TextBytes(api->OutputControlGrid->Cells(ogcParameter, r)));
      len = std::max(len, TextBytes(api->OutputControlGrid->Cells(ogcUnit, r)));
    }
    if (Count) *Count = n;
    if (MaxLen) *MaxLen = len;
    return uint8_t{0};
  });
}

namespace {
// The rows of one table that pass Keep, written into the host's arrays when
// MaxCount covers all of them.
template <typename Keep, typename Name, typename Value, typename Unit>
void CopyRows(TNumGrid* Grid, Keep keep, Name name, Value value, Unit unit, char** Names,
              double* Values, char** Units, int32_t* RowIdx, int32_t MaxCount) {
  int32_t n = 0;
  for (int32_t r = 1; r <= DataRows(Grid); ++r)
    if (keep(r)) ++n;
  if (MaxCount < n) return;
  int32_t i = 0;
  for (int32_t r = 1; r <= DataRows(Grid) && i < MaxCount; ++r) {
    if (!keep(r)) continue;
    if (Names) CopyText(Names[i], name(r));
    if (Values) Values[i] = value(r);
    if (Units) CopyText(Units[i], unit(r));
    if (RowIdx) RowIdx[i] = r;
    ++i;
  }
}
} // namespace

uint8_t GetInputDataList(char** Names, double* Values, char** Units, int32_t* RowIdx,
                         int32_t MaxCount) {
  return Guard("GetInputDataList", uint8_t{0}, [&] {
    TAPIInterfaceCompForm* api = GetAPIInterfaceCompForm();
    if (!api) return uint8_t{0};
    TNumGrid* g = api->InputControlGrid;
    CopyRows(
        g, [&](int32_t r) { return InputRowActive(api, r); },
        [&](int32_t r) { return InputAPIName(api, r); },
        [&](int32_t r) { return InputValue(api, r); },
        [&](int32_t r) { return g->Cells(igcUnit, r); }, Names, Values, Units, RowIdx, MaxCount);
    return uint8_t{0};
  });
}

uint8_t GetOutputDataList(char** Names, double* Values, char** Units, int32_t* RowIdx,
                          int32_t MaxCount) {
  return Guard("GetOutputDataList", uint8_t{0}, [&] {
    TAPIInterfaceCompForm* api = GetAPIInterfaceCompForm();
    if (!api) return uint8_t{0};
    TNumGrid* g = api->OutputControlGrid;
    CopyRows(
        g, [&](int32_t r) { return OutputRowSelected(api, r); },
        [&](int32_t r) { return g->Cells(ogcParameter, r); },
        [&](int32_t r) { return api->OutputCellValue(r); },
        [&](int32_t r) { return g->Cells(ogcUnit, r); }, Names, Values, Units, RowIdx, MaxCount);
    return uint8_t{0};
  });
}

namespace {
// "the case 'Design'", or the project when no case is focused.
std::string FocusedCaseText() {
  TModelform* m = LoadedModel(false);
  const std::string name = m ? m->CaseTables.CaseName() : std::string();
  return name.empty() ? std::string("the project") : "the case '" + name + "'";
}

// A value for an input row that is not active would drive nothing: the run
// would go on with the value the case holds, and the host would never know.
// It is refused with a message naming the row and the case (the host
// functions run the focused case), the row left as it was.
void RefuseInactiveRow(TAPIInterfaceCompForm* Api, int32_t Row) {
  ErrorDlg(Format("Input row %d (%s) is not active in %s: its value drives nothing and was not "
                  "set.",
                  {Row, InputFullName(Api, Row), FocusedCaseText()}));
}

// In a series case (design series, steady-state series, transient) every
// active row takes its value from the case's point table at each point, the
// host's points included: a value a host gives such a row would be held
// and read back, but drive nothing. It is refused as an inactive row is.
bool RowSetByPointTable(TAPIInterfaceCompForm* Api, int32_t Row) {
  // (The case first: a host's point is mostly not a series', and the
  // row's check cell is text to compare.)
  return Api->FocusedSeriesCase() && InputRowActive(Api, Row);
}
void RefusePointTableRow(TAPIInterfaceCompForm* Api, int32_t Row) {
  TModelform* m = LoadedModel(false);
  const TCaseType t = m ? m->GetCaseType() : ctpNone;
  const std::string kind = t > ctpNone && t < CaseTypeCount ? CaseTypeNames[t] : "series";
  const std::string name = m ? m->CaseTables.CaseName() : std::string();
  ErrorDlg(Format("Input row %d (%s) is set by the point table of the %s case '%s' at every "
                  "point: a value from a host drives nothing and was not set.",
                  {Row, InputFullName(Api, Row), kind, name}));
}

// Sets the value cells of the rows given and keeps them only when the run
// would take every one: a value that the field its row drives refuses (out
// of its range, or no number), which would otherwise fail the point in the
// middle of the run, is refused now with that field's own message, and
// every cell is put back as it was. The table's own value column takes any
// number, so the check is the driven field's, on the value in SI as the run
// converts it.
bool SetInputValuesChecked(TAPIInterfaceCompForm* Api,
                           const std::vector<std::pair<int32_t, double>>& Values) {
  TNumGrid* g = Api->InputControlGrid;
  std::vector<std::string> before;
  before.reserve(Values.size());
  for (const auto& [row, value] : Values) {
    before.push_back(g->Cells(igcValue, row));
    SetInputValue(Api, row, value);
  }
  for (const auto& [row, value] : Values) {
    TFieldForm* form = nullptr;
    TNumFld* f = InputRowActive(Api, row) ? Api->DrivenField(row, form) : nullptr;
    if (!f) continue;
    const Extended si = Api->PointValueOf(row, f);
    // A component may take less from a host than its field takes from the
    // model (the manual fuel control's input: no negative fuel flow from a
    // host, while a linear model's deviations pass through it).
    auto* comp = dynamic_cast<TZOLmodelcompform*>(form);
    const double hostMin = comp ? comp->HostInputMin(f) : -HUGE_VAL;
    const bool inRange = si >= f->Min() && si <= f->Max();
    if (inRange && !(si < hostMin)) continue;
    if (inRange) {
      ErrorDlg(Format("Input row %d (%s): %s is refused: %s of %s takes no value below %s "
                      "from a host.",
                      {row, InputFullName(Api, row), FloatToStr(value), f->Name(),
                       comp->ShortIDstr(), f->GetValueString(hostMin)}));
    } else if (f->Valid(si)) {
      // The field's message; a field that does not validate its input has
      // none of its own, but the run refuses the value all the same.
      ErrorDlg(Format("Input row %d (%s): %s is outside the range of %s (%s to %s).",
                      {row, InputFullName(Api, row), FloatToStr(value), f->Name(),
                       f->GetValueString(f->Min()), f->GetValueString(f->Max())}));
    }
    for (size_t i = 0; i < Values.size(); ++i)
      g->SetCells(igcValue, Values[i].first, before[i]);
    return false;
  }
  return true;
}
} // namespace

uint8_t SetInputControlParameterByIndex(int32_t Row, double Value) {
  return Guard("SetInputControlParameterByIndex", uint8_t{0}, [&] {
    TAPIInterfaceCompForm* api = GetAPIInterfaceCompForm();
    if (!api || !RowInRange(api->InputControlGrid, Row, "input")) return uint8_t{0};
    if (!InputRowActive(api, Row)) {
      RefuseInactiveRow(api, Row);
      return uint8_t{0};
    }
    if (RowSetByPointTable(api, Row)) {
      RefusePointTableRow(api, Row);
      return uint8_t{0};
    }
    return uint8_t{SetInputValuesChecked(api, {{Row, Value}})};
  });
}

int32_t GetInputControlParameterByIndex(int32_t Row, char* Name, double* Value) {
  return Guard("GetInputControlParameterByIndex", int32_t{0}, [&] {
    TAPIInterfaceCompForm* api = GetAPIInterfaceCompForm();
    if (!api || !RowInRange(api->InputControlGrid, Row, "input")) return int32_t{0};
    if (Value) *Value = InputValue(api, Row);
    CopyText(Name, InputFullName(api, Row));
    return int32_t{1};
  });
}

uint8_t InitTransient(uint8_t StabilizeDlg, uint8_t Stabilize, uint8_t ProgrBox,
                      double TransStepStartTime, double TimeStep) {
  return Guard("InitTransient", uint8_t{0}, [&] {
    TModelform* m = LoadedModel();
    if (!m) return uint8_t{0};
    TransientInitialized = false;
    if (m->CalcMode < cmDesign && !m->CalcDesign("Design Point", false, false, false))
      return uint8_t{0};
    TransientInitialized = m->TransientStepCalcInit(cmTransient, StabilizeDlg != 0, Stabilize != 0,
                                                    ProgrBox != 0, TransStepStartTime, TimeStep);
    return uint8_t{TransientInitialized};
  });
}

// The host's last point: its model, and the calls and option switches
// counted at its end.
struct THostPointRecord {
  const TModelform* Model = nullptr;
  uint64_t Calls = 0, Choices = 0;
};
THostPointRecord LastHostPoint;

// A host point (a step or a steady-state point) of M: tells the model whether
// its configuration is as at the host's last point.
class THostPoint {
public:
  explicit THostPoint(TModelform* M) : FModel(M) {
    if (!M) return;
    bool shown = false;
    for (int i = 0; Screen && i < Screen->FormCount() && !shown; ++i)
      shown = Screen->Forms(i)->Visible();
    const THostPointRecord& last = LastHostPoint;
    M->HostConfigurationHeld = M == last.Model && ConfigurationCalls == last.Calls &&
                               ChoiceChanges() == last.Choices && !shown;
  }
  ~THostPoint() {
    if (!FModel) return;
    FModel->HostConfigurationHeld = false;
    LastHostPoint = {FModel, ConfigurationCalls, ChoiceChanges()};
  }
  THostPoint(const THostPoint&) = delete;
  THostPoint& operator=(const THostPoint&) = delete;

private:
  TModelform* FModel;
};

uint8_t RunTransientStep(uint8_t ProgrBox, double TransStepStartTime, double TimeStep) {
  return Guard("RunTransientStep", uint8_t{0}, [&] {
    TModelform* m = LoadedModel();
    if (!m) return uint8_t{0};
    if (!TransientInitialized) {
      ErrorDlg("The transient has not been initialised (InitTransient)!");
      return uint8_t{0};
    }
    const THostPoint point(m);
    return uint8_t{m->TransientStepCalc(cmTransient, ProgrBox != 0, TransStepStartTime, TimeStep)};
  });
}

uint8_t CalculateDesignPoint(uint8_t Do_Output, uint8_t AlwaysErrorOutput,
                             uint8_t NoConfirmOutput) {
  return Guard("CalculateDesignPoint", uint8_t{0}, [&] {
    TModelform* m = LoadedModel();
    const bool ok = m && m->CalcDesign("Design Point", Do_Output != 0, AlwaysErrorOutput != 0,
                                       NoConfirmOutput != 0);
    // A point of a host is a run of its own: its row is kept now.
    if (m) m->CaseTables.CommitRows();
    return uint8_t{ok};
  });
}

uint8_t CalculateSteadyStatePoint(uint8_t ProgrBox, uint8_t TableOutput) {
  return Guard("CalculateSteadyStatePoint", uint8_t{0}, [&] {
    TModelform* m = LoadedModel();
    const THostPoint point(m);
    const bool ok = m && m->CalcHostSteadyState(ProgrBox != 0, TableOutput != 0);
    if (m) m->CaseTables.CommitRows();
    return uint8_t{ok};
  });
}

void InitializeModel(void) {
  Guard("InitializeModel", 0, [] {
    if (TModelform* m = LoadedModel()) m->ModelInitButtonClick();
    return 0;
  });
}

void ResetODinputtoDP(uint8_t DoConfirm) {
  Guard("ResetODinputtoDP", 0, [&] {
    if (TModelform* m = LoadedModel()) m->ResetODinputtoDP(DoConfirm != 0);
    return 0;
  });
}

uint8_t GetInputControlParameterArraySize(int32_t* N) {
  if (N) *N = 0;
  return Guard("GetInputControlParameterArraySize", uint8_t{0}, [&] {
    TAPIInterfaceCompForm* api = GetAPIInterfaceCompForm();
    if (!api) return uint8_t{0};
    if (N) *N = DataRows(api->InputControlGrid);
    return uint8_t{1};
  });
}

uint8_t GetOutputDataParameterArraySize(int32_t* N) {
  if (N) *N = 0;
  return Guard("GetOutputDataParameterArraySize", uint8_t{0}, [&] {
    TAPIInterfaceCompForm* api = GetAPIInterfaceCompForm();
    if (!api) return uint8_t{0};
    if (N) *N = DataRows(api->OutputControlGrid);
    return uint8_t{1};
  });
}

int32_t SetInputControlArray(const double* Values) {
  return Guard("SetInputControlArray", int32_t{0}, [&] {
    TAPIInterfaceCompForm* api = GetAPIInterfaceCompForm();
    if (!api || !Values) return int32_t{0};
    const int32_t n = std::min(DynArrayLength(Values), DataRows(api->InputControlGrid));
    // An inactive row, or one the series case's point table sets, may only
    // be given the value it holds (as a host that read every row back
    // passes it): another value is refused as by
    // SetInputControlParameterByIndex, and then nothing of the array is set.
    std::vector<std::pair<int32_t, double>> values;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t row = i + 1;
      const bool active = InputRowActive(api, row);
      if (active && !RowSetByPointTable(api, row)) {
        values.emplace_back(row, Values[i]);
        continue;
      }
      const double held = InputValue(api, row);
      if (Values[i] == held || (std::isnan(Values[i]) && std::isnan(held))) continue;
      if (active)
        RefusePointTableRow(api, row);
      else
        RefuseInactiveRow(api, row);
      return int32_t{0};
    }
    return int32_t{SetInputValuesChecked(api, values)};
  });
}

int32_t GetOutputDataArray(double* Values) {
  return Guard("GetOutputDataArray", int32_t{0}, [&] {
    TAPIInterfaceCompForm* api = GetAPIInterfaceCompForm();
    if (!api || !Values) return int32_t{0};
    const int32_t n = std::min(DynArrayLength(Values), DataRows(api->OutputControlGrid));
    for (int32_t i = 0; i < n; ++i)
      Values[i] = api->OutputCellValue(i + 1);
    return int32_t{1};
  });
}

uint8_t GetOutputDataParameterValueByIndex(int32_t Row, double* Value, uint8_t Scaled) {
  return Guard("GetOutputDataParameterValueByIndex", uint8_t{0}, [&] {
    TAPIInterfaceCompForm* api = GetAPIInterfaceCompForm();
    if (!api || !RowInRange(api->OutputControlGrid, Row, "output")) return uint8_t{0};
    double v = api->OutputCellValue(Row);
    if (Scaled) v *= OutputScale(api, Row);
    if (Value) *Value = v;
    return uint8_t{1};
  });
}

uint8_t ConfigureModel(void) {
  return Guard("ConfigureModel", uint8_t{0}, [] {
    TModelform* m = LoadedModel();
    if (!m) return uint8_t{0};
    if (TOutputOptions* o = m->OutpOptions) {
      for (TCheckFld* f :
           {o->OutputToDbaseTablesActiveCheckFld, o->DebugOutput, o->DebugOutputConfirm,
            o->StatesDebug, o->JacobianDebug, o->AutoErrorLogPopup, o->ChemEqCalcCheckFld,
            o->AutoReport, o->ConfirmSaveOnexitCheckFld})
        SetChecked(f, false);
      SetChecked(o->LogErrorsinTextReport, true);
      if (o->ReportAppend) o->ReportAppend->SetChecked(false);
      if (o->ReportAutoClear) o->ReportAutoClear->SetChecked(true);
    }
    if (TGenOptions* g = m->GenOptions)
      for (TCheckFld* f : {g->NoMdlSaveDlgCheckFld, g->ShowStStTableSaveDlg,
                           g->ShowTransTableSaveDlg, g->ShowZOLReportEditorSaveDlg})
        SetChecked(f, false);
    if (TTransoptions* t = m->TransOptions) {
      SetChecked(t->ContinueOnError, true);
      SetChecked(t->ShowDecreasedTimeSteps, false);
    }
    // No view shows the case table of a hidden model: its rows are not read
    // into memory, neither those stored before nor those the runs post
    // (ShowHideModel reads them when the model is shown).
    if (m->Dmod && !m->Visible()) m->Dmod->qryCase.RowsUnread = true;
    return uint8_t{1};
  });
}

int32_t ProgramInfo(char* Title, char* Version) {
  return Guard("ProgramInfo", int32_t{0}, [&] {
    TAboutBox box(nullptr);
    // The texts are short and fixed; the header promises a bound.
    std::string title = box.ProductName->Caption().substr(0, ZOL_PROGRAMINFO_MAXLEN - 1);
    std::string version = box.FileVersion->Caption().substr(0, ZOL_PROGRAMINFO_MAXLEN - 1);
    CopyText(Title, title);
    CopyText(Version, version);
    return int32_t{1};
  });
}

uint8_t ShowConvergenceMonitor(uint8_t Visible) {
  return Guard("ShowConvergenceMonitor", uint8_t{0}, [&] {
    TModelform* m = LoadedModel();
    if (!m) return uint8_t{0};
    m->ModelProgressBox(); // makes the monitor with the progress box
    if (!m->ConvergenceForm) return uint8_t{0};
    if (Visible)
      m->ConvergenceForm->Show();
    else
      m->ConvergenceForm->Hide();
    return uint8_t{1};
  });
}

int32_t GetStStTableSize(int32_t* Count, int32_t* MaxLen) {
  if (Count) *Count = 0;
  if (MaxLen) *MaxLen = 0;
  return 1;
}

uint8_t GetStStTable(char** Lines, int32_t MaxCount, int32_t MaxLen) {
  (void)Lines;
  (void)MaxCount;
  (void)MaxLen;
  return 1;
}
