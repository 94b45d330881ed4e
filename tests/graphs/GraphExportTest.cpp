// The plot control on paper and in files: the printed layout and the PDF,
// the bitmap, EMF and WMF exports read by readers that are not ours (the
// BMP header through python3's struct, the WMF through libwmf's wmf2svg, the
// EMF by a record walker written from the record format), the clipboard, and
// the metafile played back against the painted picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "TestSupport.h"
#include "graphs/Dbxygrf.h"
#include "platform/Clipbrd.h"
#include "platform/DataSource.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Printers.h"

namespace {

using zol::test::TempDir;

using zol::test::HaveProgram;
using zol::test::MissingProgram;
using zol::test::RunProgram;
using zol::test::ShellWord;

// Copies the four bytes because a field may start at an unaligned offset. The value comes out in
// host byte order, which fits the little-endian files on a little-endian host. There is no bounds
// check, so the caller makes sure that at + 4 lies within b.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A small case table: two curves of a group (the second with a rejected
// row), a group break, and a second group of two curves, drawn as a carpet.
class Export : public testing::Test {
protected:
  // The table is filled completely before the graph gets its data source. Tests rely on these
  // exact points, so a changed row has to be followed through the pixel and segment checks below.
  void SetUp() override {
    for (const char* f : {"X", "Y", "Z"})
      table.AddField(f, ftFloat);
    table.AddField("POINTTYPE", ftInteger);
    table.AddField("Comment", ftString, 40);
    table.Open();
    auto row = [&](double x, double y, const char* comment = "") {
      table.Append();
      table.FieldByName("X").SetAsFloat(x);
      table.FieldByName("Y").SetAsFloat(y);
      table.FieldByName("Z").SetAsFloat(y);
      table.FieldByName("Comment").SetAsString(comment);
      table.Post();
    };
    // Only POINTTYPE is set, so X and Y stay null and the row is no point. Type 3 ends a curve,
    // type 5 ends a group.
    auto brk = [&](int type) {
      table.Append();
      table.FieldByName("POINTTYPE").SetAsInteger(type);
      table.Post();
    };
    for (auto [x, y] : Curve1)
      row(x, y);
    brk(3);
    row(1, 4);
    row(2, 4.5);
    row(3, 5, "invalid");
    row(4, 4.5);
    brk(5);
    row(6, 1);
    row(8, 2);
    brk(3);
    row(6, 3);
    row(8, 4);
    src.SetDataSet(&table);

    g.SetBounds(0, 0, 400, 320);
    g.SetDateTimeTitle(false);
    // The EMF and WMF tests search their output for this word.
    g.SetTitle1("Thrust");
    g.SetXmin(0);
    g.SetXmax(10);
    g.SetYmin(0);
    g.SetYmax(10);
    g.Pen(1)->SetColor(clRed);
    g.Pen(2)->SetColor(clBlue);
    g.Pen(3)->SetColor(clLime);
    g.SetLinenames(1, "X Y");
    // As a carpet, every curve of a group takes the group's pen: red for the first group, blue for
    // the second. It also joins points of equal index, such as (8, 2) and (8, 4).
    g.SetCarpet(true);
    // Refuses the row at (3, 5), so the second curve is split there and nothing is joined to that
    // point.
    g.OnDataRowValidate = [](TObject*, TDataSet* ds, bool& accept) {
      accept = ds->FieldByName("Comment").AsString() != "invalid";
    };
    g.SetDataSource(&src);
  }
  // Call it after a paint or an export, as the tests here do, so that the mapping is that of the
  // picture under test.
  TPoint Pix(double x, double y) { return {g.FpixX(x), g.FpixY(y)}; }

