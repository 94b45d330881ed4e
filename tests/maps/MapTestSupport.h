// Small helpers for the map tests: filling a map's grid and tables directly,
// as a reader would leave them, and a component form and model window that
// own maps.
#pragma once

#include <functional>
#include <vector>

#include "source/maps/maphnd.h"
#include "vcl/ZOLFldForm.h"

namespace maps_test {

// Grid and first table of a cross-table map; the map counts as loaded.
inline void FillGrid(TMap2in_1out& m, const std::vector<double>& x, const std::vector<double>& y) {
  m.Ncols = static_cast<int32_t>(x.size());
  m.Nrows = static_cast<int32_t>(y.size());
  for (size_t c = 0; c < x.size(); ++c)
    m.Xin.Writable()[c + 1] = x[c];
  for (size_t r = 0; r < y.size(); ++r)
    m.Yin.Writable()[r + 1] = y[r];
  m.MapLoaded = true;
}

// Table t := f(x, y) over the map's grid.
inline void FillTable(TMap2in_1out& m, TMapTable<TCrossTable>& t,
                      const std::function<double(double, double)>& f) {
  for (int32_t r = 1; r <= m.Nrows; ++r)
    for (int32_t c = 1; c <= m.Ncols; ++c)
      t.Writable()[r][c] = f(m.Xin[c], m.Yin[r]);
}

inline void Fill1D(TMap1in_1out& m, const std::vector<double>& x, const std::vector<double>& y) {
  m.Nrows = static_cast<int32_t>(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    m.InC1.Writable()[i + 1] = x[i];
    m.OutC1.Writable()[i + 1] = y[i];
  }
  m.MapLoaded = true;
}

// A component form named as the model names them in messages.
class TTestCompForm : public TZOLFieldForm {
public:
  ZOL_CLASS(TTestCompForm)
  explicit TTestCompForm(TComponent* AOwner) : TZOLFieldForm(AOwner) { SetName("Compressor1"); }
  std::string IDstr() override { return "Nr. 2 Component: Compressor1"; }
};

// A model window that answers the project option on inconsistent map data.
class TTestModel : public TComponent, public IMapModelServices {
public:
  explicit TTestModel(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  bool WarnInconsistent = true;
  bool WarnInconsistentMapData() override { return WarnInconsistent; }
};

} // namespace maps_test
