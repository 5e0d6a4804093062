// How long "Refresh" takes on a commands source that yields 200,000 keywords,
// with the in-memory pane taking every line.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/text_pane.h"
#include "keywords/refresh_keywords.h"

namespace {

constexpr int kKeywords = 200000;

// A source folder made once for the whole run and removed at its end.
class SourceTree {
 public:
  SourceTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvx-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    std::ofstream main(folder_ / "QVX4179Basic.ino", std::ios::binary);
    main << "String BasicVersion = \"QVX Basic 1.0\";\r\n";
    std::ofstream commands(folder_ / "Commands.ino", std::ios::binary);
    for (int i = 0; i < kKeywords; ++i) {
      commands << "  } else if (Param0 == \"CMD" << i << "\") {\r\n    DoCommand();\r\n";
    }
  }
  ~SourceTree() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::u16string Folder() const { return folder_.u16string() + u'/'; }

 private:
  std::filesystem::path folder_;
};

void BM_RefreshKeywords(benchmark::State& state) {
  static const SourceTree tree;
  qvx::Settings settings;
  settings.BaseFolder = tree.Folder();
  settings.SubFolder = u"";
  qvx::KeywordList keywords;
  for (auto _ : state) {
    qvx::TextPane pane;
    qvx::RefreshKeywords(qvx::SourceLayoutOf(settings), keywords, pane);
    benchmark::DoNotOptimize(pane);
  }
  if (keywords.size() != kKeywords + 1) state.SkipWithError("unexpected keyword count");
  state.counters["keywords"] = static_cast<double>(keywords.size());
}
BENCHMARK(BM_RefreshKeywords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
