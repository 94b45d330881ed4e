// What the combustor tests share: a source -> combustor -> sink path, and a
// small pressure-loss map kept in the project, as the combustor and the
// rotating duct embed theirs.
#pragma once

#include "GasioTestComps.h"

class TCombustor;
class TMap1in_1out;

namespace zol::test {

// Source "Src" (station 3) -> combustor "Burner" -> sink duct "Sink"
// (station 4), linked but not yet prepared, so that a test can add blocks
// beside it before the model's Prepare.
struct TCombustorPath {
  TGasioTestSource* Src = nullptr;
  TCombustor* Comb = nullptr;
  TGasioTestDuct* Sink = nullptr;
};
TCombustorPath AddCombustorPath(TGasioTestModel& T);

// Fills Map with two rows (map input 1 and 2 -> relative loss 0.01 and 0.04)
// and saves it to its local XML, as the map editor leaves a map the project
// keeps.
void EmbedTwoRowLossMap(TMap1in_1out& Map);

} // namespace zol::test
