// The numeric grid's stored table and its report lines.
//
// Binary field stream (inside a field form's stream): the row count and the
// column count (integers), a run of one integer per column (its unit
// system: 0 SI, 1 Imperial), a run of one Boolean per column (text column),
// then every cell text row by row, titles included; the field's visibility
// and enabled state follow. Older files may hold shorter runs, or none: a
// reader takes each run for as long as values of its kind follow.
//
// Field XML (inside the field's "INumFld" element):
//   <INumFld ID=".." ClassName="TNumGrid" Delimiter=";">
//     <Colcount>3</Colcount><Rowcount>12</Rowcount>
//     <Cols><Units>usSI;usSI;usImperial</Units><StringCols>False;True;False</StringCols></Cols>
//     <Rows><Row00>titles..</Row00><Row01>1;a;2.5</Row01>...</Rows>
// Row elements are numbered with as many digits as the row count has; a
// row's cells are separated by ";" (cells never keep a ";"), and a line
// break inside the row is written as the text "&#13;&#10;", which a reader
// turns back into a line break before it splits the row.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "vcl/NumGrid.h"

namespace {

const std::string StoredLineBreak = "&#13;&#10;";

// Sanity bounds of a stored table: anything larger is a damaged file (a
// paste stops at 10000 rows; no table has thousands of columns).
constexpr int32_t MaxStoredRows = 1000000;
constexpr int32_t MaxStoredCols = 10000;
constexpr int64_t MaxStoredCells = 4000000;
// The smallest stored cell: a short-string type byte and its length byte.
constexpr int64_t MinCellBytes = 2;
// At most this many unit-system integers are taken from a stream.
constexpr int32_t MaxUnitRun = 100000;

bool IsIntegerValue(TValueType t) {
  return t == vaInt8 || t == vaInt16 || t == vaInt32;
}

bool IsBooleanValue(TValueType t) {
  return t == vaTrue || t == vaFalse;
}

const char* UnitSystemName(TUnitSystem u) {
  return u == usImperial ? "usImperial" : "usSI";
}

// The unit system of a stored name; false for a name that is none.
bool UnitSystemOfName(const std::string& Name, TUnitSystem& u) {
  if (SameText(Name, "usSI")) {
    u = usSI;
    return true;
  }
  if (SameText(Name, "usImperial")) {
    u = usImperial;
    return true;
  }
  return false;
}

// The text split at ";": an empty text is one empty item.
std::vector<std::string> SplitItems(const std::string& Text) {
  std::vector<std::string> items;
  items.reserve(static_cast<size_t>(std::count(Text.begin(), Text.end(), ';')) + 1);
  size_t from = 0;
  while (true) {
    size_t at = Text.find(';', from);
    items.push_back(Text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return items;
}

// A stored row text as its cells: line breaks first, so that the ";" of
// "&#13;&#10;" never splits a cell; then exactly Count items.
std::vector<std::string> StoredRowCells(const std::string& Text, int32_t Count) {
  std::vector<std::string> items =
      Text.find(StoredLineBreak) == std::string::npos
          ? SplitItems(Text)
          : SplitItems(StringReplace(Text, StoredLineBreak, "\r\n", {rfReplaceAll}));
  items.resize(std::max(0, Count));
  return items;
}

// The text a cell is stored as.
std::string StoredCellText(const std::string& Cell) {
  return StringReplace(Cell, ";", "", {rfReplaceAll});
}

// A row's text as the document stores it: the cells without their ";",
// joined by ";", a line break written as the text "&#13;&#10;".
std::string StoredRowText(const std::vector<std::string>& Cells) {
  std::string text;
  for (size_t c = 0; c < Cells.size(); ++c) {
    if (c > 0) text += ";";
    text += StoredCellText(Cells[c]);
  }
  return StringReplace(text, "\r\n", StoredLineBreak, {rfReplaceAll});
}

// A stored row text as a reader of the saved document gets it back: the
// XML reader turns every CR (alone or before an LF) into an LF. Comparing
// these forms keeps a grid equal to the element it was written to after a
// save and reload.
std::string ReadBackRowText(const std::string& Text) {
  std::string s = StringReplace(Text, "\r\n", "\n", {rfReplaceAll});
  std::replace(s.begin(), s.end(), '\r', '\n');
  return s;
}

// The row number of a "RowNN" element; false when the name holds none.
bool StoredRowIndex(const std::string& Name, int32_t& Index) {
  std::string digits = StringReplace(Name, "Row", "", {rfReplaceAll});
  return TryStrToInt(digits, Index);
}

// The first Count characters of a UTF-8 text.
std::string Utf8Head(const std::string& S, size_t Count) {
  size_t i = 0;
  for (size_t n = 0; n < Count && i < S.size(); ++n)
    NextUtf8(S, i);
  return S.substr(0, i);
}

// Text padded with blanks to Width characters, on the right (left-aligned)
// or on the left; a longer text is kept whole.
std::string PadCell(const std::string& Text, int32_t Width, bool LeftAligned) {
  size_t len = Utf8Length(Text);
  if (Width <= 0 || len >= static_cast<size_t>(Width)) return Text;
  std::string pad(static_cast<size_t>(Width) - len, ' ');
  return LeftAligned ? Text + pad : pad + Text;
}

// Every CR and LF as "|", so that a report line stays one line.
std::string BarredLineBreaks(const std::string& Text) {
  std::string s = Text;
  std::replace(s.begin(), s.end(), '\r', '|');
  std::replace(s.begin(), s.end(), '\n', '|');
  return s;
}

// A stream whose counts announce more cells than its remaining bytes can
// hold is damaged: refused before the table is sized for them.
void CheckStoredCells(TReader* Reader, int32_t Rows, int32_t Cols) {
  TStream* s = Reader->Stream();
  int64_t left = s->Size() - s->Position();
  if (int64_t(Rows) * Cols > MaxStoredCells || int64_t(Rows) * Cols * MinCellBytes > left)
    throw EReadError("Invalid property value");
}

// An element whose row count announces more rows than it holds is damaged:
// refused before the table is sized for them. A written element holds every
// row, the title row too; one without rows may size a table of one data row.
// (A row may hold fewer cells than the table has columns: those cells are
// empty, so the column count keeps its ceiling only.)
// A case or child configuration stores only the rows that differ from its
// parent's (the title rows and equal rows are inherited from the table it is
// read into), so the count may exceed the rows it holds; never the highest
// row it holds nor the table it is read into.
void CheckXmlRowCount(TXmlNode Node, int32_t Rows, int32_t FixedRows, int32_t CurrentRows) {
  TXmlNode rows = Node.NodeByName("Rows");
  int32_t held = 0;
  if (rows)
    for (const TXmlNode& r : rows.Children())
      held = std::max(held, StrToIntDef(StringReplace(r.Name(), "Row", "", {rfReplaceAll}), 0) + 1);
  if (Rows > std::max({held, CurrentRows, FixedRows + 1}))
    throw EConvertError("Invalid row count " + IntToStr(Rows) + " for " + IntToStr(held) +
                        " stored rows");
}

// Sets a flag for the lifetime of the object, also when an error leaves.
struct FlagScope {
  explicit FlagScope(bool& f) : flag(f) { flag = true; }
  ~FlagScope() { flag = false; }
  bool& flag;
};

} // namespace

// ---- binary field stream -------------------------------------------------------------------

void TNumGrid::WriteStreamValue(TWriter* Writer) {
  int32_t cols = ColCount();
  Writer->WriteInteger(RowCount());
  Writer->WriteInteger(cols);
  for (int32_t c = 0; c < cols; ++c) {
    TNumColumn* col = ColumnOf(c);
    Writer->WriteInteger(col ? static_cast<int32_t>(col->UnitSystem()) : 0);
  }
  for (int32_t c = 0; c < cols; ++c) {
    TNumColumn* col = ColumnOf(c);
    Writer->WriteBoolean(col && col->StringCol());
  }
  for (int32_t r = 0; r < RowCount(); ++r)
    for (int32_t c = 0; c < cols; ++c)
      Writer->WriteString(Cells(c, r));
}

void TNumGrid::ReadStreamValue(TReader* Reader) {
  FlagScope reading(ReadingFromStream);
  // A count that would leave no data row or column, or that no table
  // reaches, is a damaged stream.
  // Both counts are checked, also against the bytes that follow them,
  // before the table changes size.
  int32_t rows = Reader->ReadInteger();
  if (rows < 1 || rows > MaxStoredRows || (!IgnoreRowCountRead && rows <= FixedRows()))
    throw EReadError("Invalid property value");
  int32_t cols = Reader->ReadInteger();
  if (cols < 1 || cols > MaxStoredCols || (!IgnoreColCountRead && cols <= FixedCols()))
    throw EReadError("Invalid property value");
  CheckStoredCells(Reader, rows, cols);
  if (!IgnoreRowCountRead) SetRowCount(rows);
  int32_t nr = std::min(rows, RowCount());
  if (!IgnoreColCountRead) SetColCount(cols);
  int32_t nc = std::min(cols, ColCount());

  if (IgnoreColPropsRead) {
    while (IsIntegerValue(Reader->NextValue()))
      Reader->ReadInteger();
    while (IsBooleanValue(Reader->NextValue()))
      Reader->ReadBoolean();
  } else {
    // A format string marking "STRING" makes a text column, also in files
    // that hold no text-column flags.
    for (int32_t c = 0; c < std::min(FColFormats.Count(), FColumns->Count()); ++c)
      FColumns->Items(c)->SetStringCol(UpperCase(FColFormats.Get(c)).find("STRING") !=
                                       std::string::npos);
    for (int32_t i = 0; i < MaxUnitRun && IsIntegerValue(Reader->NextValue()); ++i) {
      int32_t u = Reader->ReadInteger();
      TNumColumn* col = i < nc ? ColumnOf(i) : nullptr;
      // Set without converting the cells, which the stream brings next. It
      // counts as assigned: the cells show numbers in that unit system, so a
      // later switch must convert them (a pressure read in psi is no kPa).
      if (col && (u == usSI || u == usImperial)) {
        col->FFormat.UnitSystem = static_cast<TUnitSystem>(u);
        col->UnitSystemSet = true;
      }
    }
    for (int32_t i = 0; IsBooleanValue(Reader->NextValue()); ++i) {
      bool isText = Reader->ReadBoolean();
      TNumColumn* col = i < nc ? ColumnOf(i) : nullptr;
      if (col) col->SetStringCol(isText);
    }
  }

  for (int32_t r = 0; r < nr; ++r) {
    for (int32_t c = 0; c < nc; ++c) {
      std::string s = Reader->ReadString();
      if (r >= FixedRows()) {
        SetCells(c, r, s);
      } else if (r == 0 && ReadColTitlesFromStream) {
        if (TNumColumn* col = ColumnOf(c))
          col->Title()->SetCaption(StringReplace(s, StoredLineBreak, "\r\n", {rfReplaceAll}));
      }
    }
    for (int32_t c = nc; c < cols; ++c)
      Reader->ReadString();
  }
  for (int32_t r = nr; r < rows; ++r)
    for (int32_t c = 0; c < cols; ++c)
      Reader->ReadString();
  CheckAllRows();
}

void TNumGrid::SkipStreamValue(TReader* Reader) {
  int32_t rows = Reader->ReadInteger();
  int32_t cols = Reader->ReadInteger();
  if (rows < 0 || cols < 0 || rows > MaxStoredRows || cols > MaxStoredCols)
    throw EReadError("Invalid property value");
  CheckStoredCells(Reader, rows, cols);
  while (IsIntegerValue(Reader->NextValue()))
    Reader->ReadInteger();
  while (IsBooleanValue(Reader->NextValue()))
    Reader->ReadBoolean();
  for (int64_t i = 0; i < int64_t(rows) * cols; ++i)
    Reader->ReadString();
}

// ---- field XML ---------------------------------------------------------------------------

void TNumGrid::WriteXmlValue(TXmlNode Node) {
  Node.SetAttribute("Delimiter", ";");
  Node.WriteString("Colcount", IntToStr(ColCount()));
  Node.WriteString("Rowcount", IntToStr(RowCount()));

  int32_t nc = std::min(ColCount(), FColumns->Count());
  std::string units, stringCols;
  for (int32_t c = 0; c < nc; ++c) {
    if (c > 0) {
      units += ";";
      stringCols += ";";
    }
    units += UnitSystemName(FColumns->Items(c)->UnitSystem());
    stringCols += XmlBoolText(FColumns->Items(c)->StringCol());
  }
  TXmlNode cols = Node.NodeFindOrCreate("Cols");
  cols.WriteString("Units", units);
  cols.WriteString("StringCols", stringCols);

  TXmlNode rows = Node.NodeFindOrCreate("Rows");
  rows.DeleteChildren();
  int32_t digits = static_cast<int32_t>(IntToStr(RowCount()).size());
  for (int32_t r = 0; r < RowCount(); ++r) {
    std::string number = IntToStr(r);
    number.insert(0, static_cast<size_t>(std::max(0, digits - int32_t(number.size()))), '0');
    rows.NodeNew("Row" + number).SetValue(StoredRowText(Rows(r)));
  }
}

void TNumGrid::ReadXmlValue(TXmlNode Node) {
  // A stored table is being read, as from the stream: a column that turns
  // into a text column re-checks the rows that are about to be replaced,
  // which must not report their order.
  FlagScope reading(ReadingFromStream);
  // Both counts are checked, together, before the table changes size.
  int32_t cols = ColCount(), rowCount = RowCount();
  TXmlNode colsNode = Node.NodeByName("Colcount");
  if (colsNode && !IgnoreColCountRead) {
    cols = StrToInt(Trim(colsNode.Value()));
    if (cols <= FixedCols() || cols > MaxStoredCols)
      throw EConvertError("Invalid column count " + IntToStr(cols));
  }
  TXmlNode rowsCountNode = Node.NodeByName("Rowcount");
  if (rowsCountNode && !IgnoreRowCountRead) {
    rowCount = StrToInt(Trim(rowsCountNode.Value()));
    if (rowCount <= FixedRows() || rowCount > MaxStoredRows)
      throw EConvertError("Invalid row count " + IntToStr(rowCount));
  }
  if (int64_t(rowCount) * cols > MaxStoredCells)
    throw EConvertError("Invalid table size " + IntToStr(rowCount) + " x " + IntToStr(cols));
  if (rowsCountNode && !IgnoreRowCountRead)
    CheckXmlRowCount(Node, rowCount, FixedRows(), RowCount());
  SetColCount(cols);
  SetRowCount(rowCount);
  if (!IgnoreColPropsRead) {
    int32_t nc = std::min(ColCount(), FColumns->Count());
    if (TXmlNode u = Node.FindNode("Cols/Units")) {
      std::vector<std::string> items = SplitItems(u.Value());
      for (int32_t c = 0; c < nc && c < int32_t(items.size()); ++c) {
        TUnitSystem us;
        // As in the stream: set directly, and a later switch converts.
        if (UnitSystemOfName(Trim(items[c]), us)) {
          FColumns->Items(c)->FFormat.UnitSystem = us;
          FColumns->Items(c)->UnitSystemSet = true;
        }
      }
    }
    if (TXmlNode s = Node.FindNode("Cols/StringCols")) {
      std::vector<std::string> items = SplitItems(s.Value());
      for (int32_t c = 0; c < nc && c < int32_t(items.size()); ++c)
        FColumns->Items(c)->SetStringCol(XmlTextToBool(Trim(items[c])));
    }
  }
  TXmlNode rowsNode = Node.NodeByName("Rows");
  if (!rowsNode) return;
  std::vector<TXmlNode> rows = rowsNode.Children();
  size_t n = std::min(rows.size(), static_cast<size_t>(RowCount()));
  for (size_t i = 0; i < n; ++i) {
    int32_t r = StrToInt(StringReplace(rows[i].Name(), "Row", "", {rfReplaceAll}));
    // A row beyond the table (a stored row count that was not applied) is
    // not read.
    if (r < 0 || r >= RowCount()) continue;
    std::vector<std::string> cells = StoredRowCells(rows[i].Value(), ColCount());
    if (r >= FixedRows()) {
      for (int32_t c = 0; c < ColCount(); ++c)
        SetCells(c, r, cells[c]);
    } else if (r == 0 && ReadColTitlesFromStream) {
      for (int32_t c = 0; c < ColCount(); ++c)
        if (TNumColumn* col = ColumnOf(c)) col->Title()->SetCaption(cells[c]);
    }
  }
}

// Compares only: the grid is left as it is. A part of the element that is
// missing counts as a difference when the grid was changed in an accepted
// dialog. Title rows never count: they are rebuilt from the column
// definitions.
bool TNumGrid::XmlValueChanged(TXmlNode Node) {
  if (TXmlNode n = Node.NodeByName("Colcount")) {
    if (StrToIntDef(Trim(n.Value()), -1) != ColCount()) return true;
  } else if (ChangedAfterOK) {
    return true;
  }
  if (TXmlNode n = Node.NodeByName("Rowcount")) {
    if (StrToIntDef(Trim(n.Value()), -1) != RowCount()) return true;
  } else if (ChangedAfterOK) {
    return true;
  }
  int32_t nc = std::min(ColCount(), FColumns->Count());
  if (TXmlNode cols = Node.NodeByName("Cols")) {
    if (TXmlNode u = cols.NodeByName("Units")) {
      std::vector<std::string> items = SplitItems(u.Value());
      for (int32_t c = 0; c < nc && c < int32_t(items.size()); ++c)
        if (Trim(items[c]) != UnitSystemName(FColumns->Items(c)->UnitSystem())) return true;
    } else if (ChangedAfterOK) {
      return true;
    }
    if (TXmlNode s = cols.NodeByName("StringCols")) {
      std::vector<std::string> items = SplitItems(s.Value());
      for (int32_t c = 0; c < nc && c < int32_t(items.size()); ++c)
        if (Trim(items[c]) != XmlBoolText(FColumns->Items(c)->StringCol())) return true;
    } else if (ChangedAfterOK) {
      return true;
    }
  } else if (ChangedAfterOK) {
    return true;
  }
  TXmlNode rowsNode = Node.NodeByName("Rows");
  if (!rowsNode) return ChangedAfterOK;
  for (TXmlNode row : rowsNode.Children()) {
    int32_t r = -1;
    if (!StoredRowIndex(row.Name(), r) || r < 0 || r >= RowCount()) return true;
    if (r < FixedRows()) continue;
    // Both sides as a reader of the saved document sees them, so that a
    // cell holding a lone CR (which the XML reader turns into an LF) is not
    // a difference after every reload.
    std::vector<std::string> stored = StoredRowCells(ReadBackRowText(row.Value()), ColCount());
    std::vector<std::string> cells =
        StoredRowCells(ReadBackRowText(StoredRowText(Rows(r))), ColCount());
    if (stored != cells) return true;
  }
  return false;
}

std::string TNumGrid::GetXMLValueText(TXmlNode Node) {
  TXmlNode rowsNode = Node.NodeByName("Rows");
  if (!rowsNode) return NoValueText;
  std::string s;
  for (TXmlNode row : rowsNode.Children()) {
    if (!s.empty()) s += "; ";
    std::string text = StringReplace(row.Value(), StoredLineBreak, " ", {rfReplaceAll});
    s += row.Name() + ":" + StringReplace(text, "\r\n", " ", {rfReplaceAll});
    if (Utf8Length(s) > 120) return Utf8Head(s, 120) + "...";
  }
  return s;
}

// ---- report lines ------------------------------------------------------------------------

void TNumGrid::AddToLines(TStrings* Lines, const TColIndexSet& Cols, const std::string& Separator,
                          int32_t Width, bool FixedWidth) {
  std::vector<TNumColumn*> cols;
  for (int32_t i : Cols)
    if (i >= 0 && i < ColCount())
      if (TNumColumn* col = ColumnOf(i)) cols.push_back(col);
  auto widthOf = [&](TNumColumn* col) {
    if (FixedWidth) return Width;
    return std::min(Width, static_cast<int32_t>(Utf8Length(col->Title()->Caption())));
  };
  auto line = [&](auto textOf) {
    std::string s;
    for (size_t k = 0; k < cols.size(); ++k) {
      if (k > 0) s += Separator;
      s += PadCell(BarredLineBreaks(textOf(cols[k])), widthOf(cols[k]),
                   cols[k]->Alignment() != taRightJustify);
    }
    Lines->Add(s);
  };
  line([](TNumColumn* col) { return col->Title()->Caption(); });
  for (int32_t r = FixedRows(); r < RowCount(); ++r)
    line([&](TNumColumn* col) { return Cells(col->Index(), r); });
}
