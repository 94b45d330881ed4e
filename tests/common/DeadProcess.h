// A process ID that names no running process, for tests of what a killed
// run leaves behind.
#pragma once

namespace zol::test {

// Forks a child that exits at once and reaps it: its ID is free again.
int DeadProcess();

} // namespace zol::test
