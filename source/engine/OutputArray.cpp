#include "source/engine/OutputArray.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "platform/Dialogs.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "platform/TextCase.h"
#include "source/gas/GasProps.h"

namespace {

// The unit factor of a table row; a factor that cannot convert counts as 1
// (the output options refuse such rows, but the tables are shared).
double TableFactor(TParType ParType, TUnitSystem UnitSystem) {
  const double f = ParTypeFactors[ParType][UnitSystem];
  return (std::isfinite(f) && f > 0) ? f : 1.0;
}

// Index slots: at least twice the entries, a power of two.
size_t SlotCountFor(size_t Entries) {
  size_t n = 16;
  while (n < 2 * Entries)
    n *= 2;
  return n;
}

} // namespace

uint64_t TOutputParameterArray::HashName(std::string_view Name) {
  return zol::HashText(Name, true);
}

size_t TOutputParameterArray::FindSlot(std::string_view Name, uint64_t Hash) const {
  const size_t mask = FSlots.size() - 1;
  size_t s = Hash & mask;
  while (FSlots[s] >= 0 && !zol::SameTextAscii(FEntries[FSlots[s]].S_name, Name))
    s = (s + 1) & mask;
  return s;
}

void TOutputParameterArray::IndexInsert(int32_t i) {
  if (FSlots.size() < SlotCountFor(static_cast<size_t>(i) + 1)) {
    RebuildIndex(i, static_cast<size_t>(i) + 1);
  }
  const std::string& name = FEntries[i].S_name;
  // Only unnamed entries (IncOutputDataArrays) can share a name: the first
  // keeps the slot.
  const uint64_t h = HashName(name);
  NoteNameHash(i, h);
  const size_t s = FindSlot(name, h);
  if (FSlots[s] < 0) FSlots[s] = i;
  FIndexed = i + 1;
}

void TOutputParameterArray::RebuildIndex(int32_t Count, size_t MinEntries) {
  const size_t n = SlotCountFor(std::max(MinEntries, static_cast<size_t>(Count)));
  if (FSlots.size() != n)
    FSlots.assign(n, -1);
  else
    std::fill(FSlots.begin(), FSlots.end(), -1);
  for (int32_t i = 0; i < Count; ++i) {
    const std::string& name = FEntries[i].S_name;
    const uint64_t h = HashName(name);
    NoteNameHash(i, h);
    const size_t s = FindSlot(name, h);
    if (FSlots[s] < 0) FSlots[s] = i;
  }
  FIndexed = Count;
}

void TOutputParameterArray::MarkStale() {
  FStale = true;
  FReadWaits = false;
  ++FStaleMark;
  FFreshRuns.clear();
}

void TOutputParameterArray::DropStale() {
  FStale = false;
  FReadWaits = false;
  FFreshRuns.clear();
}

void TOutputParameterArray::RunBeforeStaleRead() const {
  // Its own reads find the array stale, as any other reader does.
  FReadWaits = false;
  if (BeforeStaleRead) BeforeStaleRead();
}

void TOutputParameterArray::RunStaleAccess() const {
  // A poster being refreshed on its own reads the array: the refresh fails,
  // and the deferred rebuild follows it.
  if (FOwnerRefresh) {
    FReadInRefresh = true;
    return;
  }
  FStale = false;
  if (FFreshRuns.empty() || !OnStaleAccess) {
    FFreshRuns.clear();
    if (OnStaleAccess) OnStaleAccess();
    return;
  }
  KeepRefreshedValues();
  OnStaleAccess();
  RestoreRefreshedValues();
}

