// The components' side of zolrun's graphs.
#include "GraphFile.h"

#include "platform/SysUtils.h"
#include "source/controls/CtrlForm.h"
#include "source/controls/GovCtrlForm.h"
#include "source/controls/OperEnvSched.h"
#include "source/controls/PTCtrlForm.h"
#include "source/framework/ZOLcomp.h"
#include "source/framework/ZOLcompform.h"
#include "source/maps/MapControlFrame.h"
#include "source/maps/maphnd.h"
#include "source/model/ModelBuilder.h"
#include "source/model/ModelForm.h"
#include "vcl/NumFlds.h"

namespace zolrun {

namespace {

// The frames of the form F that hold a map: one read from its file, or a
// local one that is loaded (a frame whose map is not in use has neither).
std::vector<TMapControlFrame*> MapFrames(TZOLcompform* F) {
  std::vector<TMapControlFrame*> frames;
  for (int i = 0; F && i < F->ComponentCount(); ++i)
    if (auto* f = dynamic_cast<TMapControlFrame*>(F->Components(i)))
      if (f->IsLocal() ? f->Map && f->Map->MapLoaded : !Trim(f->MapFileNameFld->Text()).empty())
        frames.push_back(f);
  return frames;
}

// The form of the component Name that holds a map, nullptr when none.
TZOLcompform* MapComponent(TModelform* M, const std::string& Name) {
  TZOLcompform* f = M ? M->FindZOLcompform(Name) : nullptr;
  return MapFrames(f).empty() ? nullptr : f;
}

// The schedules of the form F that its graph button draws; false when F
// has no schedule graph. A governor's are those of its own graph button (a
// power turbine governor's, its power turbine schedule); its 1-D table tab
// is hidden.
bool SchedulesOf(TZOLcompform* F, TScheduleTables& T) {
  if (auto* pt = dynamic_cast<TPTctrlForm*>(F); pt && pt->PTGovGrid) {
    T = {TScheduleTables::skPTGovernor, pt, pt->PTGovGrid};
    return true;
  }
  if (auto* g = dynamic_cast<TGovctrlForm*>(F);
      g && g->Ndemgrid && g->GovGrid && g->AccelDecelGrid) {
    T = {TScheduleTables::skGovernor, g, g->Ndemgrid, g->GovGrid, g->AccelDecelGrid};
    return true;
  }
  // A 1-D schedule table: the tab with the table's "Graph" button shown.
  auto* c = dynamic_cast<TCtrlForm*>(F);
  if (c && c->TableNumGrid && c->TableTabSheet && c->TableTabSheet->TabVisible()) {
    T = {TScheduleTables::skTable, c, c->TableNumGrid};
    return true;
  }
  return false;
}

} // namespace

std::vector<std::string> ComponentsWithMaps(TModelform* M) {
  std::vector<std::string> names;
  if (M)
    for (TZOLcomp* b : M->DiagramBlocks())
      if (TZOLcompform* f = b->Compform; f && f->CompName && !MapFrames(f).empty())
        names.push_back(Trim(f->CompName->Text()));
  return names;
}

std::vector<std::string> ComponentsWithMapPoints(TModelform* M) {
  std::vector<std::string> names;
  for (const std::string& name : ComponentsWithMaps(M))
    if (dynamic_cast<TCheckFld*>(MapComponent(M, name)->FindNumFld("Omappars")))
      names.push_back(name);
  return names;
}

int PrepareMapGraph(TModelform* M, const std::string& Name) {
  TZOLcompform* f = MapComponent(M, Name);
  if (!f) return -1;
  // "Map operating curve par.s": the map's coordinates of every point go
  // into the case table, where the graph reads them (a component without
  // the option is refused before the run).
  auto* option = dynamic_cast<TCheckFld*>(f->FindNumFld("Omappars"));
  const int before = option && option->Checked() ? 1 : 0;
  TModelBuilder::Set(f, "Omappars", 1);
  return before;
}

void RestoreMapGraph(TModelform* M, const std::string& Name, int Before) {
  if (TZOLcompform* f = MapComponent(M, Name); f && Before >= 0)
    TModelBuilder::Set(f, "Omappars", Before);
}

TMap* ComponentMap(TModelform* M, const std::string& Name, std::string& Error) {
  TZOLcompform* comp = MapComponent(M, Name);
  if (!comp) {
    Error = "the project has no component '" + Name + "' with a map";
    return nullptr;
  }
  // The form shown, as a person opens it to reach its map's graph: its map
  // frames name the map's fields of the case table. Hidden again, the
  // project closes without asking for the window to be closed.
  comp->Show();
  struct THide {
    TZOLcompform* F;
    ~THide() { F->Hide(); }
  } hide{comp};
  for (TMapControlFrame* f : MapFrames(comp))
    if (f->Map && f->Map->MapLoaded) {
      f->DesignPointToMap();
      return f->Map;
    }
  Error = "the component '" + Name + "' has no map loaded";
  return nullptr;
}

TForm* EnvelopeGraphWindow(TModelform* M) {
  auto* s = M ? dynamic_cast<TOperEnvSchedForm*>(M->Find1stComponentbyClass("TOperEnvSchedForm"))
              : nullptr;
  return s ? s->OperEnvGraphForm : nullptr;
}

std::vector<std::string> ComponentsWithSchedules(TModelform* M) {
  std::vector<std::string> names;
  TScheduleTables t;
  if (M)
    for (TZOLcomp* b : M->DiagramBlocks())
      if (TZOLcompform* f = b->Compform; f && f->CompName && SchedulesOf(f, t))
        names.push_back(Trim(f->CompName->Text()));
  return names;
}

bool ScheduleTables(TModelform* M, const std::string& Name, TScheduleTables& Tables) {
  Tables = {};
  return SchedulesOf(M ? M->FindZOLcompform(Name) : nullptr, Tables);
}

} // namespace zolrun
