// The model component form base: what every component placed in a model
// shares as a member of that model.
//
// It adds to the component form the owning model window, the component's unit
// system ("As Model", "SI", "Imperial"), its colour in outputs, the automatic
// reset of off-design inputs to design, the enabling of inputs by the node
// shown (configuration or case) and the case type, the propagation of changed
// inputs to child configurations and cases, the reference values through
// which a run with a run-time case control restores the inputs it changed,
// the routing of messages through the model (logged in batch mode), the hook
// that lets expressions in numeric fields use the model's global constants,
// the lookup of input fields of other components, and the map hooks.
//
// Conventions: an input whose font colour is navy is a design-point input,
// any other numeric input an off-design input; a numeric field with Tag2 = 1
// keeps no reference value; Tag 1414 takes no expressions; TagXML 101, or a
// read-only field, is not propagated to child nodes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Menus.h"
#include "source/framework/ZOLcompform.h"
#include "vcl/QZParser.h"

class TCalcContext;
class TMap;

// A colour chooser: a combo box holding one colour.
class TZOLColorBox : public TCustomComboBox {
public:
  ZOL_CLASS(TZOLColorBox)
  explicit TZOLColorBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
  TColor ColorValue() const { return FColorValue; }
  // Sets the colour; OnColorChanged follows a change.
  void SetColorValue(TColor v);
  // Whether the chooser's buttons are shown.
  bool ShowButtons = true;
  TNotifyEvent OnColorChanged;

private:
  TColor FColorValue = clWhite;
};

// What the model component base asks of a map control frame on its form;
// the maps' frame implements it.
class IMapControlFrameLink {
public:
  virtual ~IMapControlFrameLink() = default;
  // The frame's map (which takes another map's data through Assign), or nullptr.
  virtual TPersistent* FrameMap() = 0;
  // The map's path name from the frame's file name and the project folder.
  virtual std::string SetMapPathName() = 0;
};

class TZOLmodelcompform : public TZOLcompform {
public:
  ZOL_CLASS(TZOLmodelcompform)
  explicit TZOLmodelcompform(TComponent* AOwner);

  // ---- form controls
  TLabel* UnitSelectLabel = nullptr;
  TComboBoxFld* CompUnitsCBoxFld = nullptr;
  TZOLColorBox* ZOLcomponentColor = nullptr;
  TPopupMenu* ColorPopupMenu = nullptr;
  TMenuItem* ResetToDefaultColor = nullptr;
  TCheckFld* NoAutoDesResetCheckFld = nullptr;
  TTabSheet* BackwCompatibleControlsTabSheet = nullptr;
  TLabel* DeprecatedCompLabel = nullptr;

  // ---- fields
  bool DesignPointInputChanged = false;
  // The model window of the block that owns the form; set by AfterLoad.
  TCalcContext* OwningModelForm = nullptr;
  // False while the model takes this pass's output values to outputs whose
  // names it knows (the later passes of one solve): posting to T may then
  // pass empty names instead of building them.
  bool OutputNamesNeeded(TOutputTarget T) const;
  // Name + Suffix + Tail, made in a buffer of the form's that keeps its
  // capacity (valid until the next call); empty while the names are not
  // needed.
  const std::string& OutputName(TOutputTarget T, std::string_view Name, std::string_view Suffix,
                                std::string_view Tail = {});
  // CompParID(), or empty while the names are not needed.
  std::string OutputParID(TOutputTarget T);

  // ---- virtual operations added, in slot order
  virtual void NumFldXmlWriteValueChanged(TObject* Sender, TXmlNode Node);
  virtual TColor DefaultCompColor();
  virtual bool AlwaysInitMaps();
  virtual void BeforeCheckDeleteInheritedNodesInChildCfgs(TObject* Sender, TXmlNode ACfgNode,
                                                          bool& AllowDelete,
                                                          const std::string& ANodeCfgIDPath);
  virtual void AfterDeleteInheritedNodes(TObject* Sender);
  virtual void InitializeMapControls();
  virtual bool InitMaps();
  virtual void OtherCompAfterLoad();
  virtual void PostTableOutput();
  virtual TUnitSystem CompUnitSystem();
  virtual void SetUnits();
  virtual int CompMessageDlg(const std::string& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                             int32_t HelpCtx);
  virtual bool ControlActive(TControl* AControl);
  virtual bool ControlActiveForCfgAndCase(TControl* AControl, bool IncludeTag0);
  virtual void EnableDisableControlsbyCaseTypeandCfg();
  virtual int32_t GetInputNumFldList(TStringList* AStringList, bool EditLabelsInsteadOfNames);
  virtual void CompCaseTypeCheck();
  virtual void CompCaseTypeChanged(bool AlwaysEnforceXMLchanged, bool& AbortCaseChange);
  virtual bool BeforeWriteToXmlCheck();
  // One entry per map control frame: the frame's name with its map as
  // object. The caller frees the list.
  virtual TStringList* GetMapList();
  // The lowest value that a host may give Field through an input row, where
  // it lies above the field's own minimum: a field that the model itself
  // sets below what a host may ask for (a linear model's deviations pass
  // through some) keeps its wider range, and a host's value is checked
  // against this one. -infinity where the field's own range is the host's.
  virtual double HostInputMin(const TNumFld* Field);

