// A turbomachinery test bench on a real model: a gas source, the component(s)
// under test and a sink duct, with the sample maps loaded as the user would
// have them, and helpers that run design and off-design passes.
#pragma once

#include <string>

#include "GasioTestComps.h"
#include "source/framework/Turbcompform.h"

namespace zol::test {

// The path of a sample map in examples/maps.
std::string ExampleMapFile(const std::string& Name);
// Loads a text map file into the component's map; false when it fails.
bool LoadTurbMap(TTurbcompform* Comp, const std::string& File);

// Runs the model's initialisation (bleeds, shafts, cooling checks) and one
// design pass with off-design maps needed; false when either fails.
bool RunDesignPass(TModelform* Model);
// Defines the off-design states and errors and runs one pass at the current
// states; false when either fails.
bool RunOffDesignPass(TModelform* Model, TCalcMode Mode = cmSteadyState);

// Every recorded message, one per line, for failure output.
std::string AllMessages();

} // namespace zol::test
