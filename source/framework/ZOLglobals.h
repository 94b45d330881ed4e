// What every component and the model share: the enumerations of calculation
// modes, case and configuration types, solver phases and link types; the
// station reference; the named parameter TParameter (a name on a Double the
// owner keeps); the default and alternative names of output parameters; the
// shared one-variable iteration object; the component clipboard; the
// program's folder and file names; and the framework exception ZOLexception,
// whose message the model shows alone.
//
// The reference gas state (standard dry air at rest, 288.15 K, 101325 Pa) and
// its constants live with the gas model (source/gas/StdAir.h, GasProps.h) and
// are reached through this header; so do the calculation mode (CalcMode.h),
// the simulation type (vcl/ZOLutils.h) and the shared iteration object
// (vcl/Numerics.h) with its last step result (Equilibrium.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Classes.h"
#include "platform/Exceptions.h"
#include "source/engine/CalcTypes.h"
#include "source/gas/CalcMode.h"
#include "source/gas/Equilibrium.h"
#include "source/gas/GasProps.h"
#include "source/gas/Isentropic.h"
#include "source/gas/StdAir.h"
#include "vcl/NumInp.h"
#include "vcl/Numerics.h"
#include "vcl/ZOLutils.h"

class TZOLcomp;
class TZOLcompform;
class TCalcContext;
class TStringFld;

// ---- enumerations ------------------------------------------------------------
// (case and configuration kinds, solver phases, the output target and the
// block kinds come from source/engine/CalcTypes.h)

// The option groups of a configuration or case node.
enum TCfgCaseOptionsElement {
  crcNotes,
  crcModelNotes,
  crcLog,
  crcDescription,
  crcAmbConditions,
  crcGenOptions,
  crcIterOptions,
  crcThermoDynOptions,
  crcTransOptions,
  crcOutpOptions,
  crcXYGraphSets
};
using TCfgCaseOptionsElementSet = TSet<TCfgCaseOptionsElement>;

// Groups of station outputs.
enum TGasioLinkPar { glpTs, glpTt, glpPs, glpPt, glpW, glpHS, glpCpGmRhoR, glpGC, glpRNIRe, glpRH };

enum TEmission { etCO, etNOx, etUHC, etSmoke };

// The kind of a link point of a diagram block: a point of a line-link block,
// gas-path inlets and outlets, and the two ends of a control link.
enum TLinktype { ltNone, ltLine, ltIn1, ltIn2, ltOut1, ltOut2, ltCtrlin, ltCtrlout };
// "ltNone" ... "ltCtrlout".
const char* LinktypeName(TLinktype t);

// The order in which the branches after a split are calculated.
enum TCalcOrderPriority { copLast, copNone, copFirst };

// ---- small types -------------------------------------------------------------

struct TStationRef {
  double StationNr = 0;
  std::string StationString;
  std::string AlternativeStationString;
};

using TPvalue = double*;
using TSetDoubleprocedure = std::function<void(double& Value)>;
using Ffunc = std::function<double(double)>;

// (the framework's own exception, ZOLexception, comes from
// source/engine/CalcTypes.h: the evaluation pass tells it apart)

// ---- named parameters ----------------------------------------------------------

// A name on a Double that its owner keeps: a component's measurement and
// condition parameters. The parameter does not own the value; the string
// list it is registered in owns the parameter.
class TParameter : public TObject {
public:
  ZOL_CLASS(TParameter)
  TParameter(const std::string& AName, double& AValue, TParType APartype, TUnitSystem AUnitSystem,
             const std::string& ACustomUnit, const std::string& ACustomFormat)
      : Name(AName), Pvalue(&AValue), Partype(APartype), UnitSystem(AUnitSystem),
        CustomUnit(ACustomUnit), CustomFormat(ACustomFormat) {}

  std::string Name;
  TPvalue Pvalue = nullptr;
  TParType Partype = ptNone;
  TUnitSystem UnitSystem = usSI;
  std::string CustomUnit;
  std::string CustomFormat;

  // The owner's current value in the display unit and format of Partype and
  // UnitSystem.
  std::string ValueString() const;
  // The unit label of the working unit table.
  std::string UnitString() const;
  // "ptNone" ..., "usSI" / "usImperial".
  std::string PartypeString() const;
  std::string UnitSystemString() const;
};

// The enumeration names of the parameter types ("ptNone", "ptAngle", ...),
// in enumeration order, and the unit system names.
extern const std::array<const char*, ParTypeCount> ParTypeNames;
const char* UnitSystemName(TUnitSystem u);

// Output parameter names and their alternatives; the same position names the
// same quantity.
constexpr int32_t ParameterNameCount = 8;
extern const std::array<const char*, ParameterNameCount> DefaultParameterNames;
extern const std::array<const char*, ParameterNameCount> AlternativeParameterNames;

// A field title on one line: every line break (CR LF, CR or LF) becomes one
// space, so a title can stand in a message line or a grid cell.
std::string FlatTitle(const std::string& Title);

// ---- configuration node kinds -----------------------------------------------

// "Project", "Options", "BaseCfg", "Config", "Case"; "Unknown" otherwise.
std::string CfgTypeToStr(TCfgType t);
// The inverse, compared exactly; "ReferenceModel" also gives ctCfgBaseCfg;
// any other text ctCfgNone.
TCfgType StrToCfgType(const std::string& s);
// Depth of the node kind in the project document: Project 3 ... Case 7, else 0.
int32_t CfgTypeLevel(TCfgType t);

// ---- shared variables -----------------------------------------------------------

// GlobalAFQUIRResult, the last step result of loops on GlobalAFQUIR, is
// kept by the gas model (Equilibrium.h), its first user.

// Blocks copied from a model window (independent copies, owned here) and the
// model they were copied from (its calculation context).
extern std::vector<TZOLcomp*> CompClipboard;
extern TCalcContext* CompClipboardModelForm;
// Frees the clipboard's blocks and empties it.
void ClearCompClipboard();

// Folder and file names. ProductTag, AppExeDir and ProductAppDataDir are set
// when the framework starts; the others by the main window at start-up.
// Folders end with the path delimiter.
extern std::string ProductTag;                 // "ZOL"
extern std::string AppExeDir;                  // the program's folder
extern std::string ProductAppDataDir;          // application data + "MRQ/ZOL/"
extern std::string AppDir;                     // the program's folder
extern std::string DefaultModelDir;            // its "Sample Projects/"
extern std::string UserAppDataDir;             // the per-user data folder
extern std::string TempDir;                    // its "temp/"
extern std::string DbTempDir;                  // its "dbtemp/"
extern std::string UserDocsDir;                // the documents folder
extern std::string TablesDir;                  // its "tables/"
extern std::string ProjectsDir;                // its "projects/"
extern std::string AppTitleVersion;            // upper-case title + " 12"
extern std::string MainDockingSchemeFile;      // "MainDockingScheme.xml"
extern std::string TempModelDockingSchemeFile; // "TempModeldockingscheme.xml"
extern std::string StdModelDockingSchemeFile;  // "StdModeldockingscheme.xml"

// Start-up and shut-down of the framework's shared state (run once by the
// library's start-up; a counter guards repeated calls).
void ZOLglobalInitialization();
void ZOLglobalFinalization();
