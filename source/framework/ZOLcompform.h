// The component form base and the calculation protocol.
//
// Every diagram block (TZOLcomp) owns one component form, created from the
// block's form class name with the block as owner. The form holds the
// component's input fields (it is a field form), its identity (name,
// calculation number, ID string for output names), its report text, access
// to its Double properties by name, and the virtual calculation protocol
// through which the model drives every component. A Boolean protocol
// operation that returns False stops the model's broadcast.
//
// Properties by name. Inputs that other components (controls) read and write
// by name are registered in a static property table per class, chained to the
// table of the base class; names are looked up without regard to case. The
// naming rule: one leading "_" marks off-design inputs and scale factors, two
// ("__") design-point inputs, and a name containing "des" (any case) is a
// design-point input. A class registers its table like this:
//
//   // header, in the class:      ZOL_PROPERTIES
//   // source:
//   ZOL_PROPERTY_TABLE(TMyComp, TZOLmodelcompform,
//                      DoubleProp("_SFeta", &TMyComp::SFeta),
//                      DoubleProp("__Wdes", &TMyComp::Wdes))
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/StringList.h"
#include "vcl/FormBuilder.h"
#include "vcl/NumFlds.h"
#include "vcl/ZOLFldForm.h"
#include "source/framework/ZOLglobals.h"
#include "source/engine/CalcPass.h"

class TZOLcomp;
class TZOLcompform;

// ---- property tables ----------------------------------------------------------------

enum TPropKind { pkInteger, pkEnumeration, pkFloat };

struct TPropInfo {
  std::string Name; // e.g. "_SFeta"
  TPropKind Kind = pkFloat;
  std::string TypeName; // e.g. "Double", "Integer", "TStaticSpecOption"
  // Enumerations: the number of values (writes are kept in 0..EnumCount-1).
  int32_t EnumCount = 0;
  std::function<double(const TZOLcompform&)> Get;
  std::function<void(TZOLcompform&, double)> Set; // empty: read-only
};

// The properties of one class, chained to its base class's table.
class TPropertyTable {
public:
  TPropertyTable(const TPropertyTable* Parent, std::vector<TPropInfo> Props)
      : FParent(Parent), FProps(std::move(Props)) {}
  // The property of that name (case ignored) in this class or a base class.
  const TPropInfo* Find(const std::string& Name) const;
  // Every property, base classes first.
  std::vector<const TPropInfo*> All() const;

private:
  const TPropertyTable* FParent;
  std::vector<TPropInfo> FProps;
};

// A Double (or Extended) data member, or a getter/setter pair.
template <class T> TPropInfo DoubleProp(const char* Name, double T::*Member) {
  return {Name,
          pkFloat,
          "Double",
          0,
          [Member](const TZOLcompform& f) { return static_cast<const T&>(f).*Member; },
          [Member](TZOLcompform& f, double v) { static_cast<T&>(f).*Member = v; }};
}
template <class T> TPropInfo DoubleProp(const char* Name, Extended T::*Member) {
  return {Name,
          pkFloat,
          "Extended",
          0,
          [Member](const TZOLcompform& f) {
            return static_cast<double>(static_cast<const T&>(f).*Member);
          },
          [Member](TZOLcompform& f, double v) { static_cast<T&>(f).*Member = v; }};
}
template <class T>
TPropInfo DoubleProp(const char* Name, double (T::*Getter)() const, void (T::*Setter)(double)) {
  TPropInfo p{Name,
              pkFloat,
              "Double",
              0,
              [Getter](const TZOLcompform& f) { return (static_cast<const T&>(f).*Getter)(); },
              nullptr};
  if (Setter) p.Set = [Setter](TZOLcompform& f, double v) { (static_cast<T&>(f).*Setter)(v); };
  return p;
}
// An integer data member: read as its value, written as the nearest integer.
TPropInfo MakeIntProp(const char* Name, std::function<int32_t(const TZOLcompform&)> Get,
                      std::function<void(TZOLcompform&, int32_t)> Set);