void TOutputParameterArray::KeepRefreshedValues() const {
  // Had the rebuild run at the first access, these values would stand now,
  // and with them any written since.
  FKeptCount = 0;
  FKeptLayout = FLayoutMark;
  for (int32_t r : FFreshRuns) {
    const TPosterRun& run = FRuns[r];
    for (uint32_t k = run.First; k < run.End; ++k) {
      const TOutputParameter& e = FEntries[FPostings[k].Entry];
      if (FKeptCount == FKept.size()) FKept.emplace_back();
      TKeptValue& v = FKept[FKeptCount++];
      v.Entry = FPostings[k].Entry;
      v.Value = e.Value;
      v.Name.assign(e.S_name);
    }
  }
  FFreshRuns.clear();
}

void TOutputParameterArray::RestoreRefreshedValues() const {
  // A rebuild in full may have placed the entries elsewhere: found by name.
  const bool samePlaces = FKeptLayout == FLayoutMark;
  // (Run from an access of a const array, as the rebuild itself is.)
  auto& entries = const_cast<std::vector<TOutputParameter>&>(FEntries);
  for (size_t k = 0; k < FKeptCount; ++k) {
    const TKeptValue& v = FKept[k];
    const int32_t i = samePlaces ? v.Entry : IndexOf(v.Name);
    if (i >= 0 && i < FCount) entries[i].Value = v.Value;
  }
  FKeptCount = 0;
}

void TOutputParameterArray::FindPosterRuns() const {
  FRunsKnown = true;
  FRuns.clear();
  FFreshRuns.clear();
  FEntryRun.assign(static_cast<size_t>(FCount), -1);
  if (FPostings.empty() || FValuesOnly) return;
  const int32_t first = ComponentOutputDataArrayFirst, last = GlobalOutputDataArrayFirst;
  const bool sections = 0 <= first && first <= last && last <= FCount;
  for (size_t k = 0; k < FPostings.size(); ++k) {
    const TPosting& p = FPostings[k];
    if (FRuns.empty() || FRuns.back().Owner != p.Owner)
      FRuns.push_back({p.Owner, static_cast<uint32_t>(k), 0, p.Owner != nullptr, 0});
    const int32_t r = static_cast<int32_t>(FRuns.size()) - 1;
    TPosterRun& run = FRuns[r];
    run.End = static_cast<uint32_t>(k + 1);
    if ((p.Kind != pkByType && p.Kind != pkFormatted) || p.Entry < 0 || p.Entry >= FCount) {
      run.Alone = false;
      continue;
    }
    if (sections && (p.Entry < first || p.Entry >= last)) run.Alone = false;
    // An entry posted twice (the last poster's value stands) belongs to
    // neither poster alone.
    int32_t& poster = FEntryRun[p.Entry];
    if (poster < 0) {
      poster = r;
    } else {
      FRuns[poster].Alone = false;
      run.Alone = false;
    }
  }
  // A poster that posts in more than one run (another's postings between).
  FRunOrder.resize(FRuns.size());
  for (size_t r = 0; r < FRuns.size(); ++r)
    FRunOrder[r] = static_cast<int32_t>(r);
  std::sort(FRunOrder.begin(), FRunOrder.end(), [this](int32_t a, int32_t b) {
    return std::less<const TObject*>()(FRuns[a].Owner, FRuns[b].Owner);
  });
  for (size_t k = 1; k < FRunOrder.size(); ++k) {
    TPosterRun& a = FRuns[FRunOrder[k - 1]];
    TPosterRun& b = FRuns[FRunOrder[k]];
    if (a.Owner == b.Owner) a.Alone = b.Alone = false;
  }
  for (int32_t& poster : FEntryRun)
    if (poster >= 0 && !FRuns[poster].Alone) poster = -1;
}

