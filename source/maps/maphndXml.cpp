// Maps embedded in the project document: the TMap element of a component's
// node and the TMapGrid element that holds a grid of cell maps.
//
//   <TMap ID="Map" ClassName="TCompressorMap" NoMSND="" MapCodeStr="99">
//     <Description>title</Description>
//     <Reynolds><Count>4</Count><Values>0.1;1;1;1</Values></Reynolds>
//     <CrossTable ID="Mass Flow" Xdim="5" Ydim="10">
//       <Xvals>0;0.25;...&#13;&#10;</Xvals> <Yvals>...</Yvals>
//       <Tablevals>v11;v12;...;&#13;&#10;v21;...</Tablevals>
//     </CrossTable>
//     <Table ID="SurgeLine" Nrows="10"><Tablevals>x1;y1;&#13;&#10;x2;y2</Tablevals></Table>
//   </TMap>
//
// Line ends inside the value lists are the literal text "&#13;&#10;" (which
// the XML writer escapes again); they are layout only. Names are matched
// without regard to case; numbers are written with 15 significant digits and
// a point, and read with a point or a comma.
#include <cmath>

#include "platform/Dialogs.h"
#include "platform/Grids.h"
#include "platform/SysUtils.h"
#include "source/maps/maphnd.h"

// Moves maps between their in-memory arrays and XML elements, checking counts and numbers on the
// way in. ReadFromXML reads the shared header and then calls ReadAllXMLTables, where a derived
// class adds its own tables to those of its base, except that the turbine map sets its own order.
// Between the project and a map stands a separate document: loading parses the element into it,
// and saving takes two steps, first filling that document from the arrays and then copying it into
// the project. Map grids work the same way with a document owned by the caller, one child element
// per cell. Value arrays count from 1, parsed lists from 0.
TXmlNode XmlChildCI(TXmlNode n, const std::string& name) {
  if (!n) return {};
  for (const TXmlNode& c : n.Children())
    if (SameText(c.Name(), name)) return c;
  return {};
}

// The default is returned only when the node is null or has no such attribute; an attribute that
// is present but empty yields the empty string.
std::string XmlAttrCI(TXmlNode n, const std::string& name, const std::string& def) {
  for (int i = 0; n && i < n.AttributeCount(); ++i)
    if (SameText(n.AttributeName(i), name)) return n.AttributeValue(i);
  return def;
}

