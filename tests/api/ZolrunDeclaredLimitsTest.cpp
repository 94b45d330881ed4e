// What a component's number fields may hold, as each form declares it, is
// applied where zolrun reads a project: every declared limit of every
// component on the palette, a value just beyond it stored in the project, is
// refused with the field and component named, and the project does not
// load; the bound itself loads. A declared minimum above 0 (the fuel's
// heating value's 1e6, a fan's pressure ratio's 1) was lost when the field
// was made, and 5e5 J/kg loaded and ran. So do the limits that keep a field
// to what it can physically hold: a nozzle's velocity and thrust
// coefficients at most 1, a compressor's pressure ratio at least 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "GasioTestComps.h"
#include "SampleProject.h"
#include "TestSupport.h"
#include "ZolrunChild.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "source/framework/CompLib.h"
#include "source/framework/ZOLcompform.h"
#include "source/model/ProjectDoc.h"
#include "vcl/FormBuilder.h"

using namespace zol::test;

namespace {

const std::string Sample = std::string(ZOL_EXAMPLES_DIR) + "/turbojet.mxl";

// The tables a form was built from: the member is the class's own, read
// through a class of ours derived from it.
struct TDeclaredOf : TZOLcompform {
  static constexpr auto Tables = &TDeclaredOf::FDeclaredInputs;
};

// One declared bound of a number field of a palette class.
struct TBound {
  std::string FormClass, Type, Field;
  long double Min, Max;
  bool Integer;
};

// Bounds beyond this stand for "none".
bool Real(long double B) {
  return std::fabs(B) < 1e300L;
}

// Every number row of every palette class's declared tables with a bound.
std::vector<TBound> DeclaredBounds() {
  std::vector<TBound> bounds;
  TGasioTestModel t;
  int n = 0;
  for (TZOLcomp* tmpl : ComponentLibrary()->Templates()) {
    const std::string cls = tmpl->Formclassname();
    if (tmpl->CompType() == ctLineLink || cls.empty()) continue;
    auto* form = dynamic_cast<TZOLcompform*>(t.Builder.Add(cls, "L" + std::to_string(n++)));
    if (!form) continue; // a template of a class this library does not hold
    for (const TInputDecls* decls : form->*TDeclaredOf::Tables)
      for (const TInputDecl& d : *decls) {
        if (InputKindOf(d) != ikNum || !DeclaredNum(form, d)) continue;
        if (!Real(d.Min) && !Real(d.Max)) continue;
        bounds.push_back({cls, CompTypeName(tmpl->CompType()), d.ID, d.Min, d.Max, d.Integer});
      }
  }
  return bounds;
}

std::string Number(long double V) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.21Lg", V); // as the field holds it
  return buf;
}

// The bound a field holds: a whole-number field keeps its range within
// what its data type holds.
long double Bound(const TBound& B, bool Below) {
  const long double b = Below ? B.Min : B.Max;
  if (!B.Integer) return b;
  return Below ? std::max(b, -2147483647.0L) : std::min(b, 2147483647.0L);
}

// A value just beyond the bound (below a minimum, above a maximum).
long double Beyond(const TBound& B, bool Below) {
  const long double b = Bound(B, Below);
  const long double step = B.Integer ? 1 : std::max(std::fabs(b) * 1e-6L, 1e-6L);
  return Below ? b - step : b + step;
}

// The sample turbojet with a component of each class named, holding the
// fields given (ID -> stored text), added to its base configuration.
struct TAdded {
  std::string Name, FormClass, Type;
  std::vector<std::pair<std::string, std::string>> Fields;
};

std::string WithComponents(const std::vector<TAdded>& Added) {
  std::string xml = ReadFileBytes(Sample);
  const std::string count = "<NrOfModelComponents>6</NrOfModelComponents>";
  const size_t c = xml.find(count);
  EXPECT_NE(c, std::string::npos);
  if (c == std::string::npos) return xml;
  xml.replace(c, count.size(),
              "<NrOfModelComponents>" + std::to_string(6 + Added.size()) +
                  "</NrOfModelComponents>");
  std::string blocks;
  for (const TAdded& a : Added) {
    blocks += "<TZOLcomp ID=\"" + a.Name + "\" CompType=\"" + a.Type + "\" FormClassName=\"" +
              a.FormClass + "\"><CompForm>";
    for (const auto& [id, value] : a.Fields)
      blocks +=
          "<INumFld ID=\"" + id + "\" ClassName=\"TNumFld\"><Value>" + value + "</Value></INumFld>";
    blocks += "</CompForm></TZOLcomp>";
  }
  xml.insert(xml.find("</Components>"), blocks);
  return xml;
}

// The refusals of a field's value (which name the field, its value, the
// form and its range).
size_t Refusals(const std::vector<std::string>& Lines, const std::string& Field) {
  return static_cast<size_t>(std::count_if(Lines.begin(), Lines.end(), [&](const std::string& l) {
    return l.rfind("[Error] Value of " + Field + " (=", 0) == 0 &&
           l.find(" must be between ") != std::string::npos;
  }));
}

} // namespace