  static constexpr std::pair<double, double> Curve1[3] = {{1, 1}, {3, 2}, {5, 1.5}};
  // Members are destroyed in reverse order, so the graph goes before its data source and the
  // source before the table. Keep this order, or a live object would be left pointing at a
  // destroyed one.
  TDBMemTable table;
  TDataSource src;
  TDBXYGraph g{nullptr};
  TempDir dir;
};

TEST_F(Export, PngHasTheCurvesAtTheDataPointsPixels) {
  g.PaintToPngFile(dir.File("graph.png"));
  TPicture pic;
  pic.LoadFromFile(dir.File("graph.png"));
  const TBitmap& b = *pic.Bitmap();
  ASSERT_EQ(b.Width(), 400);
  for (auto [x, y] : Curve1)
    EXPECT_EQ(b.Pixel(Pix(x, y).X, Pix(x, y).Y), clRed) << x;
  // Group 2 is the second pen; the rejected row leaves (3, 5) undrawn.
  EXPECT_EQ(b.Pixel(Pix(6, 1).X, Pix(6, 1).Y), clBlue);
  // Red is the pen this point would have had, since the second curve belongs to group 1.
  EXPECT_NE(b.Pixel(Pix(3, 5).X, Pix(3, 5).Y), clRed);
}

// ---- printing ---------------------------------------------------------------------

class Printed : public Export {
protected:
  // The base fixture comes first: it builds the table and graph that the print jobs need.
  void SetUp() override {
    Export::SetUp();
    Printer()->FileName = dir.File("graph.pdf");
    Printer()->Orientation = poPortrait;
  }
  // The printer object outlives the test, so its file name and orientation are put back. Otherwise
  // a later test would inherit a path in a temporary folder that is gone.
  void TearDown() override {
    Printer()->FileName.clear();
    Printer()->Orientation = poPortrait;
  }
  int Pages() {
    const std::string pdf = ReadFileBytes(dir.File("graph.pdf"));
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    int n = 0;
    // Each page object holds "/Type /Page", but the page tree's "/Type /Pages" begins with the
    // same text, so those 12 characters are compared and left out. Stepping by one after a match
    // keeps the search from finding the same place again.
    for (size_t at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; ++at)
      if (pdf.compare(at, 12, "/Type /Pages") != 0) ++n;
    return n;
  }
};

TEST_F(Printed, SizeAndPlaceOnThePage) {
  // A4 at 300 pixels per inch: 2480 x 3507 printer pixels.
  const int32_t pw = Printer()->PageWidth(), ph = Printer()->PageHeight();
  ASSERT_EQ(pw, 2480);
  struct Case {
    const char* name;
    // Hundredths of a millimetre, despite the property names: 15000 is 150 mm. Zero for width and
    // height selects the default size, and a negative offset centres the graph.
    int32_t w, h, xm, ym;
    TPrinterOrientation o;
    int32_t graphWidth, allHeight;
    int32_t xOffset, yOffset; // -1: centred
  } cases[] = {
      // round(300 x 150 / 25.4) x round(300 x 100 / 25.4)
      {"given size and offsets", 15000, 10000, 1000, 2000, poPortrait, 1772, 1181, 118, 236},
      {"portrait default: a square of 0.7 x the page width", 0, 0, -1, -1, poPortrait, 1736, 1736,
       -1, -1},
      {"one offset negative centres", 0, 0, 2000, -1, poPortrait, 1736, 1736, -1, -1},
      {"landscape default: 0.7 x the page height", 0, 0, -1, -1, poLandscape, 1736, 1736, -1, -1},
  };
  // The same graph prints every case, so all four measures and the orientation are set each time
  // and nothing carries over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g.SetPrintmmWidth(c.w);
    g.SetPrintmmHeight(c.h);
    g.SetPrintmmXMargin(c.xm);
    g.SetPrintmmYMargin(c.ym);
    Printer()->Orientation = c.o;
    g.PrintGraph();
    EXPECT_EQ(Pages(), 1);
    EXPECT_EQ(g.GraphWidth, c.graphWidth);
    EXPECT_EQ(g.AllGraphsHeight, c.allHeight);
    // pw and ph were read in portrait, so landscape swaps them: 3507 wide and 2480 high. The
    // landscape default of 1736 is therefore 0.7 x 2480 again.
    const int32_t pageW = c.o == poPortrait ? pw : ph, pageH = c.o == poPortrait ? ph : pw;
    // Across the page the centring is an integer division, while down the page it rounds to
    // nearest. A remaining space of 7 pixels gives 3 here but 4 for the vertical offset, since 3.5
    // rounds to the even 4.
    const int32_t xo =
        c.xOffset >= 0 ? c.xOffset : (pageW - c.graphWidth - g.xmargin1 - g.xmargin2) / 2;
    const int32_t yo =
        c.yOffset >= 0
            ? c.yOffset
            : int32_t(std::nearbyint((pageH - c.allHeight - g.ymargin1 - g.ymargin2) / 2.0));
    EXPECT_EQ(g.Xdpix1, xo + g.xmargin1);
    EXPECT_EQ(g.Xdpix2 - g.Xdpix1, c.graphWidth);
    // Device pixels grow downwards, so Ydpix2_all is the top edge of the plots and ymargin2 the
    // margin above them.
    EXPECT_EQ(g.Ydpix2_all, yo + g.ymargin2);
    EXPECT_FALSE(g.Printing());
    EXPECT_EQ(g.TheCanvas, g.Canvas());
    // The printer's metrics, not the screen's: margins in 300-per-inch pixels.
    EXPECT_GT(g.xmargin1, 3 * 30);
  }
}