namespace {

const char* const kXmlLineEnd = "&#13;&#10;";

TXmlNode ChildCI(TXmlNode n, const std::string& name) {
  return XmlChildCI(n, name);
}

std::string AttrCI(TXmlNode n, const std::string& name, const std::string& def = "") {
  return XmlAttrCI(n, name, def);
}

// Tells an absent attribute from an empty one, which AttrCI with its empty default cannot do.
bool HasAttrCI(TXmlNode n, const std::string& name) {
  for (int i = 0; n && i < n.AttributeCount(); ++i)
    if (SameText(n.AttributeName(i), name)) return true;
  return false;
}

// The first direct child named name whose ID is id.
TXmlNode ChildWithID(TXmlNode n, const std::string& name, const std::string& id) {
  if (!n) return {};
  // Only the element name ignores case. The ID must match exactly, so a table with the ID
  // "surgeline" is not found as "SurgeLine".
  for (const TXmlNode& c : n.Children())
    if (SameText(c.Name(), name) && AttrCI(c, "ID") == id) return c;
  return {};
}

// The same anywhere below n, depth first.
TXmlNode DescendantWithID(TXmlNode n, const std::string& name, const std::string& id) {
  if (!n) return {};
  for (const TXmlNode& c : n.Children()) {
    if (SameText(c.Name(), name) && AttrCI(c, "ID") == id) return c;
    // A child's whole subtree is searched before its next sibling, so a match nested in the first
    // child wins over a direct match that comes second. The result may therefore lie deeper than
    // n's own children, and removing it has to go through its own parent.
    if (TXmlNode d = DescendantWithID(c, name, id)) return d;
  }
  return {};
}

std::string Num(double v) {
  return FloatToStr(v, MapFormatSettings());
}

// Appends an item to a ";"-separated list.
void AppendItem(std::string& list, bool separate, const std::string& item) {
  if (separate) list += ';';
  list += item;
}

// The default covers an absent attribute as well as one that is no integer. Callers pick it to
// suit their check: -1 for Nrows, which the pair table reader refuses, and 0 for Xdim and Ydim.
int32_t IntAttr(TXmlNode n, const std::string& name, int32_t def) {
  int32_t v;
  return TryStrToInt(Trim(AttrCI(n, name)), v) ? v : def;
}

// Makes target a copy of source: its attributes (source's first, then the
// target's own extra ones are dropped) and children.
void CopyElementInto(TXmlNode target, TXmlNode source) {
  // Index 0 is deleted over and over because the remaining attributes move down after each
  // deletion. The target is emptied before anything is copied, so source must not be the target
  // itself or lie inside it.
  while (target.AttributeCount() > 0)
    target.DeleteAttribute(target.AttributeName(0));
  target.DeleteChildren();
  for (int i = 0; i < source.AttributeCount(); ++i)
    target.SetAttribute(source.AttributeName(i), source.AttributeValue(i));
  for (const TXmlNode& c : source.Children())
    target.NodeCopy(c);
}

// The items of a value list: line ends restored, split at ";", each item
// trimmed of blanks and line ends, a trailing empty item dropped.
std::vector<std::string> SplitStringToList(const std::string& Text) {
  const std::string s = StringReplace(Trim(Text), kXmlLineEnd, "\r\n", {rfReplaceAll});
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t p = s.find(';', start);
    items.push_back(Trim(s.substr(start, p == std::string::npos ? std::string::npos : p - start)));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  if (!items.empty() && items.back().empty()) items.pop_back();
  return items;
}

// The numbers of element elem of n, which must be count: a missing element,
// another number of items or an item that is no number is warned about with
// the list's name and kind ("array ", "table ") and fails.
bool ReadXMLList(TMap* m, TXmlNode n, const std::string& elem, const std::string& what,
                 const std::string& kind, int64_t count, std::vector<double>& out) {
  const TXmlNode e = ChildCI(n, elem);
  const std::vector<std::string> items =
      e ? SplitStringToList(e.Value()) : std::vector<std::string>{};
  // The count is compared as a 64-bit number and must match exactly, so surplus items are refused
  // as well as missing ones. A negative count never matches, which lets a caller force a refusal.
  // A count of 0 needs the element to be present but without items.
  if (!e || static_cast<int64_t>(items.size()) != count) {
    MessageDlg("Not enough parameters in \"" + what + "\" " + kind + "\r\n" + "in crosstable " +
                   m->IDstring,
               mtWarning, {mbOK}, 0);
    return false;
  }
  // The output is filled while parsing, so after a failure it may hold the numbers before the bad
  // item; callers use it only when the result is true.
  out.resize(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    if (!TryStrToDoubleAnyLocale(items[i], out[i])) {
      MessageDlg("Parsing string to float in \"" + what + "\" " + kind + "\r\n" + "in crosstable " +
                     m->IDstring + " failed!",
                 mtWarning, {mbOK}, 0);
      return false;
    }
  return true;
}

// An argument list into target[1..count], as far as capacity reaches.
bool ReadXMLValuesArray(TMap* m, TXmlNode n, const std::string& elem, const std::string& what,
                        int32_t count, int32_t capacity, double* target) {
  std::vector<double> v;
  if (!ReadXMLList(m, n, elem, what, "array ", count, v)) return false;
  // The list must hold all count items even where fewer are stored: with count 12 and capacity 10,
  // twelve numbers must parse and the first ten are kept. Element 0 of target is left alone.
  for (int32_t i = 1; i <= std::min(count, capacity); ++i)
    target[i] = v[i - 1];
  return true;
}

} // namespace

// ---- header
// --------------------------------------------------------------------------------------

bool TMap::OpenMapFromXML_ReadMapHeader_and_ReynoldsIndexData(TXmlNode AnXmlNode) {
  // Set before the first check, because the messages here and in the table readers name the map by
  // this string. MapLoaded is cleared at the same point, so a read that stops early does not leave
  // the flag from a previous map.
  IDstring = "XML file \"" + MapFilename + "\"";
  MapLoaded = false;
  ErrorStr.clear();
  // At most three characters are kept and compared without trimming: "99" passes, while "990" and
  // "99 x", which is cut to "99 ", are refused.
  MapCodeStr = AttrCI(AnXmlNode, "MapCodeStr").substr(0, 3);
  if (MapCodeStr != "99") {
    ErrorStr = "Invalid first line map code string: \"" + MapCodeStr + "\"" + "\r\n" + "in " +
               IDstring + "\r" + "(should be an integer usually 99)";
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81205);
    return false;
  }
  Description = ChildCI(AnXmlNode, "Description").Value();
  // The element is optional; without it the map keeps the Reynolds values it already has. Once
  // present, it must be complete.
  if (const TXmlNode rey = ChildCI(AnXmlNode, "Reynolds")) {
    const std::vector<std::string> items = SplitStringToList(ChildCI(rey, "Values").Value());
    int32_t count;
    // Four values are needed, whatever the count claims.
    if (!TryStrToInt(Trim(ChildCI(rey, "Count").Value()), count) ||
        static_cast<int32_t>(items.size()) != count || count < 4) {
      ErrorStr = "Not enough parameters in Reynolds index \r\ndata array in " + IDstring;
      MessageDlg(ErrorStr, mtWarning, {mbOK}, 0);
      return false;
    }
    // Parsed into a local array first, so the four members change together or not at all. The
    // order is index, factor array entry, index, factor array entry: "0.1;1;1;1" sets RNI[1] to
    // 0.1 and the other three to 1. Items after the fourth are counted but not used.
    double v[4];
    for (int i = 0; i < 4; ++i)
      if (!TryStrToDoubleAnyLocale(items[i], v[i])) return false;
    RNI[1] = v[0];
    f_RNI[1] = v[1];
    RNI[2] = v[2];
    f_RNI[2] = v[3];
  }
  return true;
}

