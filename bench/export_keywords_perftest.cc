// What "Export" costs next to sorting alone: the same shuffled list of
// keywords sorted; sorted and packed; and put through the whole command with
// the pane and clipboard held in memory. The argument is the list's length.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "base/text_pane.h"
#include "keywords/export_keywords.h"
#include "keywords/sort_keywords.h"

namespace {

// Keyword-like names of 2 to 14 characters; one version entry among them.
qvx::KeywordList MakeKeywords(std::size_t count) {
  static const char16_t kChars[] =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_0123456789";
  std::mt19937 random(static_cast<unsigned>(count));
  std::uniform_int_distribution<int> length(2, 14);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kChars)) - 2);
  qvx::KeywordList keywords;
  keywords.reserve(count);
  keywords.push_back(u"QVX Basic 1.0");
  while (keywords.size() < count) {
    std::u16string keyword(static_cast<std::size_t>(length(random)), u' ');
    for (char16_t& c : keyword) c = kChars[pick(random)];
    keywords.push_back(std::move(keyword));
  }
  return keywords;
}

const qvx::KeywordList& Shuffled(std::size_t count) {
  static std::size_t made_for = 0;
  static qvx::KeywordList keywords;
  if (made_for != count) {
    keywords = MakeKeywords(count);
    made_for = count;
  }
  return keywords;
}

// Times `work` on a fresh copy of the shuffled list; making the copy, and
// freeing it and what `work` returns, stay out of the time.
template <typename Work>
void TimeOnFreshCopy(benchmark::State& state, Work work) {
  const qvx::KeywordList& shuffled = Shuffled(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    qvx::KeywordList keywords = shuffled;
    state.ResumeTiming();
    [[maybe_unused]] auto result = work(keywords);
    state.PauseTiming();
    keywords = {};
    result = {};
    state.ResumeTiming();
  }
}

void BM_Sort(benchmark::State& state) {
  TimeOnFreshCopy(state, [](qvx::KeywordList& keywords) {
    qvx::SortKeywordList(keywords);
    benchmark::DoNotOptimize(keywords.data());
    return 0;
  });
}

void BM_SortAndPack(benchmark::State& state) {
  TimeOnFreshCopy(state, [](qvx::KeywordList& keywords) {
    qvx::SortKeywordList(keywords);
    std::u16string packed = qvx::PackKeywords(keywords);
    benchmark::DoNotOptimize(packed.data());
    return packed;
  });
}

void BM_Export(benchmark::State& state) {
  const qvx::KeywordList& shuffled = Shuffled(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    qvx::KeywordList keywords = shuffled;
    auto pane = std::make_unique<qvx::TextPane>();
    auto clipboard = std::make_unique<qvx::TextClipboard>();
    state.ResumeTiming();
    qvx::ExportKeywords(keywords, *pane, *clipboard);
    benchmark::DoNotOptimize(clipboard->Content().data());
    state.PauseTiming();
    keywords = {};
    pane.reset();
    clipboard.reset();
    state.ResumeTiming();
  }
}

// Each size runs its three benchmarks one after the other, so the list is
// made once per size.
void Sizes(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); }
BENCHMARK(BM_Sort)->Arg(250000)->Apply(Sizes);
BENCHMARK(BM_SortAndPack)->Arg(250000)->Apply(Sizes);
BENCHMARK(BM_Export)->Arg(250000)->Apply(Sizes);
BENCHMARK(BM_Sort)->Arg(1000000)->Apply(Sizes);
BENCHMARK(BM_SortAndPack)->Arg(1000000)->Apply(Sizes);
BENCHMARK(BM_Export)->Arg(1000000)->Apply(Sizes);
BENCHMARK(BM_Sort)->Arg(4000000)->Apply(Sizes);
BENCHMARK(BM_SortAndPack)->Arg(4000000)->Apply(Sizes);
BENCHMARK(BM_Export)->Arg(4000000)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
