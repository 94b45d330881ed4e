/*
 * Answers the save, print, printer set-up, colour and font dialogs without a person, drawing the
 * choices made inside them from process-wide queues. An Execute that uses a queue asks the dialog
 * service first and takes an entry only once the answer is positive. A cancelled dialog therefore
 * leaves its queued choice for the next accepted one of that kind.
 */
#include "platform/CommonDialogs.h"

#include <deque>
#include <utility>

#include "platform/Dialogs.h"

namespace zol {
namespace {
std::deque<int32_t>& FilterIndexes() {
  static std::deque<int32_t> q;
  return q;
}
std::deque<TColor>& Colors() {
  static std::deque<TColor> q;
  return q;
}
std::deque<std::pair<std::string, int32_t>>& Fonts() {
  static std::deque<std::pair<std::string, int32_t>> q;
  return q;
}
// Leaves value untouched when the queue is empty, so callers must go by the result: TColorDialog
// passes a colour it has not set and reads it only on true.
template <typename T> bool Take(std::deque<T>& q, T& value) {
  if (q.empty()) return false;
  value = q.front();
  q.pop_front();
  return true;
}
} // namespace

void QueueFilterIndex(int32_t Index) {
  FilterIndexes().push_back(Index);
}
void QueueColor(TColor Color) {
  Colors().push_back(Color);
}
void QueueFont(const std::string& Name, int32_t Size) {
  Fonts().emplace_back(Name, Size);
}
void ClearDialogChoices() {
  FilterIndexes().clear();
  Colors().clear();
  Fonts().clear();
}
} // namespace zol

bool TSaveDialog::Execute() {
  ShownFilterIndex = FilterIndex;
  std::string name = FileName;
  if (!zol::ExecuteFileDialog(zol::dkSaveFile, Title, Filter, name)) return false;
  FileName = name;
  int32_t index = 0;
  if (zol::Take(zol::FilterIndexes(), index)) FilterIndex = index;
  return true;
}

bool TPrintDialog::Execute() {
  return zol::RecordModalForm("Print", mrOk) == mrOk;
}

bool TPrinterSetupDialog::Execute() {
  return zol::RecordModalForm("Print Setup", mrOk) == mrOk;
}

bool TColorDialog::Execute() {
  if (zol::RecordModalForm("Color", mrOk) != mrOk) return false;
  TColor c;
  if (zol::Take(zol::Colors(), c)) Color = c;
  return true;
}

bool TFontDialog::Execute() {
  if (zol::RecordModalForm("Font", mrOk) != mrOk) return false;
  std::pair<std::string, int32_t> f;
  if (zol::Take(zol::Fonts(), f)) {
    FFont.SetName(f.first);
    FFont.SetSize(f.second);
  }
  return true;
}
