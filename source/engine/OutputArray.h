// The output parameter array: the current output values of a model, one named
// entry per value, rebuilt by the evaluation passes of the solver (a pass
// whose outputs nothing reads may leave its rebuild for later: see the
// deferred rebuilds below). It is the
// one place where a calculated operating point becomes a set of named numbers;
// hosts, controls, limiters, schedules, calculated expressions, the report,
// the output file and the case tables all read it by name.
//
// Units. An entry holds its Value in the display unit of its parameter type
// and unit system, and the factor Scale from that unit to SI:
//   SI value = Value * Scale.
// Posting by parameter type takes an SI value and divides it by the working
// unit table's factor (vcl/NumInp.h); posting with an explicit format and
// unit takes the value as it is, with Scale 1.
//
// Sections. A rebuild posts, in this order: the ambient and flight
// conditions, the components in diagram order, the global system
// performance, the calculated expressions. The model records where each
// section starts (ComponentOutputDataArrayFirst, GlobalOutputDataArrayFirst,
// CalcOutputDataArrayFirst), and each component form the range of its own
// entries.
//
// Names are unique without regard to (ASCII) case. Lookups go through a
// hashed index and give the same entry as a scan from the start would.
//
// Speed. A rebuild that posts the same names in the same order as the
// previous one updates the entries in place: no entry, name or index slot is
// allocated again, so the solver's passes after the first allocate nothing
// here. A rebuild whose names differ carries on from the first difference.
// The passes of one point go further: after the point's first rebuild they
// post values only (BeginValuesRebuild), each posting taken as the one made
// at its place in the full rebuild, whose names, formats, units and scales
// stay; a posting that does not match (another poster or kind, one too many
// or too few) makes the caller rebuild in full. While the solver iterates one
// point nothing outside the model runs, so nothing can rename an output
// between its passes: once a pass of the solve has posted with names, the
// model starts the later ones with the names known, and the posters then
// build no names at all (NamesNeeded).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/Classes.h"
#include "source/gas/CalcMode.h"
#include "source/gas/GasMixture.h"
#include "vcl/NumInp.h"
#include "vcl/WarnOnce.h"

class TCustomComboBox;

// One output value.
struct TOutputParameter {
  std::string S_name;   // the output name
  std::string S_format; // display format pattern
  std::string S_unit;   // unit text shown with the value
  double Value = 0;     // in display units
  double Scale = 1;     // display unit to SI: SI value = Value * Scale
  // The form that posted the entry (a component form, the model window or
  // the flight conditions); not owned.
  TObject* OwningForm = nullptr;
};

// Which gas-composition outputs are wanted (set from the output options):
// the fuel-air ratio, and the concentrations of the checked species, in
// volume (mole) percent of the gas phase or in mass percent.
struct TCompositionOutputSelection {
  bool FAR = false;
  bool VolumePercent = false;
  std::array<bool, GasSpecieCount> Species{};
};

// The message that a duplicate explicit posting raises, and its help context.
inline constexpr const char* DuplicateOutputNameMsg =
    "The output name '%s' already exists, \r\nplease modify the name.";
inline constexpr int32_t DuplicateOutputNameHelpCtx = 81328;

// Receives the duplicate-name warning (the text, formatted, and its help
// context). The model routes it through its message routine.
using TOutputWarningEvent = std::function<void(const std::string& Msg, int32_t HelpCtx)>;
// A name that a second poster gives to an output a first poster made: hosts,
// tables and expressions then find one value where two were meant.
using TSharedOutputNameEvent =
    std::function<void(const std::string& Name, TObject* First, TObject* Second)>;

class TOutputParameterArray {
public:
  TOutputParameterArray() = default;
  TOutputParameterArray(const TOutputParameterArray&) = delete;
  TOutputParameterArray& operator=(const TOutputParameterArray&) = delete;

  // ---- the entries
  int32_t Length() const { return Fresh().FCount; }
  bool Empty() const { return Fresh().FCount == 0; }
  // Entry i, 0 <= i < Length().
  const TOutputParameter& operator[](int32_t i) const { return Fresh().FEntries[i]; }
  TOutputParameter& operator[](int32_t i) { return Fresh().FEntries[i]; }
  const TOutputParameter* begin() const { return Fresh().FEntries.data(); }
  const TOutputParameter* end() const { return Fresh().FEntries.data() + FCount; }

