// The output database at the speed of the run: zolrun as a whole process on
// a 1,000-point transient of the sample turbojet ("Fuel step" from 0 to
// 9.99 s in steps of 0.01 s), printed only, with --db into a new database,
// and with --table (whose case tables go into a temporary database). The
// counter "syncs" is the synchronous writes of one run (fsync, fdatasync,
// writes to a file opened with O_DSYNC or O_SYNC), counted by a small
// library that the run is started with (LD_PRELOAD). The aim: with --db
// within twice the time of the run without it, under 200 syncs. ZOLRUN
// names another zolrun, to compare two builds under the same load.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZolrunProcess.h"

namespace {

namespace fs = std::filesystem;

enum TStore { stNone, stDb, stTable };

void BM_ThousandPointTransient(benchmark::State& state) {
  const auto store = static_cast<TStore>(state.range(0));
  char pattern[] = "/tmp/zol-bench-db-XXXXXX";
  if (!::mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  std::error_code ec;
  fs::create_directory_symlink(fs::path(ZOL_EXAMPLES) / "maps", dir / "maps", ec);
  fs::copy_file(fs::path(ZOL_EXAMPLES) / "turbojet.mxl", dir / "p.mxl", ec);
  const std::string counts = (dir / "syncs").string(), db = (dir / "runs.fdb").string();
  std::vector<std::string> args{ZolrunPath(), (dir / "p.mxl").string(), "--case", "Fuel step",
                                "--transient", "0", "0.01", "9.99"};
  if (store == stDb) args.insert(args.end(), {"--db", db});
  if (store == stTable) args.insert(args.end(), {"--table", (dir / "t.csv").string()});
  TQuietRun run(std::move(args), {std::string("LD_PRELOAD=") + ZOL_SYNC_COUNT_LIB,
                                  "ZOL_SYNC_COUNT=" + counts, "TMPDIR=" + dir.string()});
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(db, ec); // a new database each time
    state.ResumeTiming();
    if (!run()) {
      state.SkipWithError("zolrun failed");
      break;
    }
  }
  // The mean of the runs' counts.
  std::ifstream in(counts);
  double sum = 0;
  long n = 0;
  for (long c; in >> c; ++n)
    sum += static_cast<double>(c);
  if (n > 0) state.counters["syncs"] = sum / static_cast<double>(n);
  fs::remove_all(dir, ec);
}

} // namespace

BENCHMARK(BM_ThousandPointTransient)
    ->ArgName("store")
    ->Arg(stNone)
    ->Arg(stDb)
    ->Arg(stTable)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
