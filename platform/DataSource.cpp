/*
 * Keeps sources and links registered with each other, so whichever is destroyed first clears the
 * other's pointer to it.
 */
#include "platform/DataSource.h"

#include <algorithm>

TDataSource::~TDataSource() {
  for (TDataLink* l : FLinks)
    l->FDataSource = nullptr;
}

void TDataSource::SetDataSet(TDataSet* v) {
  if (v == FDataSet) return;
  FDataSet = v;
  DataChanged();
}

void TDataSource::SetEnabled(bool v) {
  if (v == FEnabled) return;
  FEnabled = v;
  DataChanged();
}

TDataSetState TDataSource::State() const {
  return FDataSet && FEnabled ? FDataSet->State() : dsInactive;
}

void TDataSource::DataChanged() {
  // A link's handler may repaint or relink; work on a copy.
  std::vector<TDataLink*> links = FLinks;
  // The search compares addresses only, so a link that an earlier handler destroyed or moved away
  // is skipped without being read.
  for (TDataLink* l : links)
    if (std::find(FLinks.begin(), FLinks.end(), l) != FLinks.end() && l->OnDataChange)
      l->OnDataChange();
}

ZOL_REGISTER_CLASS(TDataSource, TComponent)

TDataLink::~TDataLink() {
  SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* v) {
  if (v == FDataSource) return;
  // Leaving the old list first keeps a link in one source's list at most.
  if (FDataSource) std::erase(FDataSource->FLinks, this);
  FDataSource = v;
  if (FDataSource) FDataSource->FLinks.push_back(this);
}