TEST_F(Printed, LegendBesideAGivenSizeTakesNoRoomFromThePlot) {
  g.SetLeg(1, "Thrust");
  g.SetLegOption(loRight);
  g.PrintGraph();
  EXPECT_LT(g.Xdpix2 - g.Xdpix1, g.GraphWidth); // default size: the legend's room is taken
  // A given size is that of the plot itself: 15000 again gives 1772 pixels, and the legend has to
  // start at or beyond the plot's right edge instead of narrowing it.
  g.SetPrintmmWidth(15000);
  g.SetPrintmmHeight(10000);
  g.PrintGraph();
  EXPECT_EQ(g.Xdpix2 - g.Xdpix1, 1772);
  EXPECT_GE(g.Legrect.Left, g.Xdpix2);
}

TEST_F(Printed, MultiGraphOnPortraitStacksIn07OfThePageHeight) {
  g.SetLinenames(2, "X Z");
  g.SetMultiGraph(true);
  g.PrintGraph();
  const int32_t ph = Printer()->PageHeight();
  // With a page height of 3507 this is 2454.9, rounded to 2455, for all stacked graphs together.
  // The centring below works with the unrounded 2454.9, and using 2455 there could shift the
  // result by a pixel.
  EXPECT_EQ(g.AllGraphsHeight, int32_t(std::nearbyint(0.7 * ph)));
  EXPECT_EQ(g.Ydpix2_all,
            int32_t(std::nearbyint((ph - 0.7 * ph - g.ymargin1 - g.ymargin2) / 2)) + g.ymargin2);
}

TEST_F(Printed, BlackAndWhiteKeepsTheLineStyles) {
  g.Pen(1)->SetStyle(psDash);
  for (bool bw : {false, true}) {
    g.SetBWprint(bw);
    // Neither start value is an expected one, so the checks also fail if the hook is never called.
    TColor color = clNone;
    TPenStyle style = psClear;
    // The pen is read inside the hook, while the job is still running, because black replaces the
    // pen's colour only for printing.
    g.AfterPaint = [&](TObject*, TCanvas* c) {
      g.SetCanvasPen(1);
      color = c->Pen()->Color();
      style = c->Pen()->Style();
    };
    g.PrintGraph();
    EXPECT_EQ(color, bw ? clBlack : clRed);
    EXPECT_EQ(style, psDash);
  }
}

TEST_F(Printed, AutoScaledFontWithoutAGivenWidthKeepsItsSize) {
  g.SetAutoScaleFont(true);
  // Zero is no valid result, so a hook that never ran makes the test fail.
  int32_t size = 0;
  g.AfterPaint = [&](TObject*, TCanvas*) {
    g.ScaleFont(1);
    size = g.TheCanvas->Font()->Size();
  };
  g.PrintGraph();
  EXPECT_EQ(size, g.Font()->Size());
}

TEST_F(Printed, AFailedPaintStillEndsTheJob) {
  // The exception is thrown from within the print job. It has to reach the caller, yet the job,
  // the wait cursor and the canvas must be back to normal, and the file must have been written.
  g.BeforePaint = [](TObject*) { throw Exception("paint failed"); };
  EXPECT_THROW(g.PrintGraph(), Exception);
  EXPECT_FALSE(g.Printing());
  EXPECT_FALSE(Printer()->Printing());
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(g.TheCanvas, g.Canvas());
  EXPECT_TRUE(FileExists(dir.File("graph.pdf")));
}

// ---- bitmap ---------------------------------------------------------------------------