template <class T> TPropInfo IntProp(const char* Name, int32_t T::*Member) {
  return MakeIntProp(
      Name, [Member](const TZOLcompform& f) { return static_cast<const T&>(f).*Member; },
      [Member](TZOLcompform& f, int32_t v) { static_cast<T&>(f).*Member = v; });
}
// An enumeration data member with Count values: read as its ordinal,
// written as the nearest ordinal within range.
template <class T, class E>
TPropInfo EnumProp(const char* Name, const char* TypeName, int32_t Count, E T::*Member) {
  TPropInfo p = MakeIntProp(
      Name,
      [Member](const TZOLcompform& f) {
        return static_cast<int32_t>(static_cast<const T&>(f).*Member);
      },
      [Member](TZOLcompform& f, int32_t v) { static_cast<T&>(f).*Member = static_cast<E>(v); });
  p.Kind = pkEnumeration;
  p.TypeName = TypeName;
  p.EnumCount = Count;
  return p;
}

// In the class: declares its property table.
#define ZOL_PROPERTIES                                                                             \
  static const TPropertyTable& StaticPropertyTable();                                              \
  const TPropertyTable& PropertyTable() const override {                                           \
    return StaticPropertyTable();                                                                  \
  }

// In the source: defines the table of Class, chained to Parent's.
#define ZOL_PROPERTY_TABLE(Class, Parent, ...)                                                     \
  const TPropertyTable& Class::StaticPropertyTable() {                                             \
    static const TPropertyTable table(&Parent::StaticPropertyTable(), {__VA_ARGS__});              \
    return table;                                                                                  \
  }

// The properties of a class's declared inputs (rows naming one, in row
// order), followed by Extra: the class's properties that reach no field.
std::vector<TPropInfo> DeclaredProps(const TInputDecls& Decls, std::vector<TPropInfo> Extra);

// In the source: the table of a class with declared inputs, chained to
// Parent's; the arguments are its properties without a field.
#define ZOL_DECLARED_PROPERTY_TABLE(Class, Parent, ...)                                            \
  const TPropertyTable& Class::StaticPropertyTable() {                                             \
    static const TPropertyTable table(&Parent::StaticPropertyTable(),                              \
                                      DeclaredProps(Class::DeclaredInputs(), {__VA_ARGS__}));      \
    return table;                                                                                  \
  }

// One line of a component's states-and-errors table.
struct TStateErrorLine {
  const char* Name; // "State 1", "Error 2"
  int32_t Index;
  std::string Description;
  // False: the row is left out (a state or error this point does not have).
  bool Shown = true;
};

// ---- component form ---------------------------------------------------------------

class TZOLcompform : public TZOLFieldForm, public ICalcProtocol {
public:
  ZOL_CLASS(TZOLcompform)
  ZOL_DECLARED_INPUTS
  explicit TZOLcompform(TComponent* AOwner);
  ~TZOLcompform() override;

  // ---- form controls
  TPanel* Panel1 = nullptr;
  TPanel* Panel3 = nullptr;
  TPageControl* PageControl1 = nullptr;
  TTabSheet* General = nullptr;
  TTabSheet* Design = nullptr;
  TTabSheet* OutpTSheet = nullptr;
  TRadioGrpFld* ModelOpt = nullptr;
  TStringFld* CompName = nullptr;
  TGroupBox* Onamesgbox = nullptr;
  TCheckFld* Ocompnrs = nullptr;
  TLabel* IDlabel = nullptr;
  TStringFld* ID = nullptr;
  TTabSheet* RemarksTSheet = nullptr;
  TMemoFld* Remarks = nullptr;
  TTabSheet* DeteriorationTSheet = nullptr;
  TCheckFld* Deteriorated = nullptr;
  TNumFld* Nr = nullptr;
  TRadioGrpFld* DownStrCalcPriorityRGrpFld = nullptr;