  // ---- section bookkeeping, set by the model while it rebuilds the array
  // Entries before it are the ambient and flight conditions.
  int32_t ComponentOutputDataArrayFirst = 0;
  // The global system-performance section; the component section ends before it.
  int32_t GlobalOutputDataArrayFirst = 0;
  // The calculated expressions, to the end of the array.
  int32_t CalcOutputDataArrayFirst = 0;

  // The calculation mode of the pass being posted. Up to cmInit (no point
  // calculated since reset) entries get their names, formats, units and
  // scales, but every Value stays 0 (the calculated expressions then set
  // theirs to NaN themselves: they have no value yet).
  TCalcMode CalcMode = cmNone;

  // Where duplicate-name warnings go. Without a handler they are shown
  // through the dialog service (warning, OK and Help).
  TOutputWarningEvent OnDuplicateNameWarning;
  // Told once per name (see OnOutputSetChanged) when a poster gives
  // by type a name that another poster's output has, with another value
  // (after cmInit): the later value hides the earlier without a word
  // otherwise. (A formatted one is refused with the duplicate-name warning.)
  // Nothing is told without a handler, for one poster repeating its own
  // name, nor for the same value posted twice (a shared shaft's speed).
  TSharedOutputNameEvent OnSharedName;

  // ---- posting
  // An SI value by parameter type in a unit system. A new name gets the
  // working unit table's format, unit text and factor; an existing entry
  // keeps its format, unit, scale and owner, and takes the value converted
  // with its own Scale (the last poster wins). No message either way.
  void AddToOutputDataArrays(TObject* aOwningForm, std::string_view ANameStr, double AValue,
                             TParType AParType, TUnitSystem AUnitSystem);
  // A value already in display units, with its format and unit text and
  // Scale 1. A name that exists already is refused: the duplicate-name
  // warning (once per name, see OnOutputSetChanged) and no entry.
  // False when refused.
  bool AddToOutputDataArrays(TObject* aOwningForm, std::string_view ANameStr, double AValue,
                             const std::string& AFormat, const std::string& AUnitstr);
  // The fuel-air ratio ("FAR" + StatStr, ptRatio) when selected, then the
  // selected species of the state's composition.
  void AddCompositionDataToArrays(TObject* aCompForm, std::string_view StatStr,
                                  const TGasconditions& GConds, TUnitSystem AUnitSystem,
                                  const TCompositionOutputSelection& Selection);
  // "[" + species + "]" + StatStr for each selected species in TGas order:
  // mole percent of the gas phase (ptConcV) or mass percent (ptConcM). The
  // user fuel species is counted with CxHyOzMolemass (the gas model's global
  // one when 0 or less). Before cmDesign every value is 0.
  void AddSpecieConcentrationsToArrays(TObject* aOwningForm, std::string_view StatStr,
                                       const TGasComposition& GC, TUnitSystem AUnitSystem,
                                       const TCompositionOutputSelection& Selection,
                                       double CxHyOzMolemass = 0);
  // Grows the array by one zeroed entry (empty name, Scale 1, no owner).
  void IncOutputDataArrays();

  // ---- reading
  // The index of the entry whose name equals ParName without regard to case;
  // -1 when there is none.
  int32_t GetOutputParameterArrayIndex(std::string_view ParName) const;
  // Sets the named entry's Value unchanged (no unit conversion); false, and
  // nothing changed, when the name is absent.
  bool UpdateOutputParameterArrayValue(std::string_view ANameStr, double AValue);
  // Entry i (0 <= i < Length()), its value, and writing its value. Unlike
  // operator[] these need only entry i to be fresh: see the deferred
  // rebuilds below.
  const TOutputParameter& Entry(int32_t i) const { return FreshFor(i).FEntries[i]; }
  double Value(int32_t i) const { return Entry(i).Value; }
  void SetValue(int32_t i, double AValue) {
    FreshFor(i);
    FEntries[i].Value = AValue;
  }
  // Replaces the combo box's items by the names of all entries, in order.
  void FillOutpParComboBoxFld(TCustomComboBox* AComboBox) const;