bool TOutputParameterArray::PosterFresh(int32_t i) const {
  // Read by a poster being refreshed on its own: see RunStaleAccess.
  if (FOwnerRefresh) {
    FReadInRefresh = true;
    return true;
  }
  if (!OnStalePartialAccess || FValuesOnly || i < 0 || i >= FCount) return false;
  if (!FRunsKnown) FindPosterRuns();
  if (static_cast<size_t>(i) >= FEntryRun.size()) return false;
  const int32_t r = FEntryRun[i];
  if (r < 0 || !FRuns[r].Alone) return false;
  if (FRuns[r].FreshMark == FStaleMark) return true;
  auto* self = const_cast<TOutputParameterArray*>(this);
  FRefreshRun = r;
  FRefreshBegun = FRefreshDone = false;
  try {
    OnStalePartialAccess(FRuns[r].Owner);
  } catch (...) {
    if (FOwnerRefresh) self->EndOwnerRefresh();
    FRefreshRun = -1;
    throw;
  }
  if (FOwnerRefresh) self->EndOwnerRefresh();
  FRefreshRun = -1;
  // (Fresh throughout when the handler had the array rebuilt.)
  if (!FStale) return true;
  if (!FRefreshDone) {
    // Its postings no longer repeat the record: not asked again until the
    // next full rebuild records them anew.
    if (FRefreshBegun) FRuns[r].Alone = false;
    return false;
  }
  FRuns[r].FreshMark = FStaleMark;
  FFreshRuns.push_back(r);
  return true;
}

bool TOutputParameterArray::BeginOwnerRefresh(TObject* Owner, bool NamesKnown) {
  if (FRefreshRun < 0 || FOwnerRefresh || FValuesOnly || !FStale || FPostingsMode != CalcMode)
    return false;
  const TPosterRun& run = FRuns[FRefreshRun];
  if (run.Owner != Owner || !run.Alone) return false;
  FRefreshBegun = true;
  FOwnerRefresh = true;
  FReadInRefresh = false;
  FValuesOnly = true;
  FValuesMismatch = false;
  FNamesKnown = NamesKnown;
  FNextPosting = run.First;
  FPostingEnd = run.End;
  return true;
}

bool TOutputParameterArray::EndOwnerRefresh() {
  if (!FOwnerRefresh) return false;
  const bool ok = FValuesOnly && !FValuesMismatch && !FReadInRefresh && FNextPosting == FPostingEnd;
  FOwnerRefresh = false;
  FValuesOnly = false;
  FNamesKnown = false;
  FPostingEnd = FPostings.size();
  FRefreshDone = ok;
  return ok;
}

int32_t TOutputParameterArray::GetOutputParameterArrayIndex(std::string_view ParName) const {
  ++FAccesses;
  if (FStale && FReadWaits) RunBeforeStaleRead();
  if (FStale) {
    // The stale entries carry the names of the last rebuild, which the
    // deferred one repeats: a name found there needs its poster alone.
    const int32_t i = IndexOf(ParName);
    if (i >= 0 && PosterFresh(i)) return i;
    RunStaleAccess();
  }
  return IndexOf(ParName);
}

int32_t TOutputParameterArray::IndexOf(std::string_view ParName) const {
  if (FCount == 0 || FSlots.empty()) return -1;
  const int32_t i = FSlots[FindSlot(ParName, HashName(ParName))];
  // An entry left from the previous rebuild is not part of the array.
  return (i >= 0 && i < FCount) ? i : -1;
}

TOutputParameter& TOutputParameterArray::AppendEntry(std::string_view Name) {
  const int32_t i = FCount;
  if (i < static_cast<int32_t>(FEntries.size())) {
    TOutputParameter& e = FEntries[i];
    const bool sameName = zol::SameTextAscii(e.S_name, Name);
    if (sameName && i < FIndexed) {
      // The previous rebuild posted this name here: keep the entry and its slot.
      SetText(e.S_name, Name);
    } else {
      // The names part from here on: the index keeps only the entries before.
      if (i < FIndexed) RebuildIndex(i, FEntries.size());
      SetText(e.S_name, Name);
      IndexInsert(i);
    }
  } else {
    FEntries.emplace_back();
    SetText(FEntries.back().S_name, Name);
    IndexInsert(i);
  }
  ++FCount;
  return FEntries[i];
}