  // ---- public fields
  TCalcMode ComponentCalcMode = cmNone;
  bool Calculated = false;
  // TParameter objects by name, owned.
  TStringList* CompPerfParameters = nullptr;
  TStringList* Conditions = nullptr;
  std::string ErrorWarningText;
  int32_t ErrorWarningHelpContext = 0;
  int32_t OutputDataArrayFirst = 0;
  int32_t OutputDataArrayLast = 0;
  const std::string& AdditionalOutputWarning(int32_t& HelpCtx) const override {
    HelpCtx = ErrorWarningHelpContext;
    return ErrorWarningText;
  }

  // ---- field form slots
  // "Nr. " + the calculation number + " Component: " + the name.
  std::string IDstr() override;

  // ---- the protocol, in slot order
  virtual void InitializeControlStates();
  virtual void SetDescrLabelCaption();
  virtual bool PropActive(const std::string& PropName);
  virtual void SetDeterioration(TCalcMode CalcMode);
  virtual void SaveDeterioration();
  virtual void SetAltDescrLabelCaption();
  virtual void AfterLoad();
  virtual void AfterModelLoad();
  virtual void ResetComp();
  virtual std::string CompParID();
  virtual void CalculationReset();
  virtual bool CalcInit();
  virtual bool DefineStatesAndErrors(TCalcMode Mode);
  virtual bool DefineStatesAndErrorsDP(TCalcMode Mode);
  virtual bool SetStateFromData();
  virtual void BeforeRunSimulation();
  virtual bool CalcStart(TCalcMode CalcMode);
  virtual bool CalcNewStateStart(TCalcMode CalcMode);
  virtual bool CalcNewStateBegin(TCalcMode CalcMode);
  virtual bool CalcNewStateEnd(TCalcMode CalcMode);
  virtual bool CalcFinish(TCalcMode CalcMode);
  virtual bool CalcFinally(TCalcMode CalcMode);
  virtual bool CalcSimulationFinish();
  virtual bool Calc(TCalcMode Mode);
  virtual bool CalcEnd(TCalcMode Mode);
  virtual bool CalcListBegin(TCalcMode Mode);
  virtual bool CalcListEnd(TCalcMode Mode);
  virtual bool CalcModelGlobalParameterSums(TCalcMode Mode);
  virtual bool CalcAdditionalOutput(TCalcMode Mode, bool Converged);
  // The form's own fields and controls.
  uint64_t InputChanges() const override { return OwnedChanges(); }
  virtual bool CalcAdditionalOutputEnd(TCalcMode Mode, bool Converged);
  virtual bool CalcAdditionalParsEnd(TCalcMode Mode, bool Converged);
  virtual void OutputDataTo(TOutputTarget OutPutTarget);
  virtual bool OutputDataToArraysEnd();
  virtual void GeneralDataToLines(TStrings* Lines);
  virtual void DesignDataToLines(TStrings* Lines);
  virtual void DeteriorationDataToLines(TStrings* Lines);
  virtual void TransientDataToLines(TStrings* Lines);
  virtual void FormDataToLines(TStrings* Lines);
  virtual bool CheckComponent(TCalcMode Mode);
  virtual void StateErrorInfoToLines(TStrings* Lines);
  virtual void StateErrorDPInfoToLines(TStrings* Lines);
  virtual void AddMeasurementsAndConditions();
  virtual void WriteOPointText(TCalcMode CalcMode);
  virtual void UpdateZOLcomponentState();
  virtual void GetProperties_into_ComboBox(TCustomComboBox* AComboBox,
                                           const std::string& PropKeyStr);
  virtual bool ValidateInputData();
  virtual bool CheckAllowCompInCfg(bool DoMessage);
  virtual bool HasLink(TLinktype ALinkType);
  virtual bool CheckLinkForOutput(TLinktype ALinkType, TGasioLinkPar aglp);
  virtual bool StepTime(double dt);
  virtual bool InitTransient();

