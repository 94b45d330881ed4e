/*
 * Builds a three-block gas path whose neighbours share a station number and an explicit link, and
 * fills a small loss map.
 */
#include "CombustorTestComps.h"

#include "source/components/Combustor.h"
#include "source/maps/maphnd.h"

namespace zol::test {

TCombustorPath AddCombustorPath(TGasioTestModel& T) {
  TCombustorPath p;
  p.Src = T.Source("Src", 3);
  p.Comb = T.Add<TCombustor>("Burner", {{ltIn1, 3}, {ltOut1, 4}});
  p.Sink = T.Add<TGasioTestDuct>("Sink", {{ltIn1, 4}});
  T.Connect(p.Src, ltOut1, p.Comb, ltIn1);
  T.Connect(p.Comb, ltOut1, p.Sink, ltIn1);
  return p;
}

// Rows count from 1, so index 0 is left alone; the map is marked loaded before it is saved.
void EmbedTwoRowLossMap(TMap1in_1out& Map) {
  Map.Nrows = 2;
  Map.InC1.Writable()[1] = 1;
  Map.InC1.Writable()[2] = 2;
  Map.OutC1.Writable()[1] = 0.01;
  Map.OutC1.Writable()[2] = 0.04;
  Map.MapLoaded = true;
  Map.SaveMapToLocalModelXml();
}

} // namespace zol::test