  // ---- rebuilding
  // Empties the array. The entries' storage is kept, so that the next
  // rebuild can update them in place.
  void ClearOutputDataArrays();
  // Each duplicate name is warned about once again.
  void ResetDuplicateNameWarnings() {
    FWarnedNames.Reset();
    FSharedNames.Reset();
    for (TPosting& p : FPostings)
      p.Told = false;
  }
  // The duplicate-name warnings are given once for the array (a loaded
  // model) and again only when the output set changes: the postings of a
  // point's full rebuild (names, posters, order) differ from those of the
  // point's before, found when the next full rebuild starts. A duplicate
  // that the changed set still holds is not warned about again; one that
  // went away is, should it come back. Rebuilds up to cmInit do not count:
  // they post no values, and so find no name given twice with two values.
  // OnOutputSetChanged is told of each change (the model forgets the other
  // warnings its points repeat).
  std::function<void()> OnOutputSetChanged;
  // The number of changes found so far.
  uint64_t OutputSetChanges() const { return FOutputSetChanges; }

  // A mark of the entries' names and formats, unique in the process: it
  // stays while no entry takes another name or format (a rebuild that
  // posts the same ones keeps it, whatever the values), so that a reader who
  // matched the names of a mark (the writer of a table's rows, to its
  // columns) need not compare them again. The names and formats are the
  // postings' to set: through operator[] they are read, never written.
  uint64_t NamesMark() const;

  // ---- values-only rebuilds
  // Starts a rebuild that repeats the postings of the last full rebuild
  // (made in the same calculation mode) with new values: the array counts
  // from 0 as a rebuild does; each name is compared with its entry's, and
  // none is stored. False, and nothing started, when there is no complete
  // full rebuild to repeat. With NamesKnown the caller vouches that every
  // name is the one posted at its place last time: names are not compared,
  // and posters need not build them.
  bool BeginValuesRebuild(bool NamesKnown = false);
  // False while a values-only rebuild with the names known runs: a poster
  // may then post an empty name in place of the one it would build.
  bool NamesNeeded() const { return !(FValuesOnly && FNamesKnown); }
  // Ends it: true when every posting matched the recorded one and none was
  // missing; otherwise the caller rebuilds in full (the array is then only
  // partly updated).
  bool EndValuesRebuild();

  // ---- deferred rebuilds
  // A pass whose values nothing may read before the next pass can leave its
  // rebuild for later: the array is then stale, and the first access of any
  // kind (reading, writing a value, the length) runs OnStaleAccess before it
  // answers. OnStaleAccess rebuilds the array (a rebuild leaves it fresh);
  // the array is fresh again before it runs, so that the rebuild may use it.
  std::function<void()> OnStaleAccess;
  void MarkStale();
  bool Stale() const { return FStale; }
  // Runs the deferred rebuild now, when there is one.
  void Refresh() const { Fresh(); }
  // Drops a deferred rebuild unrun: the array keeps the values it holds.
  void DropStale();
  // Work that must precede any read of the stale array (outputs that the
  // posters take their values from, left unmade by the pass): the first
  // access after WaitBeforeStaleRead runs BeforeStaleRead once, the array
  // still stale, before it answers. Marking the array stale again, or
  // dropping the stale state, forgets the wait.
  std::function<void()> BeforeStaleRead;
  void WaitBeforeStaleRead() { FReadWaits = true; }
  // Counts the accesses from outside (each reading or value written): a
  // model compares counts to learn whether anything reads the array at a
  // given time.
  uint64_t Accesses() const { return FAccesses; }

