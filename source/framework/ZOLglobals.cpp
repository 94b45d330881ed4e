/*
 * Holds the shared state that the component framework works on, together with the lookups that
 * turn its enumerations into text and back. The lookups and the parameter's text methods change
 * nothing; the text methods read the bound value at the moment of the call. The clipboard, the
 * folder names and the shared iteration object live from the first initialization to the matching
 * last finalization, which a private counter pairs up. Initialization fills in only the product
 * tag and two folders and leaves the other strings to be set later, while finalization empties
 * them all.
 */
#include "source/framework/ZOLglobals.h"

#include "platform/Files.h"
#include "platform/Startup.h"
#include "source/framework/ZOLcomp.h"

// Entry order must follow the enumeration that indexes the table. An initializer shorter than the
// declared size still compiles and leaves null pointers at the end, so a new enumerator needs its
// text here too.
const std::array<const char*, CaseTypeCount> CaseTypeNames = {
    "Select case...", "Design", "Design Series", "Steady-State", "St.St. Series", "Transient"};

const std::array<const char*, ParTypeCount> ParTypeNames = {
    "ptNone",   "ptAngle",    "ptArea",     "ptConcM",    "ptConcV",    "ptCount",      "ptCpS",
    "ptdB",     "ptEnergy",   "ptForce",    "ptFraction", "ptH",        "ptMomInertia", "ptLength",
    "ptMass",   "ptMassflow", "ptMu",       "ptNrpm",     "ptPercent",  "ptPress",      "ptPR",
    "ptPower",  "ptQ",        "ptRatio",    "ptRho",      "ptSFCshaft", "ptTemp",       "ptTime",
    "ptTorque", "ptTSFC",     "ptVelocity", "ptVolume",   "ptZp",       "pthtcoef"};

const std::array<const char*, ParameterNameCount> DefaultParameterNames = {
    "Mach", "Rho", "Zp", "Vt", "Vc", "Hum.Rel", "Mliquid", "TSFC"};
const std::array<const char*, ParameterNameCount> AlternativeParameterNames = {
    "MN", "rho", "alt", "VTAS", "VCAS", "humRel", "WliqPct", "SFC"};

const char* LinktypeName(TLinktype t) {
  switch (t) {
  case ltNone:
    return "ltNone";
  case ltLine:
    return "ltLine";
  case ltIn1:
    return "ltIn1";
  case ltIn2:
    return "ltIn2";
  case ltOut1:
    return "ltOut1";
  case ltOut2:
    return "ltOut2";
  case ltCtrlin:
    return "ltCtrlin";
  case ltCtrlout:
    return "ltCtrlout";
  }
  // Reached only by a value outside the enumeration, such as one cast from an integer.
  return "";
}

const char* UnitSystemName(TUnitSystem u) {
  return u == usImperial ? "usImperial" : "usSI";
}

// ---- TParameter ------------------------------------------------------------------

std::string TParameter::ValueString() const {
  // The value is read through the pointer on every call, so the variable behind it must outlive
  // the parameter. A null pointer shows as 0.
  const double v = Pvalue ? *Pvalue : 0.0;
  return FormatParValue(Partype, UnitSystem, "", true, v);
}

std::string TParameter::UnitString() const {
  return ParTypeUnits[Partype][UnitSystem];
}

std::string TParameter::PartypeString() const {
  // The unsigned cast turns a negative value into a huge one, so the single comparison below
  // rejects both ends of the range.
  const auto i = static_cast<size_t>(Partype);
  return i < ParTypeNames.size() ? ParTypeNames[i] : "";
}

std::string TParameter::UnitSystemString() const {
  return UnitSystemName(UnitSystem);
}

// ---- configuration node kinds -------------------------------------------------

std::string FlatTitle(const std::string& Title) {
  // The pair must go first: "A\r\nB" becomes "A B", whereas replacing single characters first
  // would leave two spaces.
  std::string s = StringReplace(Title, "\r\n", " ", {rfReplaceAll});
  s = StringReplace(s, "\r", " ", {rfReplaceAll});
  return StringReplace(s, "\n", " ", {rfReplaceAll});
}

