// What writing a syntax file costs for a long keyword list: every format,
// commands and functions of 2 to 14 characters, a tenth of them with a blank
// (so some begin like others and need rival look-ups). The argument is the
// count of keywords.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "editors/formats/syntax_file.h"

namespace {

qvx::SyntaxInput MakeInput(std::size_t count) {
  static const char16_t kChars[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789$";
  std::mt19937 random(static_cast<unsigned>(count));
  std::uniform_int_distribution<int> length(2, 14);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(kChars)) - 2);
  qvx::SyntaxInput input;
  input.version = u"QVX Basic 1.0";
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string keyword(static_cast<std::size_t>(length(random)), u' ');
    for (char16_t& c : keyword) c = kChars[pick(random)];
    if (i % 10 == 0) keyword += u" IF";
    (i % 3 ? input.commands : input.functions).push_back(std::move(keyword));
  }
  return input;
}

void BM_WriteSyntaxFile(benchmark::State& state, qvx::SyntaxFormat format) {
  const qvx::SyntaxInput input = MakeInput(static_cast<std::size_t>(state.range(0)));
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(qvx::WriteSyntaxFile(format, input, &error));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK_CAPTURE(BM_WriteSyntaxFile, vim, qvx::SyntaxFormat::kVim)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_WriteSyntaxFile, gtksourceview, qvx::SyntaxFormat::kGtkSourceView)
    ->Arg(1000)
    ->Arg(10000);
BENCHMARK_CAPTURE(BM_WriteSyntaxFile, kate, qvx::SyntaxFormat::kKate)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_WriteSyntaxFile, textmate, qvx::SyntaxFormat::kTextMate)
    ->Arg(1000)
    ->Arg(10000);
BENCHMARK_CAPTURE(BM_WriteSyntaxFile, sublime, qvx::SyntaxFormat::kSublime)->Arg(1000)->Arg(10000);
BENCHMARK_CAPTURE(BM_WriteSyntaxFile, notepadpp, qvx::SyntaxFormat::kNotepadPlusPlus)
    ->Arg(1000)
    ->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
