#include "editors/geany_extensions.h"

#include <algorithm>
#include <vector>

#include "editors/completion_files.h"

namespace qvx {
namespace {

// The marker line starts the block; its ending tells what else the block
// brought: a line end before it (the file's last line had none), or the
// whole file. The block ends with the line of the filetype.
constexpr std::string_view kMarker =
    "# qvxkeywords-cli install added the lines down to the one of QVXBasic";
constexpr std::string_view kPlain = "; uninstall removes them";
constexpr std::string_view kWithLineEnd = "; uninstall removes them and the line end before them";
constexpr std::string_view kWholeFile = "; uninstall removes them and this file";
constexpr std::string_view kKey = "QVXBasic";

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const size_t size = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, size));
    text.remove_prefix(size);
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

bool IsKeyLine(std::string_view line) { return KeyOf(line) == kKey; }

// Lines that map what `system` maps "*.EXT" to without it, for the keys of
// its [Extensions] group that `user` (without our block) does not set.
std::string Overrides(std::string_view system, const std::vector<std::string_view>& user,
                      std::string_view extension) {
  const std::string pattern = "*." + std::string(extension);
  std::string out;
  bool in_extensions = false;
  for (std::string_view line : Lines(system)) {
    const std::string_view trimmed = Trimmed(line);
    if (!trimmed.empty() && trimmed.front() == '[') in_extensions = trimmed == "[Extensions]";
    const std::string_view key = KeyOf(line);
    if (!in_extensions || key.empty() || key == kKey) continue;
    std::string kept;
    bool matched = false;
    std::string_view value = ValueOf(line);
    while (!value.empty()) {
      const size_t end = std::min(value.size(), value.find(';'));
      const std::string_view item = value.substr(0, end);
      if (item == pattern) {
        matched = true;
      } else if (!item.empty()) {
        kept += std::string(item) + ";";
      }
      value.remove_prefix(std::min(value.size(), end + 1));
    }
    const bool user_sets =
        std::any_of(user.begin(), user.end(), [&](std::string_view l) { return KeyOf(l) == key; });
    if (matched && !user_sets) out += std::string(key) + "=" + kept + "\n";
  }
  return out;
}

bool IsMarker(std::string_view line) { return line.substr(0, kMarker.size()) == kMarker; }

// Where the block of ours stands: [first, last] lines; npos when absent.
struct Block {
  size_t first = std::string_view::npos, last = std::string_view::npos;
};

Block FindBlock(const std::vector<std::string_view>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!IsMarker(lines[i])) continue;
    for (size_t j = i + 1; j < lines.size(); ++j) {
      if (IsKeyLine(lines[j])) return {i, j};
    }
  }
  return {};
}

}  // namespace

bool HoldsGeanyExtension(std::string_view current) {
  return FindBlock(Lines(current)).first != std::string_view::npos;
}

std::optional<std::string> RemoveGeanyExtension(const std::string& current) {
  const std::vector<std::string_view> lines = Lines(current);
  const Block block = FindBlock(lines);
  if (block.first == std::string_view::npos) return current;
  const std::string_view marker = Trimmed(lines[block.first]);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i < block.first || i > block.last) out += lines[i];
  }
  if (marker.ends_with(kWholeFile) && out.empty()) return std::nullopt;
  if (marker.ends_with(kWithLineEnd) && block.first > 0) {
    // The line end this block put after the line before it.
    size_t at = 0;
    for (size_t i = 0; i < block.first; ++i) at += lines[i].size();
    if (at > 0 && out[at - 1] == '\n') out.erase(at - 1, 1);
  }
  return out;
}

std::optional<std::string> AddGeanyExtension(const std::optional<std::string>& current,
                                             std::string_view extension, std::string_view system,
                                             std::string& problem) {
  const std::optional<std::string> base = current ? RemoveGeanyExtension(*current) : std::nullopt;
  const std::vector<std::string_view> lines = Lines(base ? std::string_view(*base) : "");
  const std::string key_line = Overrides(system, lines, extension) + std::string(kKey) + "=*." +
                               std::string(extension) + ";\n";
  if (!base) {  // no file, or one that held our block alone
    return std::string(kMarker) + std::string(kWholeFile) + "\n[Extensions]\n" + key_line;
  }
  for (std::string_view line : lines) {
    if (IsKeyLine(line)) {
      problem = "it maps QVXBasic already, in a line of its own";
      return std::nullopt;
    }
  }
  // After the first [Extensions] header, or at the end with a header.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (Trimmed(lines[i]) != "[Extensions]") continue;
    std::string out;
    for (size_t j = 0; j <= i; ++j) out += lines[j];
    const bool had_end = out.back() == '\n';
    if (!had_end) out += '\n';
    out += std::string(kMarker) + std::string(had_end ? kPlain : kWithLineEnd) + "\n" + key_line;
    for (size_t j = i + 1; j < lines.size(); ++j) out += lines[j];
    return out;
  }
  std::string out = *base;
  const bool needs_end = !out.empty() && out.back() != '\n';
  if (needs_end) out += '\n';
  out += std::string(kMarker) + std::string(needs_end ? kWithLineEnd : kPlain) +
         "\n[Extensions]\n" + key_line;
  return out;
}

}  // namespace qvx