std::string CfgTypeToStr(TCfgType t) {
  switch (t) {
  case ctCfgProject:
    return "Project";
  case ctCfgOptions:
    return "Options";
  case ctCfgBaseCfg:
    return "BaseCfg";
  case ctCfgConfig:
    return "Config";
  case ctCfgCase:
    return "Case";
  default:
    return "Unknown";
  }
}

TCfgType StrToCfgType(const std::string& s) {
  if (s == "Project") return ctCfgProject;
  if (s == "Options") return ctCfgOptions;
  // "ReferenceModel" is accepted on reading only; converting the result back to text gives
  // "BaseCfg".
  if (s == "BaseCfg" || s == "ReferenceModel") return ctCfgBaseCfg;
  if (s == "Config") return ctCfgConfig;
  if (s == "Case") return ctCfgCase;
  return ctCfgNone;
}

int32_t CfgTypeLevel(TCfgType t) {
  switch (t) {
  case ctCfgProject:
    return 3;
  case ctCfgOptions:
    return 4;
  case ctCfgBaseCfg:
    return 5;
  case ctCfgConfig:
    return 6;
  case ctCfgCase:
    return 7;
  default:
    return 0;
  }
}

// ---- shared variables -----------------------------------------------------------

std::vector<TZOLcomp*> CompClipboard;
TCalcContext* CompClipboardModelForm = nullptr;

std::string ProductTag;
std::string AppExeDir;
std::string ProductAppDataDir;
std::string AppDir;
std::string DefaultModelDir;
std::string UserAppDataDir;
std::string TempDir;
std::string DbTempDir;
std::string UserDocsDir;
std::string TablesDir;
std::string ProjectsDir;
std::string AppTitleVersion;
std::string MainDockingSchemeFile;
std::string TempModelDockingSchemeFile;
std::string StdModelDockingSchemeFile;

void ClearCompClipboard() {
  // Taken out first: freeing a block must not meet itself in the list.
  std::vector<TZOLcomp*> blocks;
  blocks.swap(CompClipboard);
  // Blocks are freed in reverse order, the last one added first.
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
    delete *it;
}

namespace {
int InitCount = 0;
} // namespace

void ZOLglobalInitialization() {
  // Two initializations bring the counter to 2; the first finalization lowers it to 1 and returns,
  // and the second reaches 0 and tears down.
  if (InitCount++ > 0) return;
  CompClipboard.clear();
  CompClipboardModelForm = nullptr;
  ProductTag = "ZOL";
  AppExeDir = zol::ApplicationFolder();
  // Uses ProductTag, so the tag has to be assigned before this line.
  ProductAppDataDir = zol::AppDataFolder() + "MRQ" + PathDelim + ProductTag + PathDelim;
  // The reference gas state and the standard-air constants are filled by the
  // gas model's own start-up, which runs before this unit.
  CreateGlobalAFQUIR();
}

void ZOLglobalFinalization() {
  // The test for zero comes before the decrement, so a surplus call cannot drive the counter
  // negative and upset the next start.
  if (InitCount == 0 || --InitCount > 0) return;
  FreeGlobalAFQUIR();
  ClearCompClipboard();
  CompClipboardModelForm = nullptr;
  // A new shared string must be added to this list, or its old text survives into a later
  // initialization.
  for (std::string* s :
       {&AppDir, &DefaultModelDir, &UserAppDataDir, &TempDir, &DbTempDir, &UserDocsDir, &TablesDir,
        &ProjectsDir, &AppTitleVersion, &MainDockingSchemeFile, &TempModelDockingSchemeFile,
        &StdModelDockingSchemeFile, &AppExeDir, &ProductAppDataDir, &ProductTag})
    s->clear();
}

ZOL_UNIT_INIT("ZOLglobal", zol::uoFramework, ZOLglobalInitialization, ZOLglobalFinalization)
