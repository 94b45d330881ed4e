// A stale output array answers a read of one entry by refreshing only the
// form that posted it, when that form's postings are its own; everything
// else runs the deferred rebuild. Whatever is read must be what the deferred
// rebuild, run at the first access, would have left.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "source/engine/OutputArray.h"

namespace {

// A small model: posters in sections (flight conditions, components,
// global), each value depending on the pass (Gen), rebuilt as a model
// rebuilds: values only when the record repeats, else in full.
struct TPosters {
  TObject Flight, A, B, C, D, E, Model;
  int Gen = 1;
  // Extra postings of A in its next refresh (+1 one more, -1 one less), and
  // a read of the array from within A's posting.
  int AExtra = 0;
  bool AReads = false;
  // The unit system of A's flow (changed between points, say), and whether
  // the deferred rebuild may repeat the record with values only (not in a
  // point's first pass, where the names and units are posted anew).
  TUnitSystem AUnits = usSI;
  bool ValuesOnly = true;
  TOutputParameterArray* Target = nullptr;

  double V(double Base) const { return Base * Gen + 0.25; }

  void PostA(TOutputParameterArray& a) {
    a.AddToOutputDataArrays(&A, "N1", V(10), "0.0", "%");
    if (AReads) a.GetOutputParameterArrayIndex("FN");
    if (AExtra >= 0) a.AddToOutputDataArrays(&A, "W2", V(2), ptMassflow, AUnits);
    if (AExtra > 0) a.AddToOutputDataArrays(&A, "W2x", V(3), ptMassflow, usSI);
  }
  void PostComponents(TOutputParameterArray& a) {
    PostA(a);
    // B and C both post the station between them (the last poster's value).
    a.AddToOutputDataArrays(&B, "Tt3", V(600), ptTemp, usSI);
    a.AddToOutputDataArrays(&B, "Tt2", V(300), ptTemp, usSI);
    a.AddToOutputDataArrays(&C, "Tt2", V(301), ptTemp, usSI);
    a.AddToOutputDataArrays(&C, "PR", V(4), ptPR, usSI);
    // D's postings are split by an unnamed one.
    a.AddToOutputDataArrays(&D, "X1", V(1), "0.00", "");
    a.IncOutputDataArrays();
    a.AddToOutputDataArrays(&D, "X2", V(2), "0.00", "");
    // E posts a name A has: refused.
    a.AddToOutputDataArrays(&E, "E1", V(5), "0.00", "");
    a.AddToOutputDataArrays(&E, "N1", V(6), "0.00", "");
  }
  void Post(TOutputParameterArray& a, bool Bookkeeping) {
    a.AddToOutputDataArrays(&Flight, "Tamb", V(288), ptTemp, usSI);
    if (Bookkeeping) a.ComponentOutputDataArrayFirst = a.Length();
    PostComponents(a);
    if (Bookkeeping) a.GlobalOutputDataArrayFirst = a.Length();
    a.AddToOutputDataArrays(&Model, "FN", V(1000), ptForce, usSI);
    if (Bookkeeping) a.CalcOutputDataArrayFirst = a.Length();
  }
  void FullRebuild(TOutputParameterArray& a) {
    a.CalcMode = cmSteadyState;
    a.ClearOutputDataArrays();
    Post(a, true);
  }
  // As a pass's rebuild: values only when the record repeats.
  int FullRuns = 0, PartialRuns = 0;
  std::vector<TObject*> Asked;
  void PassRebuild(TOutputParameterArray& a) {
    ++FullRuns;
    a.CalcMode = cmSteadyState;
    if (ValuesOnly && a.BeginValuesRebuild()) {
      Post(a, false);
      if (a.EndValuesRebuild()) return;
    }
    FullRebuild(a);
  }
  bool Refresh(TOutputParameterArray& a, TObject* Owner) {
    ++PartialRuns;
    Asked.push_back(Owner);
    if (!a.BeginOwnerRefresh(Owner)) return false;
    if (Owner == &A) PostA(a);
    if (Owner == &B) {
      a.AddToOutputDataArrays(&B, "Tt3", V(600), ptTemp, usSI);
      a.AddToOutputDataArrays(&B, "Tt2", V(300), ptTemp, usSI);
    }
    return a.EndOwnerRefresh();
  }
  void Attach(TOutputParameterArray& a) {
    Target = &a;
    a.OnDuplicateNameWarning = [](const std::string&, int32_t) {};
    a.OnStaleAccess = [this, &a] { PassRebuild(a); };
    a.OnStalePartialAccess = [this, &a](TObject* Owner) { return Refresh(a, Owner); };
    FullRebuild(a);
  }
};

// Everything a reader sees of the array.
struct TCopy {
  std::vector<std::string> Names, Formats, Units;
  std::vector<double> Values, Scales;
  std::vector<const TObject*> Owners;
  explicit TCopy(const TOutputParameterArray& A) {
    for (const TOutputParameter& p : A) {
      Names.push_back(p.S_name);
      Formats.push_back(p.S_format);
      Units.push_back(p.S_unit);
      Values.push_back(p.Value);
      Scales.push_back(p.Scale);
      Owners.push_back(p.OwningForm);
    }
  }
  bool operator==(const TCopy&) const = default;
};

// The array of a model rebuilt in full in pass Gen, for reference.
TCopy Reference(TPosters& P, int Gen) {
  TOutputParameterArray a;
  a.OnDuplicateNameWarning = [](const std::string&, int32_t) {};
  const int gen = P.Gen;
  P.Gen = Gen;
  P.FullRebuild(a);
  P.Gen = gen;
  return TCopy(a);
}

double ValueOf(const TCopy& C, const std::string& Name) {
  for (size_t i = 0; i < C.Names.size(); ++i)
    if (C.Names[i] == Name) return C.Values[i];
  return NAN;
}

TEST(PartialOutputRefresh, AReadRefreshesItsPosterAloneAndOtherEntriesStillGetTheRebuild) {
  TPosters P;
  TOutputParameterArray a;
  P.Attach(a);
  P.Gen = 2;
  a.MarkStale();
  const TCopy ref = Reference(P, 2);

  // A's entries, each way of reading one entry: A alone, once.
  const uint64_t before = a.Accesses();
  const int32_t n1 = a.GetOutputParameterArrayIndex("n1");
  ASSERT_GE(n1, 0);
  EXPECT_EQ(a.Value(n1), ValueOf(ref, "N1"));
  const int32_t w2 = a.GetOutputParameterArrayIndex("W2");
  EXPECT_EQ(a.Entry(w2).Value, ValueOf(ref, "W2"));
  EXPECT_EQ(a.Entry(w2).Scale, ref.Scales[w2]);
  // Counted as the reads of a fresh array are.
  EXPECT_EQ(a.Accesses(), before + 5);
  EXPECT_EQ(P.PartialRuns, 1);
  EXPECT_EQ(P.Asked, std::vector<TObject*>{&P.A});
  EXPECT_EQ(P.FullRuns, 0);
  EXPECT_TRUE(a.Stale());

  // Another entry: the rebuild, and then the whole array as the rebuild gives.
  EXPECT_EQ(a.Value(a.GetOutputParameterArrayIndex("PR")), ValueOf(ref, "PR"));
  EXPECT_EQ(P.FullRuns, 1);
  EXPECT_FALSE(a.Stale());
  EXPECT_TRUE(TCopy(a) == ref);
  EXPECT_EQ(P.PartialRuns, 1);

  // Marked stale again, A is asked again.
  P.Gen = 3;
  a.MarkStale();
  EXPECT_EQ(a.Value(a.GetOutputParameterArrayIndex("W2")), ValueOf(Reference(P, 3), "W2"));
  EXPECT_EQ(P.PartialRuns, 2);
  EXPECT_EQ(P.FullRuns, 1);
}

// Entries whose poster cannot be refreshed on its own, and accesses that need
// more than one entry, run the deferred rebuild without asking for one.
TEST(PartialOutputRefresh, WhatNeedsMoreThanOnePosterRunsTheRebuild) {
  const struct {
    const char* What;
    std::function<double(TOutputParameterArray&)> Read;
  } cases[] = {
      {"an entry two posters post",
       [](auto& a) { return a.Value(a.GetOutputParameterArrayIndex("Tt2")); }},
      {"another entry of a poster that shares one",
       [](auto& a) { return a.Value(a.GetOutputParameterArrayIndex("Tt3")); }},
      {"the other poster's", [](auto& a) { return a.Value(a.GetOutputParameterArrayIndex("PR")); }},
      {"a poster whose postings are split",
       [](auto& a) { return a.Value(a.GetOutputParameterArrayIndex("X2")); }},
      {"a poster that had a posting refused",
       [](auto& a) { return a.Value(a.GetOutputParameterArrayIndex("E1")); }},
      {"the flight conditions",
       [](auto& a) { return a.Value(a.GetOutputParameterArrayIndex("Tamb")); }},
      {"the global section", [](auto& a) { return a.Value(a.GetOutputParameterArrayIndex("FN")); }},
      {"a name not posted",
       [](auto& a) { return double(a.GetOutputParameterArrayIndex("NoSuchOutput")); }},
      {"the length", [](auto& a) { return double(a.Length()); }},
      {"iterating", [](auto& a) { return a.begin()->Value; }},
      {"an entry through operator[]", [](auto& a) { return a[1].Value; }},
  };
  for (const auto& c : cases) {
    TPosters P;
    TOutputParameterArray a;
    P.Attach(a);
    P.Gen = 2;
    a.MarkStale();
    c.Read(a);
    EXPECT_EQ(P.FullRuns, 1) << c.What;
    EXPECT_TRUE(P.Asked.empty()) << c.What;
    EXPECT_FALSE(a.Stale()) << c.What;
    EXPECT_TRUE(TCopy(a) == Reference(P, 2)) << c.What;
  }
}

// After a poster refreshed alone, the deferred rebuild leaves the array as
// a rebuild at the first access would have: same names, values, length and
// record, so that the later values-only rebuilds still repeat it; a value
// written to the refreshed entry stays, as it would on a rebuilt array.
TEST(PartialOutputRefresh, ARefreshAloneThenTheRebuildIsTheRebuildAlone) {
  for (const bool write : {false, true}) {
    TPosters P;
    TOutputParameterArray a;
    P.Attach(a);
    P.Gen = 2;
    a.MarkStale();
    ASSERT_TRUE(a.UpdateOutputParameterArrayValue("N1", write ? -7.0 : P.V(10)));
    if (write) a.SetValue(a.GetOutputParameterArrayIndex("W2"), -8.0);
    EXPECT_EQ(P.PartialRuns, 1);
    EXPECT_EQ(P.FullRuns, 0);
    a.Refresh();
    EXPECT_EQ(P.FullRuns, 1);

    TCopy ref = Reference(P, 2);
    if (write) {
      ref.Values[a.GetOutputParameterArrayIndex("N1")] = -7.0;
      ref.Values[a.GetOutputParameterArrayIndex("W2")] = -8.0;
    }
    EXPECT_TRUE(TCopy(a) == ref) << write;

    // The record stands: the next passes rebuild values only, to the same.
    for (int gen = 3; gen <= 4; ++gen) {
      P.Gen = gen;
      a.CalcMode = cmSteadyState;
      ASSERT_TRUE(a.BeginValuesRebuild());
      P.Post(a, false);
      EXPECT_TRUE(a.EndValuesRebuild()) << write << " " << gen;
      EXPECT_TRUE(TCopy(a) == Reference(P, gen)) << write << " " << gen;
    }
  }
}

// A poster whose refresh does not repeat its recorded postings (one more,
// one less, another unit) or that reads the array while posting cannot
// stand for the rebuild: the rebuild follows, and the reader sees its
// figures.
TEST(PartialOutputRefresh, ARefreshThatDoesNotRepeatTheRecordFallsBackToTheRebuild) {
  const struct {
    const char* What;
    int Extra;
    bool Reads;
    TUnitSystem Units;
  } cases[] = {{"one posting more", 1, false, usSI},
               {"one posting less", -1, false, usSI},
               {"a read of the array", 0, true, usSI},
               {"another unit", 0, false, usImperial}};
  for (const auto& c : cases) {
    TPosters P;
    TOutputParameterArray a;
    P.Attach(a);
    P.Gen = 2;
    P.AExtra = c.Extra;
    P.AReads = c.Reads;
    P.AUnits = c.Units;
    P.ValuesOnly = c.Units == usSI;
    a.MarkStale();
    const double n1 = a.Value(a.GetOutputParameterArrayIndex("N1"));
    EXPECT_EQ(P.PartialRuns, 1) << c.What;
    EXPECT_EQ(P.FullRuns, 1) << c.What;
    EXPECT_FALSE(a.Stale()) << c.What;
    EXPECT_EQ(n1, ValueOf(Reference(P, 2), "N1")) << c.What;
    EXPECT_TRUE(TCopy(a) == Reference(P, 2)) << c.What;
  }
}

// Without a handler, or while the array is fresh, nothing is asked.
TEST(PartialOutputRefresh, AFreshArrayOrOneWithoutAHandlerAsksNothing) {
  TPosters P;
  TOutputParameterArray a;
  P.Attach(a);
  P.Gen = 2;
  EXPECT_EQ(a.Value(a.GetOutputParameterArrayIndex("N1")), ValueOf(Reference(P, 1), "N1"));
  EXPECT_EQ(P.PartialRuns + P.FullRuns, 0);
  // Not asked to refresh, a poster cannot start one.
  EXPECT_FALSE(a.BeginOwnerRefresh(&P.A));
  a.MarkStale();
  EXPECT_FALSE(a.BeginOwnerRefresh(&P.A));
  a.OnStalePartialAccess = nullptr;
  EXPECT_EQ(a.Value(a.GetOutputParameterArrayIndex("N1")), ValueOf(Reference(P, 2), "N1"));
  EXPECT_EQ(P.FullRuns, 1);
  EXPECT_EQ(P.PartialRuns, 0);
}

} // namespace
