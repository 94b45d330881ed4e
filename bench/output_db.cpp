// The output database at the speed of the run: zolrun as a whole process on
// a 1,000-point transient of the sample turbojet ("Fuel step" from 0 to
// 9.99 s in steps of 0.01 s) and on a 1,000-point steady-state series (its
// "Part power" case with a point table of 1,000 fuel flows), printed only,
// with --db into a new database, and with --table (whose case tables go into
// a temporary database). The counter "cpu" is the processor time of one run
// (user and system, in seconds); "syncs" is the synchronous writes of one
// run (fsync, fdatasync, writes to a file opened with O_DSYNC or O_SYNC),
// counted by a small library that the run is started with (LD_PRELOAD).
// The aim: with --db within twice the time of the run without it, by wall
// and by processor time, under 20 syncs. ZOLRUN names another zolrun, to
// compare two builds under the same load; ZOLRUN_BEFORE names a second one
// (an earlier build), measured in the same program as "zolrun:1".
//
// The same transient into a table that earlier runs filled: a copy of a
// database whose "Fuel step" table holds 50,000 rows (made once by the
// build's zolrun), against the run into a new file; the counter "peak_MB" is
// the run's peak resident memory. The aim: within 1.2 times the new file's
// time and memory. ZOLRUN_BEFORE names a second zolrun (an earlier build),
// measured in the same program as "zolrun:1".
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProjectEdits.h"
#include "ZolrunProcess.h"

namespace {

namespace fs = std::filesystem;

enum TStore { stNone, stDb, stTable };

enum TRunKind { rkTransient, rkSeries };

// The zolrun a run times: the build's, or with Before the earlier one that
// ZOLRUN_BEFORE names, so that both are timed in one program at one load;
// "" (and the benchmark skipped) when none is named.
std::string ZolrunToTime(benchmark::State& state, bool Before) {
  if (!Before) return ZolrunPath();
  const char* before = std::getenv("ZOLRUN_BEFORE");
  if (!before || !*before) {
    state.SkipWithError("ZOLRUN_BEFORE names no zolrun");
    return {};
  }
  return before;
}

void BM_ThousandPoints(benchmark::State& state) {
  const auto kind = static_cast<TRunKind>(state.range(0));
  const auto store = static_cast<TStore>(state.range(1));
  const std::string zolrun = ZolrunToTime(state, state.range(2) != 0);
  if (zolrun.empty()) return;
  char pattern[] = "/tmp/zol-bench-db-XXXXXX";
  if (!::mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dir = pattern;
  std::error_code ec;
  fs::create_directory_symlink(fs::path(ZOL_EXAMPLES) / "maps", dir / "maps", ec);
  std::ifstream sample(fs::path(ZOL_EXAMPLES) / "turbojet.mxl", std::ios::binary);
  std::string xml((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
  if (!LengthenSeries(xml, 1000, 1.24382431868892)) {
    state.SkipWithError("the sample has no \"Part power\" series to lengthen");
    return;
  }
  std::ofstream(dir / "p.mxl", std::ios::binary) << xml;
  const std::string counts = (dir / "syncs").string(), db = (dir / "runs.fdb").string();
  std::vector<std::string> args{zolrun, (dir / "p.mxl").string(), "--case"};
  if (kind == rkTransient)
    args.insert(args.end(), {"Fuel step", "--transient", "0", "0.01", "9.99"});
  else
    args.insert(args.end(), {"Part power", "--run"});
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
  if (state.iterations() > 0)
    state.counters["cpu"] = run.CpuSeconds / static_cast<double>(state.iterations());
  fs::remove_all(dir, ec);
}

// A database whose "Fuel step" table holds 50,000 rows, made once; "" when
// it could not be made.
std::string FullDatabase(const fs::path& Dir) {
  static const std::string made = [&] {
    const std::string db = (Dir / "full.fdb").string();
    TQuietRun fill({ZolrunPath(), (Dir / "p.mxl").string(), "--case", "Fuel step", "--transient",
                    "0", "0.01", "499.99", "--db", db},
                   {"TMPDIR=" + Dir.string()});
    return fill() ? db : std::string();
  }();
  return made;
}

void BM_ThousandPointsIntoAFullTable(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  const std::string zolrun = ZolrunToTime(state, state.range(1) != 0);
  if (zolrun.empty()) return;
  // One folder for the program, removed at its end: the full database is
  // made once.
  static const struct TFolder {
    fs::path Path;
    ~TFolder() {
      std::error_code ec;
      if (!Path.empty()) fs::remove_all(Path, ec);
    }
  } folder{[] {
    char pattern[] = "/tmp/zol-bench-full-XXXXXX";
    if (!::mkdtemp(pattern)) return fs::path();
    std::error_code ec;
    fs::create_directory_symlink(fs::path(ZOL_EXAMPLES) / "maps", fs::path(pattern) / "maps", ec);
    fs::copy_file(fs::path(ZOL_EXAMPLES) / "turbojet.mxl", fs::path(pattern) / "p.mxl", ec);
    return fs::path(pattern);
  }()};
  const fs::path& dir = folder.Path;
  const std::string source = dir.empty() ? std::string() : FullDatabase(dir);
  if (source.empty()) {
    state.SkipWithError("the database of 50,000 rows could not be made");
    return;
  }
  const std::string db = (dir / "runs.fdb").string();
  TQuietRun run({zolrun, (dir / "p.mxl").string(), "--case", "Fuel step", "--transient", "0",
                 "0.01", "9.99", "--db", db},
                {"TMPDIR=" + dir.string()});
  std::error_code ec;
  double peak = 0;
  long runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(db, ec);
    if (full) {
      // On the disk before the run: its own flush is not to write the copy.
      fs::copy_file(source, db, ec);
      const int fd = ::open(db.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
      }
    }
    state.ResumeTiming();
    if (!run()) {
      state.SkipWithError("zolrun failed");
      break;
    }
    peak += static_cast<double>(run.PeakKb) / 1024.0;
    ++runs;
  }
  fs::remove(db, ec);
  if (runs > 0) state.counters["peak_MB"] = peak / static_cast<double>(runs);
}

} // namespace

BENCHMARK(BM_ThousandPointsIntoAFullTable)
    ->ArgNames({"rows50k", "zolrun"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ThousandPoints)
    ->ArgNames({"series", "store", "zolrun"})
    ->ArgsProduct({{rkTransient, rkSeries}, {stNone, stDb, stTable}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
