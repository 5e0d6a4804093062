#include "editors/geany_extensions.h"

#include <fcntl.h>

#include <algorithm>

#include "base/file_io.h"

namespace qvx {
namespace {

// The marker line starts the block, which ends with the line of the
// filetype. Its ending tells what else the block brought: a line end before
// it (the file's last line had none), or the whole file.
constexpr std::string_view kMarker =
    "# qvxkeywords-cli install added the lines down to the one of QVXBasic";
constexpr std::string_view kPlain = "; uninstall removes them";
constexpr std::string_view kWithLineEnd = "; uninstall removes them and the line end before them";
constexpr std::string_view kWholeFile = "; uninstall removes them and this file";
// Stands above a line of the user's that install took patterns out of.
constexpr std::string_view kTakeOver = "# qvxkeywords-cli install took ";
constexpr std::string_view kTakeOverEnd =
    " from the next line for QVXBasic; uninstall gives them back";
constexpr std::string_view kKey = "QVXBasic";

struct Line {
  std::size_t at;
  std::string_view text;  // with its line end
};

std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const size_t size = end == std::string_view::npos ? text.size() - at : end + 1 - at;
    lines.push_back({at, text.substr(at, size)});
    at += size;
  }
  return lines;
}

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ' ||
                           line.back() == '\t')) {
    line.remove_suffix(1);
  }
  return line;
}

// The key of a "key=value" line; empty for a comment, a group or a blank.
std::string_view KeyOf(std::string_view line) {
  line = Trimmed(line);
  const size_t equals = line.find('=');
  if (line.empty() || line.front() == '#' || line.front() == '[' ||
      equals == std::string_view::npos) {
    return {};
  }
  std::string_view key = line.substr(0, equals);
  while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
  return key;
}

std::string_view ValueOf(std::string_view line) {
  line = Trimmed(line);
  line.remove_prefix(line.find('=') + 1);
  return Trimmed(line);
}

// The ";"-separated patterns of `value` less `patterns`, and whether any
// was taken out.
std::string Without(std::string_view value, const std::vector<std::string>& patterns,
                    bool* matched) {
  std::string kept;
  *matched = false;
  while (!value.empty()) {
    const size_t end = std::min(value.size(), value.find(';'));
    const std::string_view item = Trimmed(value.substr(0, end));
    if (std::find(patterns.begin(), patterns.end(), item) != patterns.end()) {
      *matched = true;
    } else if (!item.empty()) {
      kept += std::string(item) + ";";
    }
    value.remove_prefix(std::min(value.size(), end + 1));
  }
  return kept;
}

// The lines of [Extensions] groups, with `in` telling for each line.
std::vector<bool> InExtensions(const std::vector<Line>& lines) {
  std::vector<bool> in(lines.size(), false);
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view trimmed = Trimmed(lines[i].text);
    if (!trimmed.empty() && trimmed.front() == '[') inside = trimmed == "[Extensions]";
    in[i] = inside && !KeyOf(lines[i].text).empty();
  }
  return in;
}

// Lines that map what `system` maps the patterns to without them, for the
// keys of its [Extensions] group that the user's file does not set.
std::string Overrides(std::string_view system, const std::vector<std::string_view>& user_keys,
                      const std::vector<std::string>& patterns, std::string_view line_end) {
  std::string out;
  const std::vector<Line> lines = Lines(system);
  const std::vector<bool> in = InExtensions(lines);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view key = KeyOf(lines[i].text);
    if (!in[i] || key == kKey) continue;
    bool matched = false;
    const std::string kept = Without(ValueOf(lines[i].text), patterns, &matched);
    const bool user_sets = std::find(user_keys.begin(), user_keys.end(), key) != user_keys.end();
    if (matched && !user_sets) out += std::string(key) + "=" + kept + std::string(line_end);
  }
  return out;
}

std::string PatternList(const std::vector<std::string>& patterns, std::string_view separator) {
  std::string out;
  for (const std::string& pattern : patterns) {
    if (!out.empty()) out += separator;
    out += pattern;
  }
  return out;
}

}  // namespace