// The BMP header and pixels as python3's struct reads them.
std::string PythonBmp(const std::string& file, std::vector<TPoint> pts) {
  std::ostringstream py;
  // The file header takes 14 bytes, so the info header is read at offset 14. Rows are padded to a
  // multiple of four bytes: 400 pixels of 24 bits make 1200 bytes, which needs no padding.
  py << "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "sig,size,_,_,off=struct.unpack_from('<2sIHHI',d,0)\n"
        "hs,w,h,planes,bpp=struct.unpack_from('<IiiHH',d,14)\n"
        "print(sig.decode(),size==len(d),w,h,bpp)\n"
        "row=(w*bpp//8+3)//4*4\n"
        "for x,y in [";
  for (TPoint p : pts)
    py << "(" << p.X << "," << p.Y << "),";
  // A positive height means the rows are stored bottom up, so y = 0 of a 320-row picture is stored
  // row 319. Pixels are stored blue, green, red and printed as rrggbb.
  py << "]:\n"
        "  yy=h-1-y if h>0 else y\n"
        "  b,g,r=struct.unpack_from('<BBB',d,off+yy*row+x*bpp//8)\n"
        "  print('%02x%02x%02x'%(r,g,b))\n";
  const std::string script = file + ".py";
  WriteFileBytes(script, py.str());
  const zol::test::ProgramRun run =
      RunProgram("python3 " + ShellWord(script) + " " + ShellWord(file));
  // A failing script does not stop the test here; its output is returned and shows up in the
  // caller's comparison too.
  EXPECT_EQ(run.Status, 0) << run.Output;
  return run.Output;
}

TEST_F(Export, BitmapFileOfAGraphNobodyPaintedIsPaintedFirst) {
  if (!HaveProgram("python3")) GTEST_SKIP() << MissingProgram("python3", "python3");
  const std::string f = dir.File("graph.bmp");
  g.SaveBitmapToFile(f);
  // The pixel positions are taken after the save, because the save makes the first paint and with
  // it the layout.
  const TPoint a = Pix(3, 2), b = Pix(6, 1);
  // First line: signature, whether the size field equals the file's length, width, height and bits
  // per pixel. Then one colour per point asked for.
  EXPECT_EQ(PythonBmp(f, {a, b}), "BM True 400 320 24\nff0000\n0000ff\n");
  // A change after the last paint: the file shows the changed graph.
  g.Pen(1)->SetColor(clLime);
  g.SaveBitmapToFile(f);
  EXPECT_EQ(PythonBmp(f, {a}), "BM True 400 320 24\n00ff00\n");
}

TEST_F(Export, BitmapFileThatCannotBeWrittenNamesItAndChangesNothing) {
  const std::string f = dir.File("no-such-folder/graph.bmp");
  // A try block instead of EXPECT_THROW, because the message has to be looked at as well. FAIL
  // leaves the test if nothing was thrown.
  try {
    g.SaveBitmapToFile(f);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message.find("graph.bmp"), std::string::npos) << e.Message;
  }
  EXPECT_FALSE(FileExists(f));
}

TEST_F(Export, BitmapToClipboard) {
  // No other test in this file uses this colour, so a picture left on the clipboard by one of them
  // cannot satisfy the check.
  g.Pen(1)->SetColor(clFuchsia);
  g.CopyBitmapToClipBoard();
  TPicture p;
  ASSERT_TRUE(Clipboard()->GetPicture(&p));
  EXPECT_EQ(p.Width(), 400);
  EXPECT_EQ(p.Bitmap()->Pixel(Pix(3, 2).X, Pix(3, 2).Y), clFuchsia);
}

// ---- metafiles ------------------------------------------------------------------------

struct EmfRecord {
  uint32_t Type;
  std::string Data; // the whole record
};

// Walks the record chain of an enhanced metafile.
std::vector<EmfRecord> WalkEmf(const std::string& b) {
  // The size check is repeated as a plain return because EXPECT_GE lets the function go on, and
  // the header fields below would then be read past the end.
  std::vector<EmfRecord> recs;
  EXPECT_GE(b.size(), 88u);
  if (b.size() < 88) return recs;
  EXPECT_EQ(U32(b, 0), 1u);           // EMR_HEADER
  EXPECT_EQ(b.substr(40, 4), " EMF"); // signature
  EXPECT_EQ(U32(b, 48), b.size());    // bytes in the header = file size
  size_t at = 0;
  while (at + 8 <= b.size()) {
    const uint32_t type = U32(b, at), size = U32(b, at + 4);
    // A size below 8 could not hold the type and size fields, and zero would keep the loop in
    // place for ever. A record reaching past the end stops the walk as well.
    if (size < 8 || size % 4 != 0 || at + size > b.size()) {
      ADD_FAILURE() << "bad record at " << at;
      break;
    }
    recs.push_back({type, b.substr(at, size)});
    at += size;
  }
  EXPECT_EQ(at, b.size()); // the sizes add up to the file
  // The header holds the number of records at offset 52, and it counts the header itself.
  EXPECT_EQ(recs.size(), U32(b, 52));
  EXPECT_FALSE(recs.empty());
  if (!recs.empty()) {
    EXPECT_EQ(recs.back().Type, 14u); // EMR_EOF last
  }
  return recs;
}

