// Builds a model's diagram in code, as a person would with the mouse, but by
// name: a block of a form class is added under a component name, an exit
// station of one block is connected to an entry station of another, and
// inputs are set by field ID or published property name.
//
// The diagram links blocks by where their link points lie (two points that
// touch link), and nothing of a link is stored but the blocks' positions and
// station numbers. So the builder places blocks, never links them by other
// means: a connected block (with everything already connected to it) is
// moved so that its link point touches its partner's, on the side the point
// faces, and the model's own re-linking finds the same link again, also after
// the project is saved and read back. Where such a move would let the block
// overlap or touch another (a loop, a second path into a block already
// placed), the entry point itself is moved onto the exit point instead: the
// pass links it, though the layout would not survive a save.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "source/framework/ZOLcomp.h"

class TModelform;
class TZOLcompform;

class TModelBuilder {
public:
  explicit TModelBuilder(TModelform* AModel);
  TModelform* Model() const { return FModel; }

  // A copy of the palette's template of that form class on the diagram,
  // named Name (block and component), as a person places it; nil when the
  // palette has no such class.
  TZOLcompform* Add(const std::string& FormClass, const std::string& Name);

  // One link point of a block that the palette does not hold.
  struct TLinkSpec {
    TLinktype Type = ltNone;
    double Station = -1; // none
    TCalcOrderPriority Priority = copNone;
  };
  // A block of the builder's making for a form that the palette does not
  // hold (test components): the link points are laid out as the palette's
  // (entries left, exits right, control input on top, control output at the
  // bottom), MakeForm creates the form owned by the block.
  TZOLcomp* AddBlock(const std::string& Name, const std::string& FormClass,
                     const std::vector<TLinkSpec>& Links, TCompType Type,
                     const std::function<TZOLcompform*(TZOLcomp* Block)>& MakeForm);

  // Connects exit (or control output) Out of From to entry (or control input)
  // In of To: places the blocks so that the two points touch, and links them.
  // The entry takes the exit's station number. False when either block lacks
  // the point.
  bool Connect(TZOLcomp* From, TLinktype Out, TZOLcomp* To, TLinktype In);
  bool Connect(TZOLcompform* From, TLinktype Out, TZOLcompform* To, TLinktype In);
  // Puts a block (with what is connected to it) below the diagram, left
  // aligned with Anchor.
  void PlaceBelow(TZOLcompform* Form, TZOLcompform* Anchor);

  // Sets an input by its field ID ("PRdes", "Map1ControlFrame.MapFileNameFld")
  // or, when the form has no such field, by its published property name
  // ("__Wdes", "_SFeta"): a number field takes the value, a check box is
  // checked when it is not 0, a radio group or combo box takes it as item
  // index. A field fires the events a person's change of it fires (a
  // number or text field its change event, a check box, radio button or
  // radio group its click, a combo box its pick), so that what the form
  // does on such a change is done; a value the field holds already changes
  // nothing and fires nothing. False when neither exists.
  static bool Set(TZOLcompform* Form, const std::string& Name, double Value);
  // Sets a text field ("ShaftID", "CompName") by field ID, with its change
  // event; False when there is none.
  static bool SetText(TZOLcompform* Form, const std::string& Name, const std::string& Text);

  // Links the whole diagram as the model does after every change and orders
  // the calculation list; False when that fails or when the links found are
  // not exactly the connections made.
  bool Link();

private:
  struct TConnection {
    TZOLLink* Out;
    TZOLLink* In;
  };
  TModelform* FModel;
  std::vector<TZOLcomp*> FBlocks; // in the order added
  std::vector<TConnection> FConnections;

  TZOLcomp* Place(TZOLcomp* Block, const std::string& Name);
  std::vector<TZOLcomp*> GroupOf(TZOLcomp* Block) const;
  int32_t AddedIndex(TZOLcomp* Block) const;
  bool FitsAt(const std::vector<TZOLcomp*>& Moved, int32_t dX, int32_t dY, TZOLLink* Out,
              TZOLLink* In) const;
};