void TMap::WriteXML_MapHeader_and_ReynoldsIndexData(TXmlNode AnXmlNode) {
  AnXmlNode.SetAttribute("MapCodeStr", Trim(MapCodeStr));
  AnXmlNode.WriteString("Description", Trim(Description));
  TXmlNode rey = AnXmlNode.NodeFindOrCreate("Reynolds");
  rey.WriteString("Count", "4");
  rey.WriteString("Values",
                  Num(RNI[1]) + ";" + Num(f_RNI[1]) + ";" + Num(RNI[2]) + ";" + Num(f_RNI[2]));
}

// ---- pair tables
// ---------------------------------------------------------------------------------

bool TMap::ReadXMLPairTable(TXmlNode TableNode, int32_t& Count, double* X, double* Y) {
  Count = IntAttr(TableNode, "Nrows", -1);
  const std::vector<std::string> items = SplitStringToList(ChildCI(TableNode, "Tablevals").Value());
  // The upper limit on Count protects the caller's fixed arrays and also keeps 2 * Count from
  // overflowing, so it has to be tested before the product. A missing Nrows arrives as -1 and is
  // refused here. Count is an output and keeps the announced number even when the table is
  // refused.
  if (Count < 0 || Count > MaxMapRows || static_cast<int32_t>(items.size()) != 2 * Count) {
    MessageDlg("Not enough values in table \r\n" + IDstring, mtWarning, {mbOK}, 0);
    return false;
  }
  // Pair i sits at items 2i-2 and 2i-1, so pair 1 uses items 0 and 1, and pair 2 uses items 2 and
  // 3. The pairs go straight into the caller's arrays, which may be partly overwritten when a bad
  // number ends the loop.
  for (int32_t i = 1; i <= Count; ++i)
    if (!TryStrToDoubleAnyLocale(items[2 * i - 2], X[i]) ||
        !TryStrToDoubleAnyLocale(items[2 * i - 1], Y[i]))
      return false;
  return true;
}

void TMap::WriteXMLPairTable(TXmlNode TableNode, const std::string& ID, int32_t Count,
                             const double* X, const double* Y) {
  TableNode.SetAttribute("ID", ID);
  TableNode.SetAttribute("Nrows", IntToStr(Count));
  std::string s;
  for (int32_t i = 1; i <= Count; ++i) {
    s += Num(X[i]) + ";" + Num(Y[i]);
    // The separator stands between pairs and not after the last one, so two pairs split into
    // exactly four items.
    if (i < Count) s += std::string(";") + kXmlLineEnd;
  }
  TableNode.WriteString("Tablevals", s);
}

// ---- 1-D map
// ------------------------------------------------------------------------------------------

