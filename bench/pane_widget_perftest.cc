// How long the window's pane takes to take a long command output.
//
// BM_RefreshIntoPane/N: "Refresh" on a commands source that yields N
// keywords, into a shown pane, until the pane has taken every line and drawn
// itself. BM_SetPlainText/N: the reference, one setPlainText of the text the
// refresh leaves, in the same pane. The others: AppendLine calls brought
// into the document, and Text() over the result.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QFont>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "base/text_pane.h"
#include "keywords/refresh_keywords.h"
#include "shell/pane_widget.h"

namespace {

constexpr int kLines = 200000;

// Source folders made on first use for the whole run and removed at its end.
class SourceTrees {
 public:
  ~SourceTrees() {
    for (const auto& [count, folder] : folders_) {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  }

  // A folder whose commands source yields `count` keywords.
  std::u16string Folder(int count) {
    auto found = folders_.find(count);
    if (found == folders_.end()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "qvx-bench-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) std::abort();
      std::ofstream commands(std::filesystem::path(pattern) / "Commands.ino", std::ios::binary);
      for (int i = 0; i < count; ++i) {
        commands << "  } else if (Param0 == \"CMD" << i << "\") {\r\n    DoCommand();\r\n";
      }
      found = folders_.emplace(count, pattern).first;
    }
    return found->second.u16string() + u'/';
  }

 private:
  std::map<int, std::filesystem::path> folders_;
};

SourceTrees& Trees() {
  static SourceTrees trees;
  return trees;
}

qvx::Settings SettingsFor(int count) {
  qvx::Settings settings;
  settings.BaseFolder = Trees().Folder(count);
  settings.SubFolder.clear();
  return settings;
}

// A pane as the window shows it: its size and fixed-pitch font.
std::unique_ptr<qvx::PaneWidget> ShownPane() {
  auto pane = std::make_unique<qvx::PaneWidget>();
  QFont font(QStringLiteral("Courier New"));
  font.setPixelSize(13);
  font.setStyleHint(QFont::TypeWriter);
  pane->setFont(font);
  pane->resize(665, 295);
  pane->show();
  pane->SetText(u"Welcome!");
  QCoreApplication::processEvents();
  return pane;
}

void BM_RefreshIntoPane(benchmark::State& state) {
  qvx::Settings settings = SettingsFor(static_cast<int>(state.range(0)));
  qvx::KeywordList keywords;
  for (auto _ : state) {
    state.PauseTiming();
    auto pane = ShownPane();
    state.ResumeTiming();
    qvx::RefreshKeywords(qvx::SourceLayoutOf(settings), keywords, *pane);
    QCoreApplication::processEvents();
    pane->repaint();
    state.PauseTiming();
    pane.reset();
    state.ResumeTiming();
  }
  if (keywords.size() != static_cast<size_t>(state.range(0))) state.SkipWithError("count");
}

void BM_SetPlainText(benchmark::State& state) {
  qvx::Settings settings = SettingsFor(static_cast<int>(state.range(0)));
  qvx::KeywordList keywords;
  qvx::TextPane text;
  qvx::RefreshKeywords(qvx::SourceLayoutOf(settings), keywords, text);
  const QString document = qvx::PaneWidget::ToDocument(text.Text());
  for (auto _ : state) {
    state.PauseTiming();
    auto pane = ShownPane();
    state.ResumeTiming();
    pane->setPlainText(document);
    QCoreApplication::processEvents();
    pane->repaint();
    state.PauseTiming();
    pane.reset();
    state.ResumeTiming();
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Arg(50000)->Arg(200000)->Arg(800000);
}
BENCHMARK(BM_RefreshIntoPane)->Apply(Sizes);
BENCHMARK(BM_SetPlainText)->Apply(Sizes);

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