void TOutputParameterArray::Record(int32_t Entry, TObject* Owner, TPostingKind Kind,
                                   bool Appended) {
  FPostings.push_back({Owner, Entry, Kind, Appended});
}

void TOutputParameterArray::NoteNameHash(int32_t i, uint64_t Hash) {
  if (FNameHashes.size() <= static_cast<size_t>(i)) FNameHashes.resize(FEntries.size());
  if (FNameHashes[i] != Hash) {
    // The noted set's hash, if not taken yet, is taken with the names it had.
    HashNotedSet();
    FNamesMoved = true;
  }
  FNameHashes[i] = Hash;
}

TOutputParameterArray::TPosting*
TOutputParameterArray::NextPosting(TObject* Owner, TPostingKind Kind, std::string_view Name) {
  if (FValuesMismatch) return nullptr;
  // The name must be the entry's very name: a renamed output (a station
  // renumbered, a component renamed between passes) rebuilds in full.
  if (FNextPosting >= FPostingEnd || FPostings[FNextPosting].Owner != Owner ||
      FPostings[FNextPosting].Kind != Kind ||
      (!FNamesKnown && !Name.empty() && FEntries[FPostings[FNextPosting].Entry].S_name != Name)) {
    FValuesMismatch = true;
    return nullptr;
  }
  TPosting* p = &FPostings[FNextPosting++];
  // (A poster refreshed on its own posts into the array as it stands.)
  if (p->Appended && !FOwnerRefresh) ++FCount;
  return p;
}

bool TOutputParameterArray::BeginValuesRebuild(bool NamesKnown) {
  FStale = false;
  FFreshRuns.clear();
  if (FValuesOnly || FPostings.empty() || FPostingsMode != CalcMode) return false;
  FCount = 0;
  FNextPosting = 0;
  FPostingEnd = FPostings.size();
  FValuesMismatch = false;
  FValuesOnly = true;
  FNamesKnown = NamesKnown;
  return true;
}

bool TOutputParameterArray::EndValuesRebuild() {
  if (!FValuesOnly) return false;
  FValuesOnly = false;
  FNamesKnown = false;
  const bool ok = !FValuesMismatch && FNextPosting == FPostings.size();
  // A rebuild that did not repeat the recorded one leaves no record to repeat
  // (the output set it held is noted first).
  if (!ok) {
    NoteOutputSet();
    FPostings.clear();
    ForgetPosterRuns();
  }
  return ok;
}

void TOutputParameterArray::IncOutputDataArrays() {
  if (FValuesOnly) {
    if (const TPosting* p = NextPosting(nullptr, pkUnnamed, {})) FEntries[p->Entry].Value = 0;
    return;
  }
  Record(FCount, nullptr, pkUnnamed, true);
  TOutputParameter& e = AppendEntry(std::string_view());
  SetText(e.S_format, {});
  e.S_unit.clear();
  e.Value = 0;
  e.Scale = 1;
  e.OwningForm = nullptr;
}

TOutputParameter* TOutputParameterArray::RepeatedEntry(std::string_view Name) {
  // While a rebuild repeats the previous one, entries 0 .. FCount - 1 carry
  // the previous rebuild's names (FIndexed stays ahead of FCount only then),
  // and the previous rebuild appended the entry at FCount because none of
  // those had its name: the name is new here and needs no lookup. Mostly the
  // very same text comes again, so the exact comparison goes first. (Unnamed
  // entries are appended without the test.)
  if (FCount >= FIndexed || Name.empty()) return nullptr;
  TOutputParameter& e = FEntries[FCount];
  if (e.S_name.size() != Name.size()) return nullptr;
  if (std::memcmp(e.S_name.data(), Name.data(), Name.size()) != 0) {
    if (!zol::SameTextAscii(e.S_name, Name)) return nullptr;
    // The same name in another case: the entry and its slot stay, the text
    // is the new poster's.
    SetText(e.S_name, Name);
  }
  ++FCount;
  return &e;
}