bool TMap1in_1out::ReadFromXML(TXmlNode AnXmlNode) {
  FTextReadKey.clear();
  if (!OpenMapFromXML_ReadMapHeader_and_ReynoldsIndexData(AnXmlNode)) return false;
  int32_t n = 0;
  const TXmlNode t = ChildCI(AnXmlNode, "Table");
  if (!t || !ReadXMLPairTable(t, n, InC1.Writable().data(), OutC1.Writable().data())) return false;
  // The row count is taken over only after the whole table has parsed. A table of zero rows reads
  // successfully but leaves the map unloaded, so a true result does not by itself mean there is
  // data.
  Nrows = n;
  MapLoaded = Nrows > 0;
  return true;
}

bool TMap1in_1out::WriteToXML(TXmlNode AnXmlNode) {
  WriteXML_MapHeader_and_ReynoldsIndexData(AnXmlNode);
  WriteXMLPairTable(AnXmlNode.NodeFindOrCreate("Table"), "MapTable", Nrows, InC1.data(),
                    OutC1.data());
  return true;
}

// ---- cross tables
// ---------------------------------------------------------------------------------------

bool TMap2in_1out::ReadXMLCrossTable(TXmlNode AnXmlNode, const std::string& Keyword,
                                     TCrossTable& Vals) {
  const TXmlNode t = ChildWithID(AnXmlNode, "CrossTable", Keyword);
  if (!t) return true; // an absent table leaves its values as they are
  const int32_t xdim = IntAttr(t, "Xdim", 0);
  const int32_t ydim = IntAttr(t, "Ydim", 0);
  // The announced grid is checked against the arrays, and the whole table
  // read, before the map takes any of it: the map never holds the counts of
  // a refused table (and a refused read leaves it empty).
  if (!CheckGridCounts(ydim, xdim)) return false;
  TRowarray xargs{};
  TColarray yargs{};
  // Values row by row, laid out by this table's own dimensions.
  std::vector<double> v;
  if (!ReadXMLValuesArray(this, t, "Xvals", "X (Argument) Values", xdim, MaxMapCols,
                          xargs.data()) ||
      !ReadXMLValuesArray(this, t, "Yvals", "Y (Parameter) Values", ydim, MaxMapRows,
                          yargs.data()) ||
      !ReadXMLList(this, t, "Tablevals", "Function Values", "table ", int64_t{xdim} * ydim, v))
    return false;
  AcceptGridCounts(ydim, xdim);
  AcceptColumnArgs(xdim, xargs);
  AcceptRowArgs(ydim, yargs);
  // With xdim 5, row 2 column 1 comes from item 5, the sixth value. The list length was checked
  // against xdim times ydim above, so the index stays in range for the whole loop.
  for (int32_t r = 1; r <= ydim; ++r)
    for (int32_t c = 1; c <= xdim; ++c)
      Vals[r][c] = v[static_cast<size_t>(r - 1) * xdim + c - 1];
  return true;
}

void TMap2in_1out::WriteXMLCrossTable(TXmlNode AnXmlNode, const std::string& Keyword,
                                      const TCrossTable& Vals) {
  // An existing table with this ID is overwritten in place, so saving again does not add a second
  // one. Each cross table gets the map's common Xin and Yin written out again, with the same Ncols
  // and Nrows.
  TXmlNode t = DescendantWithID(AnXmlNode, "CrossTable", Keyword);
  if (!t) t = AnXmlNode.NodeNew("CrossTable");
  t.SetAttribute("ID", Keyword);
  t.SetAttribute("Xdim", IntToStr(Ncols));
  t.SetAttribute("Ydim", IntToStr(Nrows));
  std::string xs, ys, vs;
  for (int32_t c = 1; c <= Ncols; ++c)
    AppendItem(xs, c > 1, Num(Xin[c]));
  for (int32_t r = 1; r <= Nrows; ++r)
    AppendItem(ys, r > 1, Num(Yin[r]));
  for (int32_t r = 1; r <= Nrows; ++r) {
    for (int32_t c = 1; c <= Ncols; ++c) {
      vs += Num(Vals[r][c]);
      // Every value but the last of the grid is followed by a separator, also at the end of a row.
      // A 2 by 2 grid becomes v11;v12; then a line end, then v21;v22 and a line end, which splits
      // back into four items.
      if (r < Nrows || c < Ncols) vs += ";";
    }
    vs += kXmlLineEnd;
  }
  t.WriteString("Xvals", xs + kXmlLineEnd);
  t.WriteString("Yvals", ys + kXmlLineEnd);
  t.WriteString("Tablevals", vs);
}