// Widens ASCII text to little-endian UTF-16 by adding a zero byte after each character: "Th"
// becomes 54 00 68 00. Other characters would come out wrong.
std::string Utf16(const std::string& s) {
  std::string r;
  for (char c : s) {
    r.push_back(c);
    r.push_back(0);
  }
  return r;
}

TEST_F(Export, EmfRecordsHoldThePensAndTheTexts) {
  const std::string f = dir.File("graph.emf");
  g.CopyMetaFileToFile(f, true);
  const std::vector<EmfRecord> recs = WalkEmf(ReadFileBytes(f));
  std::vector<uint32_t> penColors;
  bool title = false, lines = false;
  for (const EmfRecord& r : recs) {
    // Type, size, pen handle and style take 16 bytes and the width, a point, another 8, which puts
    // the colour at 24. The mask drops the top byte, which is no part of the red, green and blue
    // values.
    if (r.Type == 38) penColors.push_back(U32(r.Data, 24) & 0xFFFFFF); // EMR_CREATEPEN: colour
    if (r.Type == 84 && r.Data.find(Utf16("Thrust")) != std::string::npos) title = true;
    if (r.Type == 54) lines = true; // EMR_LINETO
  }
  auto has = [&](TColor c) {
    return std::find(penColors.begin(), penColors.end(), uint32_t(c)) != penColors.end();
  };
  EXPECT_TRUE(has(clRed));
  EXPECT_TRUE(has(clBlue));
  EXPECT_TRUE(has(clBlack));
  EXPECT_TRUE(title);
  EXPECT_TRUE(lines);
}

TEST_F(Export, WmfReadByWmf2svgHasTheCurvesAndTheTitle) {
  if (!HaveProgram("wmf2svg")) GTEST_SKIP() << MissingProgram("wmf2svg", "libwmf-bin");
  const std::string f = dir.File("graph.wmf"), svgFile = dir.File("graph.svg");
  g.CopyMetaFileToFile(f, false);
  const std::string wmf = ReadFileBytes(f);
  // 22 bytes is the length of the placeable header, and U32 below needs at least the first four.
  ASSERT_GE(wmf.size(), 22u);
  EXPECT_EQ(U32(wmf, 0), 0x9AC6CDD7u); // the placeable header's key
  const zol::test::ProgramRun run =
      RunProgram("wmf2svg -o " + ShellWord(svgFile) + " " + ShellWord(f));
  const std::string svg = FileExists(svgFile) ? ReadFileBytes(svgFile) : "";
  // libwmf draws its text with the URW base fonts, which it only recommends:
  // without them it writes nothing.
  ASSERT_FALSE(svg.empty()) << "wmf2svg wrote no picture (exit status " << run.Status
                            << "; is fonts-urw-base35 installed?):\n"
                            << run.Output;
  EXPECT_NE(svg.find("Thrust"), std::string::npos);
  // The drawing's size, to undo the converter's scaling.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(width="([0-9.]+))re")));
  // The graph is 400 pixels wide. If the converter wrote a width of 800, the scale is 2 and a
  // coordinate of 300 becomes 150.
  const double scale = std::stod(m[1]) / 400;
  // Every line segment the converter wrote, in our pixels.
  std::vector<std::array<double, 4>> segs;
  // Matches only elements whose attributes come in the order x1, y1, x2, y2. Lines written as
  // point lists are collected by the second expression.
  const std::regex line(
      R"re(<line[^>]*x1="([-0-9.]+)"[^>]*y1="([-0-9.]+)"[^>]*x2="([-0-9.]+)"[^>]*y2="([-0-9.]+)")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), line); it != std::sregex_iterator();
       ++it)
    segs.push_back({std::stod((*it)[1]) / scale, std::stod((*it)[2]) / scale,
                    std::stod((*it)[3]) / scale, std::stod((*it)[4]) / scale});
  const std::regex poly(R"re(points="([^"]*)")re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), poly); it != std::sregex_iterator();
       ++it) {
    // Commas become blanks so that the stream reads plain numbers, x and y in turn.
    std::istringstream in(std::regex_replace((*it)[1].str(), std::regex(","), " "));
    std::vector<double> v;
    for (double d; in >> d;)
      v.push_back(d / scale);
    // Steps by one point, so the end of one segment is the start of the next: three points give
    // six numbers and two segments. A list with fewer than two points adds none.
    for (size_t i = 0; i + 3 < v.size(); i += 2)
      segs.push_back({v[i], v[i + 1], v[i + 2], v[i + 3]});
  }
  ASSERT_FALSE(segs.empty()) << svg.substr(0, 2000);
  // A segment may have been written from either end, so both directions are tried. The 1.5 pixels
  // allow for rounding in the export and in the converter's scaling.
  auto joined = [&](TPoint a, TPoint b) {
    for (auto s : segs) {
      auto near = [](double x, double y, TPoint p) {
        return std::fabs(x - p.X) <= 1.5 && std::fabs(y - p.Y) <= 1.5;
      };
      if ((near(s[0], s[1], a) && near(s[2], s[3], b)) ||
          (near(s[0], s[1], b) && near(s[2], s[3], a)))
        return true;
    }
    return false;
  };
  EXPECT_TRUE(joined(Pix(1, 1), Pix(3, 2)));
  EXPECT_TRUE(joined(Pix(3, 2), Pix(5, 1.5)));
  EXPECT_TRUE(joined(Pix(6, 1), Pix(8, 2)));
  EXPECT_FALSE(joined(Pix(2, 4.5), Pix(3, 5))); // the rejected row
  EXPECT_TRUE(joined(Pix(8, 2), Pix(8, 4)));    // a carpet cross line
}