void TOutputParameterArray::AddToOutputDataArrays(TObject* aOwningForm, std::string_view ANameStr,
                                                  double AValue, TParType AParType,
                                                  TUnitSystem AUnitSystem) {
  if (FValuesOnly) {
    TPosting* p = NextPosting(aOwningForm, pkByType, ANameStr);
    if (!p) return;
    TOutputParameter& e = FEntries[p->Entry];
    // A run begun since the full rebuild tells a shared name again, and a
    // value that came to differ only now is told now. (A poster refreshed
    // on its own finds its own last value in the entry.)
    if (p->Shared && !p->Told && CalcMode > cmInit && !FOwnerRefresh)
      SharedName(*p, e, aOwningForm, ANameStr, AValue / e.Scale);
    // A poster refreshed on its own may do so in a point's first pass, when
    // a rebuild would take the unit from the unit table anew.
    if (FOwnerRefresh && e.Scale != TableFactor(AParType, AUnitSystem)) {
      FValuesMismatch = true;
      return;
    }
    if (CalcMode > cmInit)
      e.Value = AValue / e.Scale;
    else if (p->Appended)
      e.Value = 0;
    return;
  }
  TOutputParameter* repeated = RepeatedEntry(ANameStr);
  int32_t i = repeated ? -1 : IndexOf(ANameStr);
  const bool appended = i < 0;
  if (i < 0) {
    TOutputParameter& e = repeated ? *repeated : AppendEntry(ANameStr);
    SetText(e.S_format, ParTypeFormats[AParType][AUnitSystem]);
    e.S_unit = ParTypeUnits[AParType][AUnitSystem];
    e.Scale = TableFactor(AParType, AUnitSystem);
    e.OwningForm = aOwningForm;
    e.Value = 0;
    i = FCount - 1;
  }
  Record(i, aOwningForm, pkByType, appended);
  if (!appended && FEntries[i].OwningForm != aOwningForm) {
    TPosting& p = FPostings.back();
    p.Shared = true;
    if (CalcMode > cmInit)
      SharedName(p, FEntries[i], aOwningForm, ANameStr, AValue / FEntries[i].Scale);
  }
  // A second poster of the name converts with the entry's own scale, so that
  // Value * Scale is the SI value whoever posted last.
  if (CalcMode > cmInit) FEntries[i].Value = AValue / FEntries[i].Scale;
}

bool TOutputParameterArray::AddToOutputDataArrays(TObject* aOwningForm, std::string_view ANameStr,
                                                  double AValue, const std::string& AFormat,
                                                  const std::string& AUnitstr) {
  if (FValuesOnly) {
    if (!FValuesMismatch && FNextPosting < FPostingEnd &&
        FPostings[FNextPosting].Kind == pkRefused && FPostings[FNextPosting].Owner == aOwningForm) {
      // Refused again; a run begun since warns anew, which the full rebuild
      // does. (With the names known, no run began: the point is the same.)
      if (!FNamesKnown && !FWarnedNames.Given(ANameStr))
        FValuesMismatch = true;
      else
        ++FNextPosting;
      return false;
    }
    // Not matching: the full rebuild that follows decides.
    const TPosting* p = NextPosting(aOwningForm, pkFormatted, ANameStr);
    if (p) FEntries[p->Entry].Value = CalcMode > cmInit ? AValue : 0;
    return true;
  }
  TOutputParameter* repeated = RepeatedEntry(ANameStr);
  if (!repeated && IndexOf(ANameStr) >= 0) {
    Record(-1, aOwningForm, pkRefused, false);
    // Warned once per name (see OnOutputSetChanged): the pass, and every
    // point, repeats every posting.
    if (FWarnedNames.First(ANameStr)) {
      const std::string msg = Format(DuplicateOutputNameMsg, {std::string(ANameStr)});
      if (OnDuplicateNameWarning)
        OnDuplicateNameWarning(msg, DuplicateOutputNameHelpCtx);
      else
        MessageDlg(msg, mtWarning, TMsgDlgButtons{mbOK, mbHelp}, DuplicateOutputNameHelpCtx);
    }
    return false;
  }
  TOutputParameter& e = repeated ? *repeated : AppendEntry(ANameStr);
  Record(static_cast<int32_t>(&e - FEntries.data()), aOwningForm, pkFormatted, true);
  e.Value = CalcMode > cmInit ? AValue : 0;
  SetText(e.S_format, AFormat);
  e.S_unit = AUnitstr;
  e.Scale = 1;
  e.OwningForm = aOwningForm;
  return true;
}