  // ---- non-virtual operations
  // The block that owns the form, or nullptr.
  TZOLcomp* Block() const;
  // The block's ShortIDstr.
  std::string ShortIDstr() const;
  // True when the texts that name the component (IDstr, the block's
  // CompIDstr) may differ from what they were at the last call that answered
  // true: they are made of the form's own number and name fields, whose
  // changes the form counts, and of its block.
  bool IDTextsChanged();
  void AddMeasurement(const std::string& AName, double& AValue, TParType APartype,
                      TUnitSystem AUnitSystem);
  bool OutPutSelected();
  TZOLcompform* OtherModelCompform(TLinktype OtherMLink) const;
  TNumFld* FindNumFldByCaption(const std::string& ACaption) const;
  void SetNumFldErrorIDstrings();

  // ---- properties by name
  static const TPropertyTable& StaticPropertyTable();
  virtual const TPropertyTable& PropertyTable() const { return StaticPropertyTable(); }
  // "name-without-key : type" for every property starting with PropKeyStr
  // (and not with it twice) that PropActive lets through.
  void GetPropertyList(TStrings* AList, const std::string& PropKeyStr);
  // The property of that (trimmed) name, case ignored, or nullptr.
  const TPropInfo* GetProperty(const std::string& PropName) const;
  // "SFeta : Double" gives "_SFeta", "Wdes : Double" gives "__Wdes".
  static std::string GetPropNameFromStr(const std::string& APropNameStr);
  // The value of the property named by GetPropNameFromStr(PropName); 0 when none.
  double GetPropertyValue(const std::string& PropName);
  // Sets it; False (nothing changed) when there is no such writable property.
  bool SetPropertyValue(const std::string& PropName, double Value);

  // ---- form events
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  virtual void ModelOptClick(TObject* Sender);
  void OKbtnClick(TObject* Sender) override;
  virtual void FormCloseQuery(TObject* Sender, bool& CanClose);
  virtual void PageControl1Changing(TObject* Sender, bool& AllowChange);
  // Tabs on the menu-bar colour, the active one's text highlighted.
  virtual void PageControl1DrawTab(TObject* Control, int TabIndex, const TRect& Rect, bool Active);
  virtual void FormDestroy(TObject* Sender);
  virtual void IDChange(TObject* Sender);
  virtual void NrChange(TObject* Sender);

protected:
  // Makes the widgets of a table of declared inputs (see vcl/FormBuilder.h).
  void BuildInputs(const TInputDecls& Decls);
  // The report lines of a class's declared inputs of Section, in row order
  // (each class passes its own table, so that a base's lines are not
  // repeated by its derived classes).
  void DeclaredInputsToLines(TStrings* Lines, const TInputDecls& Decls, TReportSection Section);
  // The framed table of the component's states and errors: Lead (a blank
  // line or one blank), the ID, a rule, the heading, one line per row, a rule.
  void StateErrorTableToLines(TStrings* Lines, std::initializer_list<TStateErrorLine> Rows,
                              const char* Lead = "");
  // The tables of declared inputs built for this form, base classes first.
  std::vector<const TInputDecls*> FDeclaredInputs;

  // Every numeric field the form owns (directly).
  const std::vector<TNumFld*>& NumFlds() const;

private:
  // Block() for the owner it was last asked for: the pass asks for it in
  // every component many times.
  mutable const TComponent* FBlockOwner = nullptr;
  mutable const std::type_info* FBlockOwnerType = nullptr;
  mutable TZOLcomp* FBlockKept = nullptr;
  struct TIDTextsKey {
    bool Valid = false;
    uint64_t Changes = 0;
    const TZOLcomp* Block = nullptr;
    bool operator==(const TIDTextsKey&) const = default;
  } FIDTextsKey;
};

// A line of 80 c.
std::string RuleLine(char c);