  // ---- overrides
  void Assign(TPersistent* Source) override;
  void CustomReadFromXML(TXmlNode Node) override;
  void CustomWriteToXML(TXmlNode Node) override;
  void InitializeControlStates() override;
  void AfterLoad() override;
  void AfterModelLoad() override;
  std::string CompParID() override;
  bool CalcInit() override;
  bool CalcStart(TCalcMode CalcMode) override;
  bool CalcFinally(TCalcMode CalcMode) override;
  bool Calc(TCalcMode Mode) override;
  void GeneralDataToLines(TStrings* Lines) override;

  // ---- non-virtual operations
  bool AutoResetToDesign();
  void SetComboBoxList_with_CnameList_and_class(TCustomComboBox* AComboBox,
                                                const std::string& AClass, bool AlsoChildClasses,
                                                bool IfSingleItemMakeDefault, bool AddToList,
                                                bool OmitSelf);
  // The numeric field NumInpName of the component CompName ("Ambient
  // Conditions" for the flight conditions); nullptr after a message.
  TNumFld* GetNumFldFromModelForm(const std::string& CompName, const std::string& NumInpName,
                                  TFieldForm*& AnInputForm);
  std::string GetNumFldIDstring(const std::string& CompName, const std::string& NumInpName);
  // The design field's value in cmDesign and cmDesSeries, else the off-design one's.
  TFieldVariant GetInputFldValue(TCalcMode Mode, INumFld* DPfld, INumFld* ODfld);
  // "/Components/TZOLcomp:" + name + "/CompForm/INumFld:" + field name.
  std::string GetNumFldCfgXmlPath(TComponent* ANumFld);
  TXmlNode GetNumFldXmlNode(TComponent* ANumFld);
  void CheckDeleteDependentNumFld(TControl* ACheckNumFld, TControl* ADependOnNumFld,
                                  TXmlNode ACfgNode, bool& AllowDelete);
  void CopyDesignValuesToRefValues();
  void CopyValuesToRefValues();
  void CopyDesignRefValuesToValues();
  void CopyRefValuesToValues();
  // The extended trapezoid rule over [t_start, t_stop] with 64 intervals.
  static void TrapIntegral(double t_start, double t_stop, int32_t DivisionRepeatCount,
                           const std::function<double(double)>& UserFunc, double& IntegralResult);
  // The expression variable hook of numeric fields: the model's global
  // constants.
  void GlobalConstantCheckVariable(TObject* Sender, const std::string& Sname, bool& CheckOK,
                                   bool& VarIsNull);
  void EnableControlsByCfgAndCase(TWinControl* AControl, bool Enable);
  void SetNoSaveWrite(TWinControl* AControl);

  // ---- form events
  void FormCreate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  void OKbtnClick(TObject* Sender) override;
  virtual void CancelbtnClick(TObject* Sender);
  virtual void CompUnitsCBoxFldChange(TObject* Sender);
  virtual void ResetToDefaultColorClick(TObject* Sender);
  virtual void ZOLcomponentColorPropertiesEditValueChanged(TObject* Sender);

protected:
  bool IgnoreDeprecatedCompMessage = false;
  // The component that replaces a deprecated one; empty for current ones.
  std::string DeprecatedCompString;
  TColor OutputColorOnShow = clWhite;
  // Enables each declared input tied to the model option for the option
  // chosen (and where the configuration and case let it be an input).
  void EnableDeclaredInputs();
  // Reads a map that the form's node holds (TMap::ReadMapFromXml); one the
  // node holds but that cannot be read fails this read of the form, named
  // with the map, while the rest of the form is read on.
  void ReadLocalMapFromXml(TMap* AMap, TXmlNode Node, const std::string& MapXmlName);

private:
  std::string FOutputNameBuf;
  // Whether the reference-value steps of a run apply.
  bool RefValuesActive() const;
  int FUnitsItemOnShow = 0;
  // What the reference-value steps last saw of each numeric field, in the
  // order of NumFlds(): a field whose text, value and reference value are
  // as they were then needs neither its value read nor its reference
  // written again. Runs copy values and reference values at every point
  // while only the few fields a run drives ever change.
  struct TRefSeen {
    TNumFld* Fld = nullptr;
    bool Known = false; // the rest holds what was seen
    bool Clean = false; // the value read was the stored value
    uint16_t RawHi = 0, RefHi = 0;
    uint64_t Stamp = 0, RawLo = 0, RefLo = 0;
    Extended Value = 0;
  };
  std::vector<TNumFld*> FRefFields; // NumFlds() as the entries were made for
  std::vector<TRefSeen> FRefSeen;   // its fields that are not design inputs
  // The entries for the current NumFlds(), made anew when the fields changed.
  std::vector<TRefSeen>& RefSeen();
  // The field's value when it can be told from what was seen, without
  // reading the field; false when it must be read.
  static bool SeenValue(const TRefSeen& E, Extended& Value);
  static void See(TRefSeen& E, Extended Value);
  // The last walk of the entries found every field holding its reference as
  // seen; with the form's count of owned changes and the focus moves then.
  // While neither count moved, a walk would find the same: no field's text,
  // value, reference value or mark changed, none was added, and none took
  // the focus.
  struct TRefHeld {
    bool All = false;
    zol::TOwnedControlsStamp Seen;
  } FRefHeld;
  bool RefFieldsStillHeld() const;
  void NoteRefWalk(bool AllHeld);
};