std::optional<std::vector<Splice>> GeanyExtensionSplices(const std::optional<std::string>& current,
                                                         const std::vector<std::string>& extensions,
                                                         std::string_view system, bool force,
                                                         std::string* err) {
  std::vector<std::string> patterns;
  for (const std::string& extension : extensions) patterns.push_back("*." + extension);
  const std::string text = current.value_or("");
  const std::vector<Line> lines = Lines(text);
  const std::vector<bool> in = InExtensions(lines);
  const bool crlf = !lines.empty() && lines.front().text.ends_with("\r\n");
  const std::string_view line_end = crlf ? "\r\n" : "\n";

  std::vector<std::string_view> user_keys;
  std::vector<Splice> splices;
  std::optional<size_t> header;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!header && Trimmed(lines[i].text) == "[Extensions]") header = i;
    if (!in[i]) continue;
    const std::string_view key = KeyOf(lines[i].text);
    user_keys.push_back(key);
    if (key == kKey) {
      if (!force) {
        if (err != nullptr) *err = "it maps QVXBasic already, in a line of its own";
        return std::nullopt;
      }
      splices.push_back({lines[i].at, std::string(lines[i].text), ""});  // the block maps it
      continue;
    }
    bool matched = false;
    const std::string kept = Without(ValueOf(lines[i].text), patterns, &matched);
    if (!matched) continue;
    // The user's line gives our extension to another filetype: it loses the
    // pattern, marked, and gets it back on uninstall.
    const std::string_view raw = lines[i].text;
    const std::string_view own_end = raw.ends_with("\r\n") ? "\r\n"
                                     : raw.ends_with("\n") ? "\n"
                                                           : "";
    splices.push_back({lines[i].at, std::string(raw),
                       std::string(kTakeOver) + PatternList(patterns, " and ") +
                           std::string(kTakeOverEnd) + std::string(line_end) + std::string(key) +
                           "=" + kept + std::string(own_end.empty() ? line_end : own_end)});
    if (own_end.empty())
      splices.back().inserted.resize(splices.back().inserted.size() - line_end.size());
  }
  const std::string key_line = Overrides(system, user_keys, patterns, line_end) +
                               std::string(kKey) + "=" + PatternList(patterns, ";") + ";" +
                               std::string(line_end);
  Splice block;
  if (!current) {
    block = {0, "",
             std::string(kMarker) + std::string(kWholeFile) + std::string(line_end) +
                 "[Extensions]" + std::string(line_end) + key_line};
  } else if (header) {
    const Line& line = lines[*header];
    const bool had_end = line.text.ends_with("\n");
    block = {line.at + line.text.size(), "",
             std::string(had_end ? "" : line_end) + std::string(kMarker) +
                 std::string(had_end ? kPlain : kWithLineEnd) + std::string(line_end) + key_line};
  } else {
    const bool needs_end = !text.empty() && text.back() != '\n';
    block = {text.size(), "",
             std::string(needs_end ? line_end : "") + std::string(kMarker) +
                 std::string(needs_end ? kWithLineEnd : kPlain) + std::string(line_end) +
                 "[Extensions]" + std::string(line_end) + key_line};
  }
  splices.push_back(block);
  // In the order of the file; the block before a line replaced at its place.
  std::stable_sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) {
    return a.at != b.at ? a.at < b.at : a.removed.empty() && !b.removed.empty();
  });
  // A line of the user's QVXBasic taken over is dropped: an empty inserted
  // text could not be found again, so it joins the splice before it.
  std::vector<Splice> joined;
  for (Splice& splice : splices) {
    if (splice.inserted.empty() && !joined.empty() &&
        joined.back().at + joined.back().removed.size() == splice.at) {
      joined.back().removed += splice.removed;
    } else if (splice.inserted.empty()) {
      splice.inserted =
          std::string(kTakeOver) + "QVXBasic" + std::string(kTakeOverEnd) + std::string(line_end);
      joined.push_back(std::move(splice));
    } else {
      joined.push_back(std::move(splice));
    }
  }
  return joined;
}

