// How long the window's pane takes to take a long command output: 200,000
// AppendLine calls brought into the document, and Text() over the result.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>

#include "shell/pane_widget.h"

namespace {

constexpr int kLines = 200000;

void BM_AppendLinesAndFlush(benchmark::State& state) {
  for (auto _ : state) {
    qvx::PaneWidget pane;
    pane.resize(600, 300);
    pane.show();
    for (int i = 0; i < kLines; ++i) {
      pane.AppendLine(u"Keyword" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)));
    }
    pane.Flush();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(pane.document()->blockCount());
  }
}
BENCHMARK(BM_AppendLinesAndFlush)->Unit(benchmark::kMillisecond);

void BM_TextOfManyLines(benchmark::State& state) {
  qvx::PaneWidget pane;
  for (int i = 0; i < kLines; ++i) pane.AppendLine(u"Keyword");
  pane.Flush();
  for (auto _ : state) benchmark::DoNotOptimize(pane.Text());
}
BENCHMARK(BM_TextOfManyLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