void TOutputParameterArray::SharedName(TPosting& Posting, const TOutputParameter& Entry,
                                       TObject* Owner, std::string_view Name, double Value) {
  // Only a posting of a name given twice gets here: nothing of this runs for
  // a model whose names are its own. One quantity that several components
  // post (the speed of the shaft they share) hides nothing: the same value
  // is no second output, until it differs.
  if (!OnSharedName || Entry.OwningForm == Owner) return;
  if (Entry.Value == Value || (std::isnan(Entry.Value) && std::isnan(Value))) return;
  Posting.Told = true;
  if (!FSharedNames.First(Name)) return;
  OnSharedName(Entry.S_name, Entry.OwningForm, Owner);
}

void TOutputParameterArray::AddCompositionDataToArrays(
    TObject* aCompForm, std::string_view StatStr, const TGasconditions& GConds,
    TUnitSystem AUnitSystem, const TCompositionOutputSelection& Selection) {
  if (Selection.FAR) {
    FNameBuf.clear();
    if (NamesNeeded()) FNameBuf.append("FAR").append(StatStr);
    AddToOutputDataArrays(aCompForm, FNameBuf, GConds.FARat, ptRatio, AUnitSystem);
  }
  AddSpecieConcentrationsToArrays(aCompForm, StatStr, GConds.Composition, AUnitSystem, Selection,
                                  GConds.CxHyOz_MoleMass);
}

void TOutputParameterArray::AddSpecieConcentrationsToArrays(
    TObject* aOwningForm, std::string_view StatStr, const TGasComposition& GC,
    TUnitSystem AUnitSystem, const TCompositionOutputSelection& Selection, double CxHyOzMolemass) {
  bool any = false;
  for (bool s : Selection.Species)
    any = any || s;
  if (!any) return;
  TGasComposition fractions{};
  const bool calculated = CalcMode >= cmDesign;
  if (calculated) {
    if (Selection.VolumePercent)
      MassToMoleFractionsGas(GC, fractions,
                             CxHyOzMolemass > 0 ? CxHyOzMolemass : GlobalCxHyOzMolemass);
    else
      fractions = GC;
  }
  const TParType pt = Selection.VolumePercent ? ptConcV : ptConcM;
  for (int g = 0; g < GasSpecieCount; ++g) {
    if (!Selection.Species[g]) continue;
    FNameBuf.clear();
    if (NamesNeeded()) FNameBuf.append("[").append(SpecieNames[g]).append("]").append(StatStr);
    AddToOutputDataArrays(aOwningForm, FNameBuf, calculated ? fractions[g] * 100 : 0.0, pt,
                          AUnitSystem);
  }
}

bool TOutputParameterArray::UpdateOutputParameterArrayValue(std::string_view ANameStr,
                                                            double AValue) {
  const int32_t i = GetOutputParameterArrayIndex(ANameStr);
  if (i < 0) return false;
  FEntries[i].Value = AValue;
  return true;
}

void TOutputParameterArray::FillOutpParComboBoxFld(TCustomComboBox* AComboBox) const {
  if (!AComboBox) return;
  Fresh();
  TStrings* items = AComboBox->Items();
  items->BeginUpdate();
  items->Clear();
  for (int32_t i = 0; i < FCount; ++i)
    items->Add(FEntries[i].S_name);
  items->EndUpdate();
}