bool TMap2in_1out::ReadFromXML(TXmlNode AnXmlNode) {
  FTextReadKey.clear();
  if (!OpenMapFromXML_ReadMapHeader_and_ReynoldsIndexData(AnXmlNode)) return false;
  // A table that cannot be read whole leaves the map unloaded: lookups would
  // otherwise read stale values.
  const bool ok = ReadAllXMLTables(AnXmlNode);
  if (!ok) return Refused();
  // An absent first table is no read error, but it leaves both counts at zero, so the method
  // returns true with the map still unloaded. Callers that need data must look at MapLoaded.
  MapLoaded = Nrows > 0 && Ncols > 0;
  return true;
}

bool TMap2in_1out::WriteToXML(TXmlNode AnXmlNode) {
  WriteXML_MapHeader_and_ReynoldsIndexData(AnXmlNode);
  return WriteAllXMLTables(AnXmlNode);
}

bool TMap2in_1out::ReadAllXMLTables(TXmlNode AnXmlNode) {
  // The first table sets the grid, so the inconsistency warning is off while it is read; the
  // derived classes set it from the option before their later tables. Clearing the counts keeps
  // those of an earlier map from surviving when the table is absent.
  WarnOnReadingInconsistentData = false;
  Nrows = 0;
  Ncols = 0;
  return ReadXMLCrossTable(AnXmlNode, Keyword1, Ctable1.Writable());
}

bool TMap2in_1out::WriteAllXMLTables(TXmlNode AnXmlNode) {
  WriteXMLCrossTable(AnXmlNode, Keyword1, Ctable1);
  return true;
}

bool TMap2in_2out::ReadAllXMLTables(TXmlNode AnXmlNode) {
  // The base reads first because its table sets the grid that this one shares.
  if (!TMap2in_1out::ReadAllXMLTables(AnXmlNode)) return false;
  WarnOnReadingInconsistentData = WarnInconsistentOption();
  return ReadXMLCrossTable(AnXmlNode, Keyword2, Ctable2.Writable());
}

bool TMap2in_2out::WriteAllXMLTables(TXmlNode AnXmlNode) {
  TMap2in_1out::WriteAllXMLTables(AnXmlNode);
  WriteXMLCrossTable(AnXmlNode, Keyword2, Ctable2);
  return true;
}

bool TMap2in_3out::ReadAllXMLTables(TXmlNode AnXmlNode) {
  if (!TMap2in_2out::ReadAllXMLTables(AnXmlNode)) return false;
  WarnOnReadingInconsistentData = WarnInconsistentOption();
  return ReadXMLCrossTable(AnXmlNode, Keyword3, Ctable3.Writable());
}

bool TMap2in_3out::WriteAllXMLTables(TXmlNode AnXmlNode) {
  TMap2in_2out::WriteAllXMLTables(AnXmlNode);
  WriteXMLCrossTable(AnXmlNode, Keyword3, Ctable3);
  return true;
}

bool TCompressorMap::ReadAllXMLTables(TXmlNode AnXmlNode) {
  if (!TMap2in_3out::ReadAllXMLTables(AnXmlNode)) return false;
  if (Ncols < 2) return true;
  // Starting from Nrows lets a map without a SurgeLine table pass the check below with its stall
  // arrays unchanged. A table that is present overwrites n, so 9 points against 10 speed lines are
  // refused.
  int32_t n = Nrows;
  if (const TXmlNode t = ChildWithID(AnXmlNode, "Table", "SurgeLine"))
    if (!ReadXMLPairTable(t, n, Wc_stall.Writable().data(), PR_stall.Writable().data()))
      return false;
  if (n != Nrows) {
    ErrorStr =
        "Nr. of SurgeLine points does not correspond to nr. of speed lines\rin XML map " + IDstring;
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81209);
    return false;
  }
  CalcBetaStall();
  return true;
}

bool TCompressorMap::WriteAllXMLTables(TXmlNode AnXmlNode) {
  TMap2in_3out::WriteAllXMLTables(AnXmlNode);
  // Mirrors the reader, which does not look for a surge line when there are fewer than two
  // columns.
  if (Ncols >= 2)
    WriteXMLPairTable(AnXmlNode.NodeFindOrCreate("Table"), "SurgeLine", Nrows, Wc_stall.data(),
                      PR_stall.data());
  return true;
}

