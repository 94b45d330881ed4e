// The output options' remote pages list the output checks of the components
// and of the flight conditions. The lists are stored fields of every option
// set: their names, order, captions and initial states must stay as they are
// whichever class contributes a check.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/XmlDoc.h"
#include "source/output/OutputOptions.h"

namespace {

// One expected row of a remote page. The three fields match what Describe prints for a live check,
// so a row and a TCheckFld are compared as the same line of text.
struct RemoteRow {
  const char* Name;
  const char* Caption;
  bool Checked;
};

// The components remote, as stored projects hold it.
const RemoteRow ComponentRows[] = {{"Ocompnrs", "Comp. ID", true},
                                   {"Ostatnrs", "Station nrs.", true},
                                   {"Optin", "Optin", false},
                                   {"Optout", "Optout", false},
                                   {"Opsin", "Opsin", false},
                                   {"Opsout", "Opsout", false},
                                   {"Opr", "Opr", false},
                                   {"Odp", "Odp", false},
                                   {"Ottin", "Ottin", false},
                                   {"Ottout", "Ottout", false},
                                   {"Otsout", "Otsout", false},
                                   {"Otsin", "Otsin", false},
                                   {"Odt", "Odt", false},
                                   {"Owin", "Owin", false},
                                   {"Owout", "Owout", false},
                                   {"Owcin", "Owcin", false},
                                   {"Omach", "Omach", false},
                                   {"Ov", "Ov", false},
                                   {"Oa", "Oa", false},
                                   {"OHSin", "OHSin", false},
                                   {"OHSout", "OHSout", false},
                                   {"Odhds", "Odhds", false},
                                   {"Ovoldyn", "Ovoldyn", false},
                                   {"Oheatsink", "Oheatsink", false},
                                   {"OHeatX", "OHeatX", false},
                                   {"OGCin", "OGCin", false},
                                   {"OGCout", "OGCout", false},
                                   {"OCpGmRhoRin", "OCpGmRhoRin", false},
                                   {"OCpGmRhoRout", "OCpGmRhoRout", false},
                                   {"ORNIRein", "ORNIRein", false},
                                   {"ORNIReout", "ORNIReout", false},
                                   {"Owbleed", "Owbleed", false},
                                   {"Owfrac", "Owfrac", false},
                                   {"Otbleed", "Otbleed", false},
                                   {"Ohbleed", "Ohbleed", false},
                                   {"Opbleed", "Opbleed", false},
                                   {"Oncperc", "Oncperc", false},
                                   {"Odhw", "Odhw", false},
                                   {"Oeta", "Oeta", false},
                                   {"Otq", "Otq", false},
                                   {"Obetamap", "Obetamap", false},
                                   {"Oetapoly", "Oetapoly", false},
                                   {"OWerr", "OWerr", false},
                                   {"Oncomprpm", "Oncomprpm", false},
                                   {"Oncompperc", "Oncompperc", false},
                                   {"Osm", "Osm", false},
                                   {"OIGVangleCheckFld", "OIGVangleCheckFld", false},
                                   {"Omapscalefact", "Omapscalefact", false},
                                   {"Omappars", "Omappars", false},
                                   {"Onrpm", "Onrpm", false},
                                   {"Onperc", "Onperc", false}};

// The flight conditions remote.
const RemoteRow FlightRows[] = {{"Ozp", "Altitude", false},
                                {"Odts", "dTs", false},
                                {"Ops", "Ps", false},
                                {"Ots", "Ts", false},
                                {"Orho", "Rho", false},
                                {"Omn", "Mach", false},
                                {"Ovt", "Vt", false},
                                {"Ovc", "Vc", false},
                                {"Opdyn", "q [Pa]", false},
                                {"OGC", "Species in Model Output", false},
                                {"Ohummass", "Hum. mass", false},
                                {"OHumvol", "Hum. vol", false},
                                {"OHumrel", "Hum. rel", false},
                                {"Ompercliquid", "Mliquid", false},
                                {"Opt", "Pt", false},
                                {"Ott", "Tt", false}};

// Turns a list of checks into one string with a line per check, in list order. The second row of
// the components list becomes "Ostatnrs|Station nrs.|1". Comparing whole strings lets one
// assertion catch a moved, missing, added or renamed check as well as a changed caption or state.
std::string Describe(const std::vector<TCheckFld*>& Flds) {
  std::string s;
  for (TCheckFld* f : Flds)
    s += f->Name() + "|" + f->Caption() + "|" + (f->Checked() ? "1" : "0") + "\n";
  return s;
}

// The expected side of the comparison. Its line format must stay identical to that of the overload
// above, or rows that agree would be reported as different. N is deduced from the array, so adding
// a row to a table needs no count to be updated.
template <size_t N> std::string Describe(const RemoteRow (&Rows)[N]) {
  std::string s;
  for (const RemoteRow& r : Rows)
    s += std::string(r.Name) + "|" + r.Caption + "|" + (r.Checked ? "1" : "0") + "\n";
  return s;
}

// Pins the two lists twice: first as the fields of a new option set, then as the order in which
// those fields are written to XML. A deliberate change to a list has to be made in the tables
// above too.
TEST(OutputListsTest, RemoteListsKeepTheirNamesOrderCaptionsAndStates) {
  zol::test::DialogScope dialogs;
  std::unique_ptr<TOutputOptions> o(NewComponent<TOutputOptions>(nullptr));
  EXPECT_EQ(Describe(o->ComponentRemoteFlds), Describe(ComponentRows));
  EXPECT_EQ(Describe(o->FlightRemoteFlds), Describe(FlightRows));
  // Component checks must also allow the grayed third state, which Describe does not print and so
  // has to be tested apart. The flight condition checks are not held to this.
  for (TCheckFld* f : o->ComponentRemoteFlds)
    EXPECT_TRUE(f->AllowGrayed) << f->Name();

  // Stored in the option set in list order, the components' before the
  // flight conditions'.
  TXmlDocument doc;
  o->WriteToXML(doc.New("OutpOptions"));
  const std::string xml = doc.WriteToString(false);
  // Position from which the next name is searched. It moves forward through both loops below,
  // which is what turns a test for presence into a test for order.
  size_t at = 0;
  // Finds the next stored name at or after the current position. ASSERT_NE leaves just this
  // lambda, so after a failure the position stays where it was and the loops go on to report
  // further missing names.
  auto expectNext = [&](const char* Name) {
    // A field may appear as a quoted name or as an element tag, so both forms are tried. The
    // delimiters on both sides keep a short name from matching inside a longer one, such as Ott in
    // Ottin.
    const size_t p = xml.find(std::string("\"") + Name + "\"", at);
    const size_t q = xml.find(std::string("<") + Name + ">", at);
    // npos is the largest size_t, so the minimum is the form that was found, or the earlier of the
    // two. It is npos just when neither form occurs.
    const size_t found = std::min(p, q);
    ASSERT_NE(found, std::string::npos) << Name << " not stored after position " << at;
    at = found + 1;
  };
  for (const RemoteRow& r : ComponentRows)
    expectNext(r.Name);
  // Goes on from the position the components loop reached, so a flight condition stored before the
  // last component check is not found and fails.
  for (const RemoteRow& r : FlightRows)
    expectNext(r.Name);
}

// A check listed twice (a subclass declaring a row its base lists already)
// keeps its first place: the remote shows it once, where it always stood.
TEST(OutputListsTest, ACheckListedAgainKeepsItsFirstPlace) {
  // Reads the registered checks afresh on each call, so the same lambda gives the list before and
  // after the registration.
  auto names = [] {
    std::string s;
    for (const TRemoteOutputCheck& r : RemoteOutputChecks())
      s += std::string(r.Name) + " ";
    return s;
  };
  const std::string before = names();
  // Osm is already listed, and the new row differs from it in asking for place 1. The call still
  // has to return true, while the names keep their order and Osm is not repeated. Only names are
  // compared here, so the Checked value of the repeated row plays no part.
  EXPECT_TRUE(RegisterRemoteOutputChecks({{.Name = "Osm", .Place = 1, .Checked = true}}));
  EXPECT_EQ(names(), before);
}

} // namespace