TEST_F(Export, CopyMetafileToClipboardIsAlwaysEnhanced) {
  // The file export leaves the metafile in the old format, so the later check shows that the
  // clipboard copy switched it and did not merely find it enhanced.
  g.CopyMetaFileToFile(dir.File("graph.wmf"), false);
  EXPECT_FALSE(g.TheMetaFile.Enhanced());
  // Without this, an enhanced metafile from an earlier copy could satisfy the format check.
  Clipboard()->Clear();
  g.CopyMetaFileToClipBoard();
  EXPECT_TRUE(g.TheMetaFile.Enhanced());
  ASSERT_TRUE(Clipboard()->HasFormat(CF_ENHMETAFILE));
  // The returned records are not needed; the expectations inside the walk do the checking.
  WalkEmf(Clipboard()->GetBuffer(CF_ENHMETAFILE));
}

// The metafile played back on a bitmap is the painted picture, away from
// text, except that grid lines and tick marks are silver on screen and black
// in metafiles.
TEST_F(Export, MetafilePlayedBackEqualsThePaintedPicture) {
  auto painted = g.PaintToBitmap();
  g.PaintToMetafile();
  TBitmap played(400, 320);
  g.TheMetaFile.PlayOn(played.Canvas());
  // Text areas are left out of the comparison, each widened by 2 pixels for glyph edges that reach
  // beyond the recorded rectangle.
  std::vector<TRect> texts;
  for (const TMetaRecord& r : g.TheMetaFile.Records())
    if (r.Op == moText) {
      TRect t = r.R;
      t.Inflate(2, 2);
      texts.push_back(t);
    }
  int differ = 0, gridOnly = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 400; ++x) {
      const TColor a = painted->Pixel(x, y), b = played.Pixel(x, y);
      if (a == b) continue;
      if (std::any_of(texts.begin(), texts.end(), [&](const TRect& t) {
            return t.Contains({x, y});
          }))
        continue;
      // Only silver painted against black played back is excused. The reverse, or any other pair,
      // counts as a difference.
      if (a == clSilver && b == clBlack) {
        ++gridOnly;
        continue;
      }
      // Every difference is counted, but only the first four are reported, to keep the log short.
      if (++differ < 5) ADD_FAILURE() << x << "," << y << ": " << std::hex << a << " vs " << b;
    }
  EXPECT_EQ(differ, 0);
  // Without an excused pixel the grid would be missing from one picture or the exception above out
  // of date.
  EXPECT_GT(gridOnly, 0);
}

TEST_F(Export, MetafileFileThatCannotBeWrittenChangesNothing) {
  const std::string f = dir.File("graph.emf");
  WriteFileBytes(f, "old");
  // Protection may have no effect, for example for a user with full rights, and the export would
  // then succeed, so the test is skipped.
  zol::test::WriteProtectedFile guard(f);
  if (!guard.Binds()) GTEST_SKIP() << "cannot protect the file here";
  EXPECT_THROW(g.CopyMetaFileToFile(f, true), Exception);
  // The old content shows that the failed export did not empty the file before giving up.
  EXPECT_EQ(ReadFileBytes(f), "old");
}

} // namespace