  // ---- one poster's entries of a stale array
  // A lookup by name, Entry, Value and SetValue need one entry only. On a
  // stale array they first ask OnStalePartialAccess to refresh the postings
  // of the form that posted that entry, and the rest of the array stays
  // stale; when it cannot (false), they run the deferred rebuild as any
  // access does. Only a poster whose postings the last full rebuild recorded
  // as one run of its own is asked: one that posted every entry it posts
  // alone (no name another poster also posted, none refused, none unnamed),
  // within the component section. It stays fresh until the array is marked
  // stale again. The deferred rebuild, when it runs later, keeps the values
  // of the posters refreshed before it (and so the values written to their
  // entries since), as it would have had it run at the first access.
  // OnStalePartialAccess(Owner) reposts Owner's outputs between
  // BeginOwnerRefresh and EndOwnerRefresh and is true when both were.
  std::function<bool(TObject* Owner)> OnStalePartialAccess;
  // Starts repeating the postings Owner made in the last full rebuild (as a
  // values-only rebuild does, with NamesKnown as there), for the refresh
  // the array asked OnStalePartialAccess for; false, and nothing started,
  // otherwise. No count, name, format, scale or recorded posting changes.
  bool BeginOwnerRefresh(TObject* Owner, bool NamesKnown = false);
  // Ends it: true when Owner posted exactly its recorded postings and read
  // nothing of the array meanwhile (else the deferred rebuild follows).
  bool EndOwnerRefresh();

private:
  const TOutputParameterArray& Fresh() const {
    ++FAccesses;
    if (FStale && FReadWaits) RunBeforeStaleRead();
    if (FStale) RunStaleAccess();
    return *this;
  }
  TOutputParameterArray& Fresh() {
    static_cast<const TOutputParameterArray*>(this)->Fresh();
    return *this;
  }
  // Fresh() for an access to entry i alone.
  const TOutputParameterArray& FreshFor(int32_t i) const {
    ++FAccesses;
    if (FStale && FReadWaits) RunBeforeStaleRead();
    if (FStale && !PosterFresh(i)) RunStaleAccess();
    return *this;
  }
  void RunStaleAccess() const;
  void RunBeforeStaleRead() const;
  mutable bool FStale = false;
  mutable bool FReadWaits = false;
  mutable uint64_t FAccesses = 0;
  // GetOutputParameterArrayIndex for the array's own use.
  int32_t IndexOf(std::string_view ParName) const;

  // One posting of a full rebuild, in order.
  enum TPostingKind : uint8_t { pkByType, pkFormatted, pkRefused, pkUnnamed };
  // (Laid out without padding, so that two records compare as bytes.)
  struct TPosting {
    TObject* Owner; // the poster
    int32_t Entry;  // the entry that took the value (-1 refused)
    TPostingKind Kind;
    bool Appended; // the posting added the entry
    // The entry was another poster's: a name given twice. A rebuild that
    // only repeats the postings still compares the two values, until the
    // name has been told in this run (Told).
    bool Shared = false;
    bool Told = false;
  };
  void Record(int32_t Entry, TObject* Owner, TPostingKind Kind, bool Appended);
  // The recorded posting at this place when Owner, Kind and Name (when not
  // empty) match it; else nullptr, and the rebuild no longer matches.
  TPosting* NextPosting(TObject* Owner, TPostingKind Kind, std::string_view Name);
  std::vector<TPosting> FPostings;
  size_t FNextPosting = 0;
  // The end of the postings being repeated (a poster's refresh repeats a
  // part of them).
  size_t FPostingEnd = 0;
  TCalcMode FPostingsMode = cmNone;
  bool FValuesOnly = false;
  bool FValuesMismatch = false;
  bool FNamesKnown = false;

