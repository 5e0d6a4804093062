#include "cli/lsp/hover.h"

#include <algorithm>

#include "base/native_path.h"
#include "base/text_codec.h"

namespace qvx {

namespace {

// A hover shows at most this many lines of a keyword's branch, and at most
// this many bytes of them; a cut is marked.
constexpr std::size_t kBranchLines = 15;
constexpr std::size_t kBranchBytes = 4096;
constexpr std::string_view kCutMark = "\u2026";

// `text` cut to at most `bytes` bytes, between two code points.
std::string_view CutUtf8(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
}

// `text` as a Markdown code span: a run of backticks longer than any inside.
std::string CodeSpan(const std::string& text) {
  std::size_t longest = 0;
  std::size_t run = 0;
  for (char c : text) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(longest + 1, '`');
  const bool pad =
      !text.empty() && (text.front() == '`' || text.back() == '`' || text.front() == ' ');
  const std::string space = pad ? " " : "";
  return fence + space + text + space + fence;
}

}  // namespace

std::optional<KeywordAtPosition> KeywordAt(const KeywordIndex& index, const TextDocument& document,
                                           TextPosition position, PositionEncoding encoding) {
  if (position.line >= document.line_count()) return std::nullopt;
  const std::u16string_view line = document.Line(position.line);
  const std::size_t column = document.OffsetInLine(position, encoding);
  for (const KeywordMatch& match : index.FindInLine(line)) {
    if (column < match.begin || column >= match.begin + match.length) continue;
    return KeywordAtPosition{position.line, TextDocument::Column(line, match.begin, encoding),
                             TextDocument::Column(line, match.begin + match.length, encoding),
                             match.keyword};
  }
  return std::nullopt;
}

std::string KeywordFacts(const IndexedKeyword& keyword, std::u16string_view version,
                         TextFormat format) {
  const auto code = [format](const std::string& text) {
    return format == TextFormat::kMarkdown ? CodeSpan(text) : text;
  };
  const std::string version_line = version.empty()
                                       ? "Interpreter version: not found in the sources"
                                       : "Interpreter version: " + code(ToUtf8(version));
  return code(ToUtf8(keyword.text)) + " \u2014 " + KindName(keyword.kind) + "\n\nDefined in " +
         code(NativePath(keyword.file)) + ", line " + std::to_string(keyword.line) + ".\n\n" +
         version_line;
}

std::string KeywordHover(const IndexedKeyword& keyword, const KeywordIndex& index,
                         SourceFiles& sources, TextFormat format) {
  std::string text = KeywordFacts(keyword, index.version(), format);
  const SourceText* source = sources.Get(keyword.file, index);
  if (source == nullptr || keyword.line == 0 || keyword.line > source->line_count()) return text;
  // Each code unit is at least one byte in UTF-8: the bytes' bound holds
  // the excerpt's code units too.
  const BranchExcerpt excerpt = BranchLines(*source, keyword.line - 1, keyword.text,
                                            index.case_sensitive(), kBranchLines, kBranchBytes);
  std::string code;
  bool cut = excerpt.cut_in_line;
  for (const std::u16string& line : excerpt.lines) {
    const std::string utf8 = ToUtf8(line);
    const std::string_view shown = CutUtf8(utf8, kBranchBytes - code.size());
    code += shown;
    if (shown.size() < utf8.size()) {
      cut = true;
      break;
    }
    code += '\n';
  }
  // A line cut short ends with the mark; lines left out are one line of it.
  if (cut) {
    if (code.ends_with('\n')) code.pop_back();
    code += std::string(kCutMark) + "\n";
  } else if (excerpt.more_lines) {
    code += std::string(kCutMark) + "\n";
  }
  if (format == TextFormat::kPlainText) return text + "\n\n" + code.substr(0, code.size() - 1);
  // The fence is longer than any run of backticks in the code.
  std::size_t longest = 0;
  std::size_t run = 0;
  for (char c : code) {
    run = c == '`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
  return text + "\n\n" + fence + "cpp\n" + code + fence;
}

}  // namespace qvx
