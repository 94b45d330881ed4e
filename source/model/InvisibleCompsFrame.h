// The pane of the model window that shows what the diagram does not. Built
// so far: the components deleted in the node (inherited controls the node
// no longer uses, kept hidden), listed and restored by a double click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TModelform;

class TInvisibleCompsFrame {
public:
  explicit TInvisibleCompsFrame(TModelform* AModel) : FModel(AModel) {}

  // One line of the "Deleted Components" list: the component name and the
  // form's class name.
  struct TDeletedItem {
    std::string Caption;
    std::string Type;
  };
  std::vector<TDeletedItem> DeletedItems;

  // Refreshes the lists from the diagram.
  void ShowItems();
  void FillDeletedComponentsList();
  // A double click on the list: ItemIndex is the item hit, -1 beside the
  // items (which only refreshes). The first deleted block of that name comes
  // back at (0, 0) unless its one-of-a-kind rule refuses; the model is
  // marked changed and re-linked.
  void ListView1DblClick(int32_t ItemIndex);

private:
  TModelform* FModel;
};
