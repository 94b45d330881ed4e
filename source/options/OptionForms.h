// What the option dialogs of the shell share: the services they ask of the
// model window that owns them, and a small builder with which each dialog
// creates its designed controls (tab sheets, group boxes, fields, buttons,
// labels), stacking them top to bottom inside their parents.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "vcl/ControlHelpers.h"
#include "vcl/FldForm.h"
#include "vcl/FormBuilder.h"
#include "vcl/NumFlds.h"

// The model window's services that its option forms (iteration, series and
// transient, general options) call. The model window implements this and owns
// the forms; a form finds it as its owner. A form without such an owner (one
// standing on its own) sees a model without output options, case controls,
// series inputs or deterioration, and its model buttons do nothing.
class IModelOptionServices {
public:
  virtual ~IModelOptionServices() = default;
  // "Revert to parent case/configuration": reloads the option set that
  // OptionsForm holds from the parent node.
  virtual void RevertOptionsSetToParent(TFieldForm* OptionsForm) = 0;
  // "Copy to parent case/configuration": writes OptionsForm's option set
  // into the parent node.
  virtual void CopyOptionsSetToParent(TFieldForm* OptionsForm) = 0;
  // The convergence monitor rebuilds its grid from the iteration options.
  virtual void ResetConvergenceGrid() = 0;
  // Warns that existing output tables now hold other units; mrCancel means
  // that the user wants to go back to the window named GoBackString.
  virtual TModalResult ModelUnitsChangedAction(const std::string& GoBackString) = 0;
  // Redraws the station labels of the diagram.
  virtual void SetStationLabels() = 0;
  // The output option "Alternative station output".
  virtual bool AltStationOutput() = 0;
  // A case control of the model is active.
  virtual bool CaseControlActive() = 0;
  // The focused node is a case of type "St.St. Series", or "Transient".
  virtual bool IsStStSeriesCase() = 0;
  virtual bool IsTransientCase() = 0;
  // The series inputs of all components and of the flight conditions, and
  // the deterioration inputs of all components: with DoSet all are switched
  // to ToValue; without, 0 when none is on, 1 when all are, 2 when mixed.
  virtual int CheckOrSetTransInputState(bool DoSet, bool ToValue) = 0;
  virtual int CheckOrSetDeteriorationState(bool DoSet, bool ToValue) = 0;
  // Every deterioration value of every component back to zero.
  virtual void ClearDeteriorationValues() = 0;
};

// The model window that owns Form, or nullptr.
IModelOptionServices* OptionServicesOf(const TComponent* Form);

// Creates the controls of an option form, owned by the form, each placed
// below the previous one in the same parent.
class TOptionFormBuilder {
public:
  explicit TOptionFormBuilder(TCustomForm* Form) : FForm(Form) {}

  TPageControl* Pages(const char* Name);
  TTabSheet* Tab(TPageControl* Pages, const char* Name, const char* Caption);
  TGroupBox* Group(TWinControl* Parent, const char* Name, const char* Caption, int32_t Height);
  TPanel* Panel(TWinControl* Parent, const char* Name, int32_t Height);
  TLabel* Label(TWinControl* Parent, const char* Name, const char* Caption);
  TButton* Button(TWinControl* Parent, const char* Name, const char* Caption,
                  const char* Hint = "");
  TCheckBox* CheckBox(TWinControl* Parent, const char* Name, const char* Caption);
  TEdit* Edit(TWinControl* Parent, const char* Name);
  TCheckFld* CheckFld(TWinControl* Parent, const char* Name, const char* Caption, bool Checked);
  TStringFld* StringFld(TWinControl* Parent, const char* Name, const std::string& Text);
  TRadioGrpFld* RadioGrpFld(TWinControl* Parent, const char* Name, const char* Caption,
                            std::initializer_list<const char*> Items, int ItemIndex);
  TComboBoxFld* ComboBoxFld(TWinControl* Parent, const char* Name,
                            std::initializer_list<const char*> Items, int ItemIndex);
  // A numeric field with its caption label and range, showing Value.
  TNumFld* NumFld(TWinControl* Parent, const char* Name, const char* Caption, Extended Min,
                  Extended Max, Extended Value);
  // Makes a form's declared rows in order with the methods above, each
  // stacked in the panel, page or group box it names (empty: the form), and
  // stores each in its member: group boxes (Bounds.Height their height),
  // number fields (range and default; units and format are the form's to
  // set) and check boxes (a hint is shown), string fields, radio groups, labels and
  // buttons; a custom row's Make makes its own. A container the form lacks,
  // or a row of another kind, raises Exception.
  void Build(const TInputDecls& Decls);
  // The three free-text security marking boxes (classification with its
  // "<None>" item, caveat, codeword), each under its label.
  void SecurityMarkingFlds(TWinControl* Parent, TComboBoxFld*& Classif, TComboBoxFld*& Caveat,
                           TComboBoxFld*& Codeword);

private:
  template <typename T> T* Place(T* Control, TWinControl* Parent, const char* Name, int32_t Height);
  TCustomForm* FForm;
  std::map<TWinControl*, int32_t> FNextTop;
};
