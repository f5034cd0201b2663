// One whole in-process solve per file, runEngine over a PathFileSystem,
// against the floor of the same binary on the same file: open it twice with
// fopen, read every byte with getc, close. A summary at the end gives the
// ratio solve / floor per shape, from the medians when repetitions are asked
// for (--benchmark_repetitions=N), else from the single runs.
//
//   pexolin_solve_bench [--benchmark_repetitions=15] [google benchmark flags]
//
// The inputs are written to a new temporary folder, removed at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frame/engine.h"
#include "host/path_file_system.h"

namespace pexolin {
namespace {

struct Line {
  int32_t from, to, selected, unselected;
};

struct Shape {
  const char* name;
  int32_t nodes;
  std::vector<Line> lines;
};

// Random costs whose differences are all distinct: every pair named, then 50
// repeated pairs.
Shape distinctShape() {
  std::mt19937 random(601);
  std::vector<int32_t> weights;
  for (int32_t w = -30000; w < 30000; w += 12) weights.push_back(w);  // 5000 of them
  std::shuffle(weights.begin(), weights.end(), random);
  Shape shape{"distinct", 100, {}};
  auto add = [&](int32_t a, int32_t b) {
    const int32_t w = weights[shape.lines.size()];
    // An unselected cost that keeps both costs 16-bit.
    std::uniform_int_distribution<int32_t> cost(std::max(-32768, -32768 - w),
                                                std::min(32767, 32767 - w));
    const int32_t u = cost(random);
    shape.lines.push_back(Line{a, b, u + w, u});
  };
  for (int32_t i = 1; i <= 100; ++i)
    for (int32_t j = i + 1; j <= 100; ++j) add(i, j);
  for (int32_t k = 1; k <= 50; ++k) add(k, k + 1);
  return shape;
}

// Every pair named, its selected cost within 2 of its unselected one, then 50
// self-loops: five weights in all.
Shape fewWeightsShape() {
  std::mt19937 random(602);
  std::uniform_int_distribution<int32_t> cost(-1000, 1000);
  std::uniform_int_distribution<int32_t> spread(-2, 2);
  Shape shape{"few_weights", 100, {}};
  for (int32_t i = 1; i <= 100; ++i) {
    for (int32_t j = i + 1; j <= 100; ++j) {
      const int32_t c = cost(random);
      shape.lines.push_back(Line{i, j, c + spread(random), c});
    }
  }
  for (int32_t k = 1; k <= 50; ++k) shape.lines.push_back(Line{k, k, spread(random), 0});
  return shape;
}

// 100 lines, 50 self-loops and 50 pairs: 4900 pairs are left to the
// completion.
Shape smallShape() {
  std::mt19937 random(603);
  std::uniform_int_distribution<int32_t> cost(-32768, 32767);
  Shape shape{"small", 100, {}};
  for (int32_t k = 1; k <= 50; ++k) shape.lines.push_back(Line{k, k, cost(random), cost(random)});
  for (int32_t k = 1; k <= 50; ++k) {
    shape.lines.push_back(Line{k, k + 50, cost(random), cost(random)});
  }
  return shape;
}

Shape fewNodesShape() {
  return Shape{
      "few_nodes",
      5,
      {{1, 2, 7, 3}, {2, 3, -4, 1}, {3, 4, 12, 12}, {4, 5, 0, 9}, {5, 1, 3, -3}, {1, 3, 8, 2}}};
}

void writeShape(const Shape& shape, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << shape.nodes << ' ' << shape.lines.size() << "\r\n";
  for (const Line& l : shape.lines) {
    out << l.from << ' ' << l.to << ' ' << l.selected << ' ' << l.unselected << "\r\n";
  }
}

void solveFile(benchmark::State& state, const std::string& path) {
  const auto run = std::make_unique<RunState>();
  for (auto _ : state) {
    PathFileSystem files(path.c_str());
    const RunOutcome outcome = runEngine(*run, files);
    if (outcome.stopped) {
      state.SkipWithError("the solve stopped");
      break;
    }
    benchmark::DoNotOptimize(outcome.resultLength);
  }
}

int64_t readOnce(const char* path) {
  std::FILE* in = std::fopen(path, "rb");
  if (in == nullptr) return -1;
  int64_t bytes = 0;
  while (std::getc(in) != EOF) ++bytes;
  std::fclose(in);
  return bytes;
}

void floorFile(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    const int64_t bytes = readOnce(path.c_str()) + readOnce(path.c_str());
    if (bytes < 0) {
      state.SkipWithError("the file cannot be read");
      break;
    }
    benchmark::DoNotOptimize(bytes);
  }
}

// The console report as usual, with the times kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians_[name] = run.GetAdjustedRealTime();
      } else {
        singles_[name] = run.GetAdjustedRealTime();
      }
    }
  }

  // The median when there was one, else the last single run; < 0 for none.
  double time(const std::string& name) const {
    if (auto m = medians_.find(name); m != medians_.end()) return m->second;
    if (auto s = singles_.find(name); s != singles_.end()) return s->second;
    return -1;
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, double> singles_;
};

}  // namespace
}  // namespace pexolin

int main(int argc, char** argv) {
  using namespace pexolin;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  char folder[] = "/tmp/pexolin-solve-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::vector<Shape> shapes = {distinctShape(), fewWeightsShape(), smallShape(),
                                     fewNodesShape()};
  std::vector<std::string> names;
  for (size_t k = 0; k < shapes.size(); ++k) {
    const std::string path = std::string(folder) + "/" + std::to_string(k) + ".in";
    writeShape(shapes[k], path);
    names.push_back(shapes[k].name);
    benchmark::RegisterBenchmark(("Solve/" + names.back()).c_str(), solveFile, path)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("Floor/" + names.back()).c_str(), floorFile, path)
        ->Unit(benchmark::kMicrosecond);
  }

  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);

  std::printf("\n%-12s %12s %12s %8s\n", "shape", "solve us", "floor us", "ratio");
  for (const std::string& name : names) {
    const double solve = reporter.time("Solve/" + name);
    const double floor = reporter.time("Floor/" + name);
    if (solve < 0 || floor <= 0) continue;  // filtered out, or failed
    std::printf("%-12s %12.2f %12.2f %8.3f\n", name.c_str(), solve, floor, solve / floor);
  }
  return 0;
}
