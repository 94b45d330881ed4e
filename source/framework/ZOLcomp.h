// Diagram blocks and their link points.
//
// A model is drawn as a diagram of blocks (TZOLcomp: a 70 x 70 panel with an
// icon, a number label and link points) joined where their link points touch.
// A link point (TZOLLink: a 10 x 10 square on the block's border) has a link
// type, a station number and a calculation-order priority. Line-link blocks
// carry links around the diagram; before every calculation the model links
// all blocks and resolves each block's model neighbours (Cin1, Cin2, Cout1,
// Cout2, Cctrl) through the line links.
//
// Two link points link when both are visible and unlinked, their types fit
// (an inlet to an outlet or a line point, a control input to a control output
// or a line point) and, in diagram coordinates, they lie less than 11 pixels
// apart in one direction and less than 9 in the other. A station number at or
// below -0.1 means "no station".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "source/framework/DiagramLinkState.h"
#include "source/framework/ZOLglobals.h"

class TZOLcomp;
class TZOLcompform;
struct TVisitedLineLinks;

// A station number at or below this means the link point has none.
constexpr double NoStationLimit = -0.1;
// LinkStationNr of a link type the block does not have.
constexpr double NoLinkStation = -11;

// The side of the block's border a link point lies on, and the direction of
// the arrow drawn in it.
enum TBorderSide { bsTopSide, bsLeftSide, bsBottomSide, bsRightSide };
enum TLinkOrientation { loRight, loDown, loLeft, loUp };

class TZOLLink : public TShape {
public:
  ZOL_CLASS(TZOLLink)
  explicit TZOLLink(TComponent* AOwner);
  ~TZOLLink() override;

  // ---- published properties
  TLinktype Ltype() const { return FLtype; }
  void SetLtype(TLinktype v);
  double Station() const { return FStation; }
  void SetStation(double v);
  const std::string& StationString() const { return FStationString; }
  void SetStationString(const std::string& v);
  TCalcOrderPriority CalcOrderPriority() const { return FCalcOrderPriority; }
  void SetCalcOrderPriority(TCalcOrderPriority v) { FCalcOrderPriority = v; }

  // ---- public fields
  bool Linked = false;
  TZOLcomp* OtherComp = nullptr;
  TZOLLink* Otherlink = nullptr;
  // The link point of the model block at the far end, after line links.
  TZOLLink* OtherCompLink = nullptr;
  // The label on the diagram that shows the station number.
  TPanel* StationLab = nullptr;

  // The block this point belongs to (its parent), or nullptr.
  TZOLcomp* Comp() const;
  bool HasStation() const { return FStation > NoStationLimit; }
  bool IsGasLink() const;
  bool IsCtrlLink() const { return FLtype == ltCtrlin || FLtype == ltCtrlout; }

  bool CanLink(const TZOLLink* AnotherLink) const;
  // Links both points and settles their station numbers; Changed is True
  // when the user entered a station number.
  void SetLinked(TZOLLink* AnotherLink, bool& Changed);
  // Unlinks this point and its partner.
  void Unlink();
  // Drops a link whose far model point does not fit; the result is Linked.
  bool CheckLink();
  // The model block at the far end, following line-link blocks, with its
  // link point in OtherMLink (also kept in OtherCompLink); nullptr when none
  // or after a circular line-link chain (reported once).
  TZOLcomp* OtherModelComp(TZOLLink*& OtherMLink);
  // Asks the station number in the numeric input dialog and copies it to the
  // far model link point.
  bool GetStationNr();
  // "Link: " + the link type name.
  std::string LinkIDstr() const;
  void SetStationLabCaption(const std::string& AStationString);
  void CreateStationLab();
  void DeleteStationLab();
  TBorderSide BorderSide() const;
  TLinkOrientation Orientation() const;
  // The point's position in the coordinates of the block's parent.
  TPoint64 DiagramPos() const;
  // Brush and pen by the link state.
  void UpdateColors();
  // Caption, place and visibility of the station label (shown for a gas
  // link with a station number).
  void UpdateStationLab();

  void CopyProperties(const TControl* Source) override;

protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // Settles the station numbers of this gas point just linked to Partner.
  void SettleStation(TZOLLink* Partner, bool& Changed);
  TZOLcomp* OtherModelCompFrom(TZOLLink*& OtherMLink, TZOLLink* Start, TVisitedLineLinks& Visited);

  TLinktype FLtype = ltNone;
  double FStation = -1;
  std::string FStationString;
  TCalcOrderPriority FCalcOrderPriority = copNone;
  // The label's text of the station number as last written: every model
  // preparation sets the label again, mostly for the same number.
  struct {
    bool Valid = false;
    uint64_t StationBits = 0;
    char Separator = '.';
    std::string Text;
  } FNrText;
};

class TZOLcomp : public TPanel {
public:
  ZOL_CLASS(TZOLcomp)
  explicit TZOLcomp(TComponent* AOwner);
  // Frees the form first.
  ~TZOLcomp() override;