uint64_t TOutputParameterArray::HashPostings(const std::vector<TPosting>& Postings) const {
  // A posting's poster, entry and kind (the entry and kind turned into the
  // bits a poster's address leaves empty) and its name's hash are one word,
  // mixed once.
  uint64_t h = 0;
  const uint64_t* names = FNameHashes.data();
  for (const TPosting& p : Postings) {
    const uint64_t at = (static_cast<uint64_t>(static_cast<uint32_t>(p.Entry)) << 8) | p.Kind;
    uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p.Owner)) ^ std::rotr(at, 24);
    if (p.Entry >= 0 && p.Appended) v ^= names[p.Entry];
    h = (h ^ v) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
  }
  return h;
}

void TOutputParameterArray::HashNotedSet() {
  if (FOutputSetKnown && !FOutputSetHashed) {
    FOutputSet = HashPostings(FNotedPostings);
    FOutputSetHashed = true;
  }
}

void TOutputParameterArray::NoteOutputSet() {
  if (FPostingsMode <= cmInit || FPostings.empty()) return;
  // The record of the last full rebuild stands until it is cleared, whatever
  // values-only rebuilds ran since; its entries keep their names, whose
  // hashes the index took when they were named.
  // A record that repeats the noted one posting for posting, its entries'
  // names unchanged, is the same set: a point's rebuild mostly is, and then
  // nothing is hashed. (Bytes that differ only in a posting's Told fall
  // through to the hashes, which give the same answer.)
  static_assert(sizeof(TPosting) == sizeof(TObject*) + sizeof(int32_t) + 4 &&
                    std::is_trivially_copyable_v<TPosting>,
                "TPosting compares as bytes: no padding");
  if (!FOutputSetKnown) {
    // The first set noted is compared with none: its hash waits until a
    // record differs (or a name it holds is about to change).
    FOutputSetKnown = true;
    FOutputSetHashed = false;
  } else if (FNamesMoved || FPostings.size() != FNotedPostings.size() ||
             std::memcmp(FPostings.data(), FNotedPostings.data(),
                         FPostings.size() * sizeof(TPosting)) != 0) {
    HashNotedSet();
    const uint64_t h = HashPostings(FPostings);
    if (h != FOutputSet) {
      FWarnedNames.DropUnseen();
      FSharedNames.DropUnseen();
      ++FOutputSetChanges;
      if (OnOutputSetChanged) OnOutputSetChanged();
    }
    FOutputSet = h;
  }
  FNamesMoved = false;
  FNotedPostings.swap(FPostings);
  FPostings.clear();
  // (The first record noted leaves no storage behind for the next.)
  FPostings.reserve(FNotedPostings.size());
}

void TOutputParameterArray::ClearOutputDataArrays() {
  NoteOutputSet();
  // A point's rebuild starts a round of the warnings it finds.
  if (CalcMode > cmInit) {
    FWarnedNames.BeginRound();
    FSharedNames.BeginRound();
  }
  // A full rebuild replaces whatever a deferred one would have posted.
  FStale = false;
  FFreshRuns.clear();
  FCount = 0;
  // A full rebuild started within a values-only one ends that one unmatched.
  if (FValuesOnly) FValuesMismatch = true;
  FValuesOnly = false;
  FOwnerRefresh = false;
  FNamesKnown = false;
  FPostings.clear();
  FPostingsMode = CalcMode;
  ForgetPosterRuns();
  ++FLayoutMark;
}

uint64_t TOutputParameterArray::NamesMark() const {
  Fresh();
  if (FNamesChanged) {
    static std::atomic<uint64_t> marks{0};
    FNamesMark = ++marks;
    FNamesChanged = false;
  }
  return FNamesMark;
}