bool TPropellerMap::ReadAllXMLTables(TXmlNode AnXmlNode) {
  if (!TMap2in_3out::ReadAllXMLTables(AnXmlNode)) return false;
  const TXmlNode t = ChildWithID(AnXmlNode, "CrossTable", "Static Performance");
  if (!t) return true;
  const int32_t xdim = IntAttr(t, "Xdim", 0);
  const int32_t ydim = IntAttr(t, "Ydim", 0);
  // The static line holds one point per speed line, so its X count is compared with the row count
  // that the base has just read. That is also why MaxMapRows, not MaxMapCols, is the capacity for
  // the X values below.
  if (xdim != Nrows) {
    ErrorStr = "Nr. of Static Performance points does not correspond to nr. of speed lines\rin "
               "XML map " +
               IDstring;
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81209);
    return false;
  }
  // The Y values are parsed only to check the list against Ydim; the numbers themselves are not
  // kept.
  TColarray dropped{};
  if (!ReadXMLValuesArray(this, t, "Xvals", "X (Argument) Values", xdim, MaxMapRows,
                          Cp_static.Writable().data()) ||
      !ReadXMLValuesArray(this, t, "Yvals", "Y (Parameter) Values", ydim, MaxMapRows,
                          dropped.data()))
    return false;
  // The first row of the values is the line.
  std::vector<double> v;
  // The count -1 refuses a table without rows, since no list has that length; otherwise the loop
  // below would index an empty v. With xdim 10 and ydim 2, twenty values must parse and the first
  // ten are used.
  if (!ReadXMLList(this, t, "Tablevals", "Function Values", "table ",
                   ydim < 1 ? -1 : int64_t{xdim} * ydim, v))
    return false;
  TColarray& cf = CfCp_static.Writable();
  for (int32_t i = 1; i <= xdim; ++i)
    cf[i] = v[i - 1];
  return true;
}

bool TPropellerMap::WriteAllXMLTables(TXmlNode AnXmlNode) {
  TMap2in_3out::WriteAllXMLTables(AnXmlNode);
  TXmlNode t = DescendantWithID(AnXmlNode, "CrossTable", "Static Performance");
  if (!t) t = AnXmlNode.NodeNew("CrossTable");
  t.SetAttribute("ID", "Static Performance");
  t.SetAttribute("Xdim", IntToStr(Nrows));
  t.SetAttribute("Ydim", "1");
  std::string xs, vs;
  for (int32_t i = 1; i <= Nrows; ++i) {
    AppendItem(xs, i > 1, Num(Cp_static[i]));
    AppendItem(vs, i > 1, Num(CfCp_static[i]));
  }
  t.WriteString("Xvals", xs + "\r\n");
  t.WriteString("Yvals", "1\r\n");
  TXmlNode tv = t.NodeFindOrCreate("Tablevals");
  tv.SetValue(vs);
  // The dimensions are repeated on the value element; ReadAllXMLTables takes them from the
  // CrossTable element only.
  tv.SetAttribute("Xdim", IntToStr(Nrows));
  tv.SetAttribute("Ydim", "1");
  return true;
}

bool TTurbineMap::ReadAllXMLTables(TXmlNode AnXmlNode) {
  WarnOnReadingInconsistentData = false;
  // The -1 marks a table that was not found. Because Nrows cannot be negative after the first
  // cross table is read, a missing PRmin or PRmax always fails the comparison below, unlike the
  // compressor's optional surge line.
  int32_t nmin = -1, nmax = -1;
  // Both limit tables carry the speed values as their first column; these are parsed and then
  // dropped, since the row arguments come from the cross table.
  TColarray speeds{};
  if (const TXmlNode t = ChildWithID(AnXmlNode, "Table", "PRmin"))
    if (!ReadXMLPairTable(t, nmin, speeds.data(), PRmin_vals.Writable().data())) return false;
  if (const TXmlNode t = ChildWithID(AnXmlNode, "Table", "PRmax"))
    if (!ReadXMLPairTable(t, nmax, speeds.data(), PRmax_vals.Writable().data())) return false;
  Nrows = 0;
  Ncols = 0;
  if (!ReadXMLCrossTable(AnXmlNode, Keyword1, Ctable1.Writable())) return false;
  // The pressure-ratio table needs one point of each line per speed line.
  if (nmin != Nrows || nmax != Nrows) {
    ErrorStr = "Nr. of " + std::string(nmin != Nrows ? "Min" : "Max") +
               " Pressure points does not correspond to nr. of speed lines\rin XML map " + IDstring;
    MessageDlg(ErrorStr, mtError, {mbOK, mbHelp}, 81209);
    return false;
  }
  WarnOnReadingInconsistentData = WarnInconsistentOption();
  if (!ReadXMLCrossTable(AnXmlNode, Keyword2, Ctable2.Writable())) return false;
  // Runs last, when the grid and both limit lines have been read and their point counts agree.
  BuildPRTable();
  return true;
}