  // ---- published properties
  TCompType CompType() const { return FCompType; }
  void SetCompType(TCompType v) { FCompType = v; }
  const std::string& Formclassname() const { return FFormclassname; }
  void SetFormclassname(const std::string& v) { FFormclassname = v; }
  TCalcOrderPriority CalcOrderPriority() const { return FCalcOrderPriority; }
  void SetCalcOrderPriority(TCalcOrderPriority v) { FCalcOrderPriority = v; }
  bool AllowOnlyOneComp() const { return FAllowOnlyOneComp; }
  void SetAllowOnlyOneComp(bool v) { FAllowOnlyOneComp = v; }
  TCfgType ModelConfigType() const { return FModelConfigType; }
  void SetModelConfigType(TCfgType v) { FModelConfigType = v; }
  const std::string& ModelCompGroup() const { return FModelCompGroup; }
  void SetModelCompGroup(const std::string& v) { FModelCompGroup = v; }
  bool NoSaveLE() const { return FNoSaveLE; }
  void SetNoSaveLE(bool v) { FNoSaveLE = v; }
  bool DeprecatedComp() const { return FDeprecatedComp; }
  void SetDeprecatedComp(bool v) { FDeprecatedComp = v; }
  bool NoComponentLabelCreate() const { return FNoComponentLabelCreate; }
  void SetNoComponentLabelCreate(bool v) { FNoComponentLabelCreate = v; }
  int32_t RotAngle() const { return FRotAngle; }
  // Rotates until RotAngle equals Value (any value is first taken to the
  // nearest lower multiple of 90 in 0..270).
  void SetRotAngle(int32_t Value);

  // ---- public fields
  const TClassInfo* Formclass = nullptr;
  TZOLcomp* Cin1 = nullptr;
  TZOLcomp* Cin2 = nullptr;
  TZOLcomp* Cout1 = nullptr;
  TZOLcomp* Cout2 = nullptr;
  TZOLcomp* Cctrl = nullptr;
  TZOLcomp* Cctrl2 = nullptr;
  TLinktype In1othersidelinktype = ltNone;
  TLinktype In2othersidelinktype = ltNone;
  TLinktype Out1othersidelinktype = ltNone;
  TLinktype Out2othersidelinktype = ltNone;
  TZOLcompform* Compform = nullptr;
  bool Deleted = false;
  bool Rotating = false;
  bool Modelcopy = false;
  TLabel* CompLab = nullptr;
  bool ConfirmUnLinked = true;
  std::string SavedXmlIDstr;
  int32_t Hold = 0;
  int32_t Wold = 0;

  // ---- operations
  void CreateCompLab();
  void DeleteCompLab();
  // Creates the component form from Formclassname; False (after an error
  // message) for a line-link block or an unknown class.
  bool CompformCreate();
  // Shows the form modally with the named control focused; its modal result.
  int EditForm(const std::string& FocusCompName);
  // The link point of that type (the last when there are several), or nullptr.
  TZOLLink* GetLink(TLinktype ALtype) const;
  // Every link point, in child order.
  std::vector<TZOLLink*> Links() const;
  // Links without the copy, for the re-link (every pair of blocks) and the
  // pass; valid until the children change.
  const std::vector<TZOLLink*>& KeptLinks() const;
  TZOLcomp* GetLinkedZOLcomp(TLinktype ALinkType) const;
  void Unlink();
  bool AllLinked() const;
  bool CheckLinks();
  void TryLinkwithComp(TZOLcomp* C2, bool& Modified);
  bool SetModelLinks(bool WarnIfNotLinked);
  void CountLinks();
  int32_t Nrinlinks() const { return FNrinlinks; }
  int32_t Nroutlinks() const { return FNroutlinks; }
  int32_t Nrctrllinks() const { return FNrctrllinks; }
  void CreateStationLabs();
  void DeleteStationLabs();
  double LinkStationNr(TLinktype Ltyp) const;
  std::string LinkStationStr(TLinktype Ltyp) const;
  std::string CompIDstr() const;
  std::string ShortIDstr() const;
  std::string MessageIDstr() const;
  std::string AllStationNrsStr() const;
  int32_t CalcNr() const;
  // Turns the block 90 degrees clockwise.
  void Rotate();
  static void AssignLabel(TLabel* Targetlabel, TLabel* SourceLabel);

  void CopyProperties(const TControl* Source) override;

protected:
  void Paint() override;

private:
  void ClearNeighbours();
  TCompType FCompType = ctModelComp;
  std::string FFormclassname;
  TCalcOrderPriority FCalcOrderPriority = copNone;
  bool FAllowOnlyOneComp = false;
  TCfgType FModelConfigType = ctCfgNone;
  std::string FModelCompGroup = "none";
  bool FNoSaveLE = false;
  bool FDeprecatedComp = false;
  bool FNoComponentLabelCreate = false;
  int32_t FRotAngle = 0;
  int32_t FNrinlinks = 0;
  int32_t FNroutlinks = 0;
  int32_t FNrctrllinks = 0;
  // The link points as the children last listed them.
  mutable std::vector<TZOLLink*> FLinks;
  mutable uint64_t FLinksStamp = 0;
  mutable bool FLinksKept = false;
};

// While one exists, a circular line-link chain is reported once only (a
// re-link of the whole diagram meets it many times).
class TCircularLinkReportScope {
public:
  TCircularLinkReportScope();
  ~TCircularLinkReportScope();
  TCircularLinkReportScope(const TCircularLinkReportScope&) = delete;
  TCircularLinkReportScope& operator=(const TCircularLinkReportScope&) = delete;
};
// A circular chain was met since the last TryLinkwithComp.
bool CircularLinkFound();
void ClearCircularLinkFlag();
// Counts the circular chains met and the station numbers asked for: a
// re-link during which it did not change asked nothing and said nothing.
uint64_t LinkQuestionCount();

// The number of a station as text: decimal point, no thousands separator.
std::string StationNrToStr(double Station);
