// The language server's completion answer in-process, without pipes or a
// client: a two-letter prefix among N keywords (100,000 unless given), each
// request handled and its answer written to JSON as the server does. Prints
// the median and 99th percentile of the wall-clock and the CPU time per
// request, in milliseconds, as one JSON object. The client announces that it
// takes a shared edit range and documentation on resolve ("lean", as current
// editors do) or announces nothing ("full": every item whole).
//
// usage: lsp_completion_perftest [KEYWORDS] [REQUESTS] [lean|full]
#include <time.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cli/lsp/language_server.h"

namespace {

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

std::string Body(const QJsonObject& message) {
  return QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
  const std::size_t requests = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 2000;
  const bool lean = argc <= 3 || std::string(argv[3]) != "full";
  // Distinct keywords of 4 to 12 characters, seven in ten commands.
  std::mt19937 rng(17);
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string rest = letters + "0123456789_";
  std::set<std::u16string> words;
  while (words.size() < count) {
    std::u16string word(1, static_cast<char16_t>(letters[rng() % letters.size()]));
    const std::size_t length = 3 + rng() % 9;
    for (std::size_t i = 0; i < length; ++i)
      word += static_cast<char16_t>(rest[rng() % rest.size()]);
    words.insert(word);
  }
  std::vector<qvx::IndexedKeyword> keywords;
  std::size_t line = 0;
  for (const std::u16string& word : words) {
    const bool command = ++line % 10 < 7;
    keywords.push_back({word, command ? qvx::KeywordKind::kCommand : qvx::KeywordKind::kFunction,
                        command
                            ? u"/base/Basic-master/QVX4179Basic/Commands.ino"
                            : u"/base/Basic-master/QVX4179Basic/Functions_and_var_management.ino",
                        line});
  }
  std::size_t answer_bytes = 0;
  qvx::LanguageServer server(qvx::KeywordIndex(keywords, u"QVX Basic bench", false), {}, "bench",
                             [&](std::string_view json) { answer_bytes += json.size(); });
  const QJsonObject completion{
      {"completionList", QJsonObject{{"itemDefaults", QJsonArray{"editRange"}}}},
      {"completionItem",
       QJsonObject{{"resolveSupport", QJsonObject{{"properties", QJsonArray{"documentation"}}}}}},
  };
  const QJsonObject capabilities =
      lean ? QJsonObject{{"textDocument", QJsonObject{{"completion", completion}}}} : QJsonObject{};
  server.Handle({Body({{"jsonrpc", "2.0"},
                       {"id", 0},
                       {"method", "initialize"},
                       {"params", QJsonObject{{"capabilities", capabilities}}}})});
  std::string text;
  std::vector<std::string> prefixes;
  for (char a : letters) {
    for (char b : std::string("AEIOUX")) prefixes.push_back({a, b});
  }
  for (const std::string& prefix : prefixes) text += prefix + "\n";
  server.Handle(
      {Body({{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params", QJsonObject{{"textDocument",
                                     QJsonObject{{"uri", "file:///b.bas"},
                                                 {"languageId", "qvxbasic"},
                                                 {"version", 1},
                                                 {"text", QString::fromStdString(text)}}}}}})});
  // The sorting the server does once no input waits.
  server.DoIdleWork();
  std::vector<double> wall, cpu;
  answer_bytes = 0;
  for (std::size_t i = 0; i < requests + 50; ++i) {
    const int n = static_cast<int>(rng() % prefixes.size());
    const std::vector<std::string> request = {
        Body({{"jsonrpc", "2.0"},
              {"id", static_cast<int>(i + 1)},
              {"method", "textDocument/completion"},
              {"params", QJsonObject{{"textDocument", QJsonObject{{"uri", "file:///b.bas"}}},
                                     {"position", QJsonObject{{"line", n}, {"character", 2}}}}}})};
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = ThreadCpuMs();
    server.Handle(request);
    const double cpu_ms = ThreadCpuMs() - cpu_start;
    const double wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (i >= 50) {
      wall.push_back(wall_ms);
      cpu.push_back(cpu_ms);
    }
  }
  std::printf(
      "{\"form\": \"%s\", \"keywords\": %zu, \"requests\": %zu, \"wall_median_ms\": %.4f, "
      "\"wall_p99_ms\": %.4f, "
      "\"cpu_median_ms\": %.4f, \"cpu_p99_ms\": %.4f, \"answer_bytes\": %zu}\n",
      lean ? "lean" : "full", count, requests, Percentile(wall, 0.5), Percentile(wall, 0.99),
      Percentile(cpu, 0.5), Percentile(cpu, 0.99), answer_bytes / (requests + 50));
  return 0;
}
