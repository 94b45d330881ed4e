// A data source joins a dataset to the controls that show it: each control
// holds a data link, and the source tells every link when its data changed
// (a new dataset, records written, the dataset reopened). Whoever changes the
// dataset's records calls DataChanged.
#pragma once

#include <functional>
#include <vector>

#include "platform/Classes.h"
#include "platform/Database.h"

class TDataLink;

class TDataSource : public TComponent {
public:
  ZOL_CLASS(TDataSource)
  explicit TDataSource(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  ~TDataSource() override;

  TDataSet* DataSet() const { return FDataSet; }
  // A new dataset is a data change for every link.
  void SetDataSet(TDataSet* v);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  // The dataset's state, dsInactive without a dataset or when disabled.
  TDataSetState State() const;
  // Open and showing its records (not inserting one).
  bool Browsing() const { return State() == dsBrowse; }

  // Tells every link that the data changed.
  void DataChanged();

private:
  friend class TDataLink;
  TDataSet* FDataSet = nullptr;
  bool FEnabled = true;
  std::vector<TDataLink*> FLinks;
};

// A control's link to a data source; the source clears the link when it is
// destroyed.
class TDataLink {
public:
  TDataLink() = default;
  ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* v);
  TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
  bool Active() const { return FDataSource && FDataSource->State() != dsInactive; }

  std::function<void()> OnDataChange;

private:
  friend class TDataSource;
  TDataSource* FDataSource = nullptr;
};