bool TTurbineMap::WriteAllXMLTables(TXmlNode AnXmlNode) {
  // Two elements named Table stand side by side in a turbine map, so each is looked up by its ID
  // and not by name alone.
  TXmlNode tmin = DescendantWithID(AnXmlNode, "Table", "PRmin");
  if (!tmin) tmin = AnXmlNode.NodeNew("Table");
  WriteXMLPairTable(tmin, "PRmin", Nrows, Yin.data(), PRmin_vals.data());
  TXmlNode tmax = DescendantWithID(AnXmlNode, "Table", "PRmax");
  if (!tmax) tmax = AnXmlNode.NodeNew("Table");
  WriteXMLPairTable(tmax, "PRmax", Nrows, Yin.data(), PRmax_vals.data());
  WriteXMLCrossTable(AnXmlNode, Keyword1, Ctable1);
  WriteXMLCrossTable(AnXmlNode, Keyword2, Ctable2);
  return true;
}

// ---- the map element of a component node
// ---------------------------------------------------------

bool TMap::ReadMapFromXml(TXmlNode ParentXmlNode, const std::string& MapXmlName) {
  const TXmlNode el = ChildWithID(ParentXmlNode, "TMap", MapXmlName);
  // A component without a stored map is not an error: the map stays as it was and the result is
  // true.
  if (!el) return true;
  if (!MapXmlDoc) MapXmlDoc = std::make_unique<TXmlDocument>();
  // The element is written out and parsed again, which gives the map a copy of its own that later
  // changes to the project's nodes do not touch.
  MapXmlDoc->ReadFromString(el.WriteToString(false));
  return ReadFromXML(MapXmlDoc->Root());
}

// Has to run after the map's data change and before WriteMapToXml, which copies this document and
// does not look at the arrays.
void TMap::SaveMapToLocalModelXml() {
  if (!MapXmlDoc) MapXmlDoc = std::make_unique<TXmlDocument>();
  WriteToXML(MapXmlDoc->New("TMap"));
}

void TMap::WriteMapToXml(TXmlNode ParentXmlNode, const std::string& MapXmlName, bool IsLocalMap) {
  TXmlNode el = DescendantWithID(ParentXmlNode, "TMap", MapXmlName);
  if (el && !IsLocalMap) {
    // The search goes below the direct children, so the element is removed through its actual
    // parent and not through ParentXmlNode.
    el.Parent().NodeRemove(el);
    return;
  }
  if (!MapXmlDoc || MapXmlDoc->IsEmpty()) return;
  if (CheckLoaded("Cannot write map to xml")) {
    if (!el) el = ParentXmlNode.NodeNew("TMap");
    CopyElementInto(el, MapXmlDoc->Root());
    // These attributes must be set after the copy, because CopyElementInto first removes those the
    // target had.
    el.SetAttribute("ClassName", ClassName());
    el.SetAttribute("ID", MapXmlName);
    el.SetAttribute("NoMSND", "");
  } else if (el) {
    el.Parent().NodeRemove(el);
  }
}

// ---- map grids
// -------------------------------------------------------------------------------------------

int32_t LoadMapGridFromModelXml(TXmlNode ParentNode, TXmlDocument& GridDoc, TStringGrid* Grid,
                                const std::string& MapName, const std::string& MapClass,
                                TMapFactory Factory, TMaptype Maptype,
                                const std::vector<std::string>& Keywords, TFieldForm* OwnerForm) {
  // The grid component's name serves as the element's ID, so renaming the component cuts it off
  // from grids already saved in projects.
  const TXmlNode el = ChildWithID(ParentNode, "TMapGrid", Grid->Name());
  if (!el || el.NodeCount() == 0) return 0;
  GridDoc.ReadFromString(el.WriteToString(false));
  return ReadMapGridFromXml(GridDoc, Grid, OwnerForm, MapName, MapClass, Factory, Maptype,
                            Keywords);
}