TEST(ZolrunDeclaredLimits, EveryDeclaredLimitIsAppliedWhereTheProjectIsRead) {
  const std::vector<TBound> bounds = DeclaredBounds();
  // The limits that were lost or missing are among them.
  const auto has = [&](const char* Cls, const char* Field, long double Min, long double Max) {
    return std::any_of(bounds.begin(), bounds.end(), [&](const TBound& b) {
      return SameText(b.FormClass, Cls) && b.Field == Field && b.Min == Min && b.Max == Max;
    });
  };
  EXPECT_TRUE(has("TCombustor", "LHVdes", 1e6, 1.7e308));
  EXPECT_TRUE(has("TComprform", "PRdes", 1, 1.7e308));
  EXPECT_TRUE(has("TExhNozzleForm", "Cvjet", 0, 1));
  EXPECT_TRUE(has("TExhNozzleForm", "CXInpFld", 0, 1));
  ASSERT_GT(bounds.size(), 100u);

  zol::test::TempDir dir;
  // Each side in a project of its own, a component per class holding every
  // field of that class just beyond its bound (the bound itself): the load
  // tells each refusal, so one run covers them all.
  for (const bool below : {true, false}) {
    for (const bool beyond : {true, false}) {
      SCOPED_TRACE(std::string(below ? "minimum" : "maximum") + (beyond ? ", beyond" : ", at"));
      std::map<std::string, TAdded> byClass;
      std::vector<const TBound*> told;
      for (const TBound& b : bounds) {
        const long double bound = below ? b.Min : b.Max;
        if (!Real(bound)) continue;
        TAdded& a = byClass[b.FormClass];
        if (a.Name.empty()) a.Name = "L" + std::to_string(byClass.size());
        a.FormClass = b.FormClass;
        a.Type = b.Type;
        a.Fields.push_back({b.Field, Number(beyond ? Beyond(b, below) : Bound(b, below))});
        told.push_back(&b);
      }
      std::vector<TAdded> added;
      for (auto& [cls, a] : byClass)
        added.push_back(a);
      const std::string file = ProjectBesideMaps(
          dir, std::string(below ? "min" : "max") + (beyond ? "-beyond" : "-at") + ".mxl",
          WithComponents(added));
      const TRun r = Zolrun(dir, {file, "--design"});
      const auto lines = Lines(r.Err);
      if (!beyond) {
        EXPECT_EQ(r.Err.find("refused"), std::string::npos) << r.Err;
        EXPECT_EQ(r.Err.find("must be between"), std::string::npos) << r.Err;
        continue;
      }
      EXPECT_EQ(r.Status, 1) << r.Err;
      EXPECT_EQ(r.Out, "");
      // Each field once for each component holding it beyond its bound.
      std::map<std::string, size_t> perField;
      for (const TBound* b : told)
        ++perField[b->Field];
      for (const auto& [field, n] : perField) {
        std::string where;
        for (const TBound* b : told)
          if (b->Field == field)
            where += " " + b->FormClass + " (" + Number(b->Min) + " .. " + Number(b->Max) + ")";
        EXPECT_EQ(Refusals(lines, field), n) << field << " of" << where;
      }
      const std::string summary =
          "[Error] The project " + file +
          ", case 'Design', was not loaded: " + std::to_string(told.size()) +
          " of its values were refused.";
      EXPECT_EQ(std::count(lines.begin(), lines.end(), summary), 1) << summary << "\n" << r.Err;
    }
  }
}

// The values of the issue's own examples, in the sample's own components:
// each refused where the project is read, naming its field and component;
// none of them runs. They loaded and ran: a heating value below the field's
// minimum, a nozzle making 9.6 % more thrust from a velocity coefficient of
// 1.5, a compressor pressure ratio of -2 or 0 failing later on a
// temperature of 0 K.
TEST(ZolrunDeclaredLimits, NonsenseInTheSampleIsRefusedAtLoad) {
  zol::test::TempDir dir;
  const std::string sample = ReadFileBytes(Sample);
  const struct {
    std::string Component, Field, Value;
  } cases[] = {
      {"Combustor", "LHVdes", "500000"}, {"Combustor", "LHVdes", "0"},
      {"Combustor", "ETAisdes", "1.2"},  {"Nozzle", "Cvjet", "1.5"},
      {"Nozzle", "CXInpFld", "1.1"},     {"Nozzle", "Cvjet_OD", "1.5"},
      {"Nozzle", "CxInpFld_OD", "1.5"},  {"Compressor", "PRdes", "-2"},
      {"Compressor", "PRdes", "0"},      {"Compressor", "PRdes", "0.9"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Component + "." + c.Field + "=" + c.Value);
    std::string xml = sample;
    const size_t comp = xml.find("<TZOLcomp ID=\"" + c.Component + "\"");
    ASSERT_NE(comp, std::string::npos);
    const std::string head = "<INumFld ID=\"" + c.Field + "\" ClassName=\"TNumFld\"><Value>";
    const size_t at = xml.find(head, comp);
    ASSERT_NE(at, std::string::npos);
    const size_t v = at + head.size();
    xml.replace(v, xml.find('<', v) - v, c.Value);
    const std::string file = ProjectBesideMaps(dir, "nonsense" + std::to_string(n++) + ".mxl", xml);
    for (const char* run : {"--design", "--list"}) {
      const TRun r = Zolrun(dir, {file, run});
      EXPECT_EQ(r.Status, 1) << r.Err;
      const auto lines = Lines(r.Err);
      EXPECT_EQ(Refusals(lines, c.Field), 1u) << r.Err;
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), "zolrun: cannot load the project " + file);
    }
  }
}