  // ---- refreshing one poster
  // A poster's run of postings [First, End) in the record.
  struct TPosterRun {
    TObject* Owner;
    uint32_t First, End;
    bool Alone;         // it may be refreshed on its own
    uint64_t FreshMark; // fresh while it equals FStaleMark
  };
  // Entry i is fresh: the array is, or entry i's poster is or was made so.
  bool PosterFresh(int32_t i) const;
  // FRuns and FEntryRun from the record of the last full rebuild.
  void FindPosterRuns() const;
  // Forgets them (the record changed).
  void ForgetPosterRuns() { FRunsKnown = false; }
  // Keeps the values of the posters refreshed alone across the deferred
  // rebuild, and puts them back after it.
  void KeepRefreshedValues() const;
  void RestoreRefreshedValues() const;
  mutable std::vector<TPosterRun> FRuns;
  mutable std::vector<int32_t> FEntryRun; // per entry: its poster's run when Alone, else -1
  mutable bool FRunsKnown = false;
  mutable uint64_t FStaleMark = 1;
  mutable std::vector<int32_t> FFreshRuns; // refreshed alone since marked stale
  mutable int32_t FRefreshRun = -1;        // the run being asked for
  mutable bool FRefreshBegun = false;      // BeginOwnerRefresh started it
  mutable bool FRefreshDone = false;       // EndOwnerRefresh's answer
  mutable std::vector<int32_t> FRunOrder;  // scratch: runs by poster
  bool FOwnerRefresh = false;              // posting a refresh of one poster
  mutable bool FReadInRefresh = false;     // the array was read meanwhile
  struct TKeptValue {
    int32_t Entry;
    double Value;
    std::string Name;
  };
  mutable std::vector<TKeptValue> FKept;
  mutable size_t FKeptCount = 0;
  mutable uint64_t FKeptLayout = 0;
  // Counts the full rebuilds (ClearOutputDataArrays): an entry number is an
  // entry's only while it stays.
  uint64_t FLayoutMark = 0;
  // NamesMark, taken anew when asked after a name or format changed.
  mutable uint64_t FNamesMark = 0;
  mutable bool FNamesChanged = true;
  // Sets an entry's name or format, noting a change.
  void SetText(std::string& Text, std::string_view Value) {
    if (Text.size() == Value.size() && Text.compare(0, Text.size(), Value) == 0) return;
    Text.assign(Value.data(), Value.size());
    FNamesChanged = true;
  }

  // The entry at the end of the array when the previous rebuild posted this
  // name (without regard to case) there, kept in place, renamed to Name's
  // case and counted; else nullptr.
  TOutputParameter* RepeatedEntry(std::string_view Name);
  // The entry for a new name at the end of the array: the stored one at that
  // position when it has the same name (kept in place), else a fresh one.
  TOutputParameter& AppendEntry(std::string_view Name);
  // The index slot search: the slot holding Name, or the empty slot where it
  // would go.
  size_t FindSlot(std::string_view Name, uint64_t Hash) const;
  void IndexInsert(int32_t i);
  // Rebuilds the index from entries 0 .. Count - 1 with room for MinEntries.
  void RebuildIndex(int32_t Count, size_t MinEntries);
  static uint64_t HashName(std::string_view Name);

  std::vector<TOutputParameter> FEntries; // stored entries; the first FCount are the array
  int32_t FCount = 0;
  // Open-addressed index of entry numbers (-1 empty). It holds the entries
  // 0 .. FIndexed - 1; those beyond FCount are left from the previous
  // rebuild and are found only to be reported absent.
  std::vector<int32_t> FSlots;
  int32_t FIndexed = 0;
  // The refused names already warned about.
  TWarnOnce FWarnedNames;
  // The names told to OnSharedName.
  TWarnOnce FSharedNames;
  // The output set of the last full rebuild that calculated a point (see
  // OnOutputSetChanged): its postings' hash, taken when the next full rebuild
  // starts.
  uint64_t FOutputSet = 0;
  bool FOutputSetKnown = false;
  uint64_t FOutputSetChanges = 0;
  // Notes the output set of the record of postings and takes the record
  // into FNotedPostings (FPostings is left empty).
  void NoteOutputSet();
  // The record whose set FOutputSet is: a point's rebuild mostly repeats it,
  // which a comparison of the two records shows without hashing the names.
  std::vector<TPosting> FNotedPostings;
  // An entry's name hash changed since the output set was last noted.
  bool FNamesMoved = false;
  // FOutputSet is the hash of FNotedPostings (else it is taken when needed).
  bool FOutputSetHashed = false;
  uint64_t HashPostings(const std::vector<TPosting>& Postings) const;
  void HashNotedSet();
  // HashName of each entry's name, taken when the index took the name.
  std::vector<uint64_t> FNameHashes;
  void NoteNameHash(int32_t i, uint64_t Hash);
  // Tells OnSharedName of Name, once, when Owner is not the entry's
  // poster and Value (in the entry's unit) is not the entry's; marks the
  // posting told once the name has been told.
  void SharedName(TPosting& Posting, const TOutputParameter& Entry, TObject* Owner,
                  std::string_view Name, double Value);
  // Scratch for names built here (composition outputs).
  std::string FNameBuf;
};