int32_t ReadMapGridFromXml(TXmlDocument& GridDoc, TStringGrid* Grid, TFieldForm* OwnerForm,
                           const std::string& MapName, const std::string& MapClass,
                           TMapFactory Factory, TMaptype Maptype,
                           const std::vector<std::string>& Keywords) {
  const TXmlNode root = GridDoc.Root();
  if (!root) return 0;
  int32_t beyond = 0, unread = 0;
  for (const TXmlNode& g : root.Children()) {
    if (!SameText(g.Name(), "TGridMap")) continue;
    // A cell map without its place in the grid is skipped; one beyond the
    // grid's limits too, with one message for all of them.
    int32_t col, row;
    // Both positions must be present and be whole numbers of at least 0, as they become cell
    // indexes.
    if (!HasAttrCI(g, "Col") || !HasAttrCI(g, "Row") || !TryStrToInt(Trim(AttrCI(g, "Col")), col) ||
        !TryStrToInt(Trim(AttrCI(g, "Row")), row) || col < 0 || row < 0)
      continue;
    if (col > MaxMapGridCol || row > MaxMapGridRow) {
      ++beyond;
      continue;
    }
    // The grid only grows: a map at column 4 needs five columns, and a grid that is already larger
    // keeps its size.
    if (Grid->ColCount() < col + 1) Grid->SetColCount(col + 1);
    if (Grid->RowCount() < row + 1) Grid->SetRowCount(row + 1);
    if (Trim(Grid->Cells(col, row)).empty()) Grid->SetCells(col, row, MapName);
    TObject* obj = Grid->Objects(col, row);
    auto* map = dynamic_cast<TMap2in_1out*>(obj);
    // An object of the right class is reused and read into again. Otherwise it is deleted and the
    // cell cleared before the factory runs, so the cell does not point at a deleted object in the
    // meantime.
    if (!map || !SameText(obj->ClassName(), MapClass)) {
      delete obj;
      Grid->SetObjects(col, row, nullptr);
      map = Factory(Maptype, OwnerForm, Keywords, "", MapName);
      Grid->SetObjects(col, row, map);
    }
    // A map that fails to read is counted for the caller but keeps its place in the cell.
    if (!map->ReadFromXML(g)) ++unread;
  }
  if (beyond > 0)
    MessageDlg(Format("%d map(s) of grid %s lie beyond column %d or row %d and were skipped",
                      {beyond, Grid->Name(), MaxMapGridCol, MaxMapGridRow}),
               mtWarning, {mbOK}, 0);
  return unread;
}

void SaveMapGridToXml(TXmlDocument& GridDoc, TStringGrid* Grid, const std::string& /*MapClass*/) {
  TXmlNode root = GridDoc.Root();
  if (!root)
    root = GridDoc.New("TMapGrid");
  else
    root.DeleteChildren();
  for (int32_t c = 0; c < Grid->ColCount(); ++c)
    for (int32_t r = 0; r < Grid->RowCount(); ++r) {
      auto* map = dynamic_cast<TMap*>(Grid->Objects(c, r));
      // Cells with no map or an unloaded one are left out, so reading the grid back does not
      // restore such maps.
      if (!map || !map->MapLoaded) continue;
      TXmlNode g = root.NodeNew("TGridMap");
      g.SetAttribute("Col", IntToStr(c));
      g.SetAttribute("Row", IntToStr(r));
      map->WriteToXML(g);
    }
}

void WriteMapGridToModelXml(TXmlNode ParentNode, TStringGrid* Grid, TMaptype Maptype, bool IsLocal,
                            TXmlDocument& GridDoc, const std::string& MapClass) {
  TXmlNode el = ChildWithID(ParentNode, "TMapGrid", Grid->Name());
  if (el && !IsLocal) {
    ParentNode.NodeRemove(el);
    return;
  }
  const TXmlNode root = GridDoc.Root();
  if (!root) return;
  if (root.NodeCount() > 0 || !el) {
    if (!el) el = ParentNode.NodeNew("TMapGrid");
    CopyElementInto(el, root);
    // Identity attributes go on after the copy has replaced all attributes.
    // LoadMapGridFromModelXml finds the element by this ID.
    el.SetAttribute("ID", Grid->Name());
    el.SetAttribute("ClassName", MapClass);
    el.SetAttribute("MapType", MaptypeToStr(Maptype));
    el.SetAttribute("NoMSND", "");
  } else {
    // The grid document holds no cell maps any more, so the element left from an earlier save is
    // taken out of the project.
    ParentNode.NodeRemove(el);
  }
}
