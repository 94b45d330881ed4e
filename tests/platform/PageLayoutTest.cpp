// Pages whose place needs the tab row's height (a text measure): building a
// form of such pages measures nothing, and the children that the pages
// align end where they end when every page is placed at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"

namespace {

// Two pages, each holding a header on top and a list that fills the rest; the second page may also
// hold a button kept at its right and bottom edges (which places that page at once). Watched pages
// (OnResize) are placed at once.
struct TLayoutForm : TForm {
  TLayoutForm(TComponent* o, bool Watched, bool WithButton) : TForm(o) {
    SetBounds(0, 0, 400, 300);
    Pages = new TPageControl(this);
    Pages->SetParent(this);
    Pages->SetAlign(alClient);
    for (int i = 0; i < 2; ++i) {
      auto* sheet = new TTabSheet(this);
      sheet->SetPageControl(Pages);
      sheet->SetCaption(i == 0 ? "General" : "Design");
      if (Watched) sheet->OnResize = [](TObject*) {};
      auto* header = new TPanel(this);
      header->SetParent(sheet);
      header->SetHeight(30);
      header->SetAlign(alTop);
      auto* list = new TListBox(this);
      list->SetParent(sheet);
      list->SetAlign(alClient);
      Sheets.push_back(sheet);
      Headers.push_back(header);
      Lists.push_back(list);
    }
    if (!WithButton) return;
    Button = new TButton(this);
    Button->SetParent(Sheets[1]);
    Button->SetBounds(300, 200, 75, 25);
    Button->SetAnchors(TAnchors{akRight, akBottom});
  }
  TPageControl* Pages;
  std::vector<TTabSheet*> Sheets;
  std::vector<TPanel*> Headers;
  std::vector<TListBox*> Lists;
  TButton* Button = nullptr;
};

TEST(PageLayout, AlignedChildrenWaitForThePlaceAndEndWhereAPlaceAtOnceDoes) {
  struct TStep {
    const char* What;
    std::function<void(TLayoutForm&)> Do;
  };
  const std::vector<TStep> steps = {
      {"built", [](TLayoutForm&) {}},
      {"form resized", [](TLayoutForm& f) { f.SetBounds(0, 0, 520, 410); }},
      {"font", [](TLayoutForm& f) { f.Pages->Font()->SetSize(16); }},
      {"resized again", [](TLayoutForm& f) { f.SetBounds(0, 0, 450, 330); }},
      {"second page shown", [](TLayoutForm& f) { f.Pages->SetActivePageIndex(1); }},
  };
  auto same = [](TLayoutForm& lazy, TLayoutForm& watched) {
    for (size_t i = 0; i < lazy.Sheets.size(); ++i) {
      SCOPED_TRACE("page " + std::to_string(i));
      EXPECT_EQ(lazy.Sheets[i]->BoundsRect(), watched.Sheets[i]->BoundsRect());
      EXPECT_EQ(lazy.Headers[i]->BoundsRect(), watched.Headers[i]->BoundsRect());
      EXPECT_EQ(lazy.Lists[i]->BoundsRect(), watched.Lists[i]->BoundsRect());
    }
    if (lazy.Button) {
      EXPECT_EQ(lazy.Button->BoundsRect(), watched.Button->BoundsRect());
    }
  };
  for (bool withButton : {false, true})
    for (bool readBetween : {false, true}) {
      zol::ReleaseTextMeasuring();
      const uint64_t before = zol::TextMeasureCount();
      auto* lazy = NewComponent<TLayoutForm>(nullptr, false, withButton);
      // Built and loaded: the layout of what the pages hold waits.
      if (!withButton) {
        EXPECT_EQ(zol::TextMeasureCount(), before);
      }
      auto* watched = NewComponent<TLayoutForm>(nullptr, true, withButton);
      for (const TStep& step : steps) {
        step.Do(*watched);
        step.Do(*lazy);
        if (readBetween || &step == &steps.back()) {
          SCOPED_TRACE(std::string(step.What) + (readBetween ? ", read at each step" : "") +
                       (withButton ? ", with an anchored button" : ""));
          same(*lazy, *watched);
        }
      }
      delete watched;
      delete lazy;
    }
}

// Reading the bounds of a control that a waiting page aligns works out the
// page's place first, then its layout.
TEST(PageLayout, ReadingANestedChildWorksOutThePageFirst) {
  zol::ReleaseTextMeasuring();
  auto* f = NewComponent<TLayoutForm>(nullptr, false, false);
  const uint64_t before = zol::TextMeasureCount();
  const TRect list = f->Lists[0]->BoundsRect();
  EXPECT_GT(zol::TextMeasureCount(), before);
  TCanvas measure;
  measure.SetFont(f->Pages->Font());
  const int32_t pageHeight = f->Pages->Height() - 8 - (measure.TextHeight("Wg") + 8);
  EXPECT_EQ(f->Sheets[0]->Height(), pageHeight);
  auto* watched = NewComponent<TLayoutForm>(nullptr, true, false);
  EXPECT_EQ(list, watched->Lists[0]->BoundsRect());
  delete watched;
  delete f;
}

} // namespace