std::vector<std::pair<std::string, std::vector<std::string>>> GeanyTakenOver(
    const std::vector<Splice>& splices, const std::vector<std::string>& extensions,
    std::string_view system) {
  std::vector<std::pair<std::string, std::vector<std::string>>> taken;
  // The extensions whose patterns `value` holds.
  auto claimed = [&extensions](std::string_view value) {
    std::vector<std::string> out;
    for (const std::string& extension : extensions) {
      bool matched = false;
      Without(value, {"*." + extension}, &matched);
      if (matched) out.push_back(extension);
    }
    return out;
  };
  auto note = [&taken](std::string_view key, std::vector<std::string> lost) {
    if (key.empty() || key == kKey || lost.empty()) return;
    taken.emplace_back(std::string(key), std::move(lost));
  };
  const std::vector<Line> system_lines = Lines(system);
  const std::vector<bool> in_system = InExtensions(system_lines);
  for (const Splice& splice : splices) {
    if (splice.inserted.starts_with(kTakeOver) && !splice.removed.empty()) {
      note(KeyOf(splice.removed), claimed(ValueOf(splice.removed)));
      continue;
    }
    const size_t marker = splice.inserted.find(kMarker);
    if (marker == std::string::npos) continue;
    // The block's lines that set a filetype of Geany's own file anew.
    for (const Line& line : Lines(std::string_view(splice.inserted).substr(marker))) {
      const std::string_view key = KeyOf(line.text);
      for (size_t i = 0; i < system_lines.size(); ++i) {
        if (in_system[i] && KeyOf(system_lines[i].text) == key && key != kKey) {
          note(key, claimed(ValueOf(system_lines[i].text)));
          break;
        }
      }
    }
  }
  return taken;
}

namespace {

// Geany's own filetype_extensions.conf; empty when there is none.
std::string GeanySystemExtensions() {
  for (const char* shared : {"/usr/share/geany/filetype_extensions.conf",
                             "/usr/local/share/geany/filetype_extensions.conf"}) {
    const UniqueFd file = OpenRegularFile(shared, O_RDONLY);
    if (!file.valid()) continue;
    if (std::optional<FileBytes> bytes = ReadFileBytes(file.get(), false)) {
      return std::string(bytes->data(), bytes->size());
    }
  }
  return {};
}

}  // namespace

SharedEntry GeanyExtensionEntry(const std::vector<std::string>& extensions) {
  SharedEntry entry;
  entry.what = "its line";
  entry.add = [extensions](const std::optional<std::string>& current, bool force,
                           std::string* err) {
    return GeanyExtensionSplices(current, extensions, GeanySystemExtensions(), force, err);
  };
  entry.taken_over = [extensions](const std::vector<Splice>& splices) {
    std::vector<TakenOver> taken;
    for (auto& [key, lost] : GeanyTakenOver(splices, extensions, GeanySystemExtensions())) {
      taken.push_back({"Geany's " + key + " filetype", std::move(lost)});
    }
    return taken;
  };
  entry.take_out = [](const std::string& current, std::string*) {
    // The block and the marked lines, whatever they hold now: the block
    // goes, a marked line stays as it is without its marker.
    std::vector<Splice> splices;
    const std::vector<Line> lines = Lines(current);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].text.starts_with(kTakeOver)) {
        splices.push_back({lines[i].at, std::string(lines[i].text), ""});
      } else if (lines[i].text.starts_with(kMarker)) {
        size_t j = i;
        while (j < lines.size() && KeyOf(lines[j].text) != kKey) ++j;
        if (j == lines.size()) continue;
        std::string removed;
        for (size_t k = i; k <= j; ++k) removed += lines[k].text;
        splices.push_back({lines[i].at, removed, ""});
        i = j;
      }
    }
    return std::optional<std::vector<Splice>>(splices);
  };
  return entry;
}

}  // namespace qvx
