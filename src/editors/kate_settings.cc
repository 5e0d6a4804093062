// Kate's lspclient/settings.json is the user's: install splices one member,
// "qvxbasic", into its "servers" object, and every other byte stays. The
// JSON library checks the file (and the result); a small scanner over the
// checked text finds where members stand, since the library keeps no
// positions.
#include <exception>
#include <nlohmann/json.hpp>

#include "editors/lsp_setup.h"

namespace qvx {
namespace {

using Json = nlohmann::ordered_json;

constexpr char kKateServer[] = "qvxbasic";
constexpr char kKateMode[] = "^QVX Basic$";
// Deeper files are refused before anything reads them as a tree.
constexpr std::size_t kMaxDepth = 256;

// Checks a document without building it: well-formed JSON, nested at most
// kMaxDepth deep.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    error = "it is not JSON (a fault at byte " + std::to_string(position) + ")";
    return false;
  }
  std::string error;

 private:
  bool Enter() {
    if (++depth_ <= kMaxDepth) return true;
    error = "it is nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  bool Leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
};

bool CheckJson(std::string_view text, std::string* err) {
  DepthCheck check;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text, &check);
  } catch (const std::exception& exception) {
    check.error = std::string("it is not JSON (") + exception.what() + ")";
  }
  if (!ok && err != nullptr) *err = check.error.empty() ? "it is not JSON" : check.error;
  return ok;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// Behind the string that starts at `at` (its opening quote).
std::size_t SkipString(std::string_view text, std::size_t at) {
  for (++at; at < text.size(); ++at) {
    if (text[at] == '\\') {
      ++at;
    } else if (text[at] == '"') {
      return at + 1;
    }
  }
  return text.size();
}

// Behind the value that starts at `at`, in a text the library has checked.
std::size_t SkipValue(std::string_view text, std::size_t at) {
  if (at >= text.size()) return at;
  if (text[at] == '"') return SkipString(text, at);
  if (text[at] != '{' && text[at] != '[') {
    while (at < text.size() && !IsBlank(text[at]) && text[at] != ',' && text[at] != '}' &&
           text[at] != ']') {
      ++at;
    }
    return at;
  }
  std::size_t depth = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '"') {
      at = SkipString(text, at);
      continue;
    }
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) return at + 1;
    ++at;
  }
  return at;
}

struct Member {
  std::size_t key_begin = 0;
  std::string key;  // decoded
  std::size_t value_begin = 0, value_end = 0;
};

// The members of the object whose "{" stands at `open`, and where its "}"
// stands.
struct Object {
  std::size_t open = 0, close = 0;
  std::vector<Member> members;
};

Object ScanObject(std::string_view text, std::size_t open) {
  Object object;
  object.open = open;
  std::size_t at = SkipBlanks(text, open + 1);
  while (at < text.size() && text[at] != '}') {
    Member member;
    member.key_begin = at;
    const std::size_t key_end = SkipString(text, at);
    member.key = Json::parse(text.substr(at, key_end - at), nullptr, false).get<std::string>();
    at = SkipBlanks(text, SkipBlanks(text, key_end) + 1);  // past ':'
    member.value_begin = at;
    member.value_end = SkipValue(text, at);
    object.members.push_back(member);
    at = SkipBlanks(text, member.value_end);
    if (at < text.size() && text[at] == ',') at = SkipBlanks(text, at + 1);
  }
  object.close = at;
  return object;
}

// The last member named `key` (the one a reader keeps); null when none.
const Member* Find(const Object& object, std::string_view key) {
  for (auto it = object.members.rbegin(); it != object.members.rend(); ++it) {
    if (it->key == key) return &*it;
  }
  return nullptr;
}

// The blanks that start the line `at` stands on, when only blanks stand
// before it there; nullopt when something else does.
std::optional<std::string> LineIndent(std::string_view text, std::size_t at) {
  std::size_t start = at;
  while (start > 0 && text[start - 1] != '\n') --start;
  for (std::size_t i = start; i < at; ++i) {
    if (text[i] != ' ' && text[i] != '\t') return std::nullopt;
  }
  return std::string(text.substr(start, at - start));
}

// How the file lays out what install adds to it.
struct Layout {
  std::string line_end = "\n";
  std::string unit = "    ";  // one level of indent
};

Layout LayoutOf(std::string_view text, const Object& top) {
  Layout layout;
  const std::size_t first_end = text.find('\n');
  if (first_end != std::string_view::npos && first_end > 0 && text[first_end - 1] == '\r') {
    layout.line_end = "\r\n";
  }
  if (!top.members.empty()) {
    const auto indent = LineIndent(text, top.members.front().key_begin);
    if (indent && !indent->empty()) layout.unit = *indent;
  }
  return layout;
}

// `value` written as JSON at `indent`, in the file's layout; on one line
// when `flat`.
std::string Written(const Json& value, const Layout& layout, const std::string& indent, bool flat) {
  if (flat) return value.dump();
  const bool tabs = layout.unit.find('\t') != std::string::npos;
  const std::string text = value.dump(int(tabs ? 1 : layout.unit.size()), tabs ? '\t' : ' ');
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += layout.line_end + indent;
    } else {
      out += c;
    }
  }
  return out;
}

// The member `key`: `value` added to `object` behind its last member (or
// into it, when it is empty), indented one level deeper than `indent`.
Splice AddMember(std::string_view text, const Object& object, const std::string& key,
                 const Json& value, const Layout& layout, const std::string& indent) {
  const std::string key_text = Json(key).dump() + ": ";
  if (object.members.empty()) {
    const std::string inner = indent + layout.unit;
    const bool flat =
        text.substr(object.open, object.close - object.open).find('\n') == std::string_view::npos &&
        object.close > object.open + 1;
    if (flat) return {object.open + 1, "", key_text + Written(value, layout, inner, true)};
    // "{}" or "{ ... }" over lines: the member on a line of its own, the
    // blanks before "}" kept as they are.
    return {object.open + 1, "",
            layout.line_end + inner + key_text + Written(value, layout, inner, false) +
                (text.substr(object.open + 1, object.close - object.open - 1).find('\n') ==
                         std::string_view::npos
                     ? layout.line_end + indent
                     : "")};
  }
  const Member& last = object.members.back();
  const std::optional<std::string> last_indent = LineIndent(text, last.key_begin);
  if (!last_indent) {  // members on one line: one more on it
    return {last.value_end, "", ", " + key_text + Written(value, layout, indent, true)};
  }
  return {last.value_end, "",
          "," + layout.line_end + *last_indent + key_text +
              Written(value, layout, *last_indent, false)};
}

Json ServerValue(const std::vector<std::string>& command) {
  return Json{{"command", command}, {"highlightingModeRegex", kKateMode}};
}

std::optional<std::vector<Splice>> AddServer(const std::optional<std::string>& current,
                                             const std::vector<std::string>& command, bool force,
                                             std::string* err) {
  const Json server = ServerValue(command);
  // No file, or one of blanks alone: the whole file, as a reader expects.
  if (!current || SkipBlanks(*current, 0) == current->size()) {
    const std::string whole = Json{{"servers", {{kKateServer, server}}}}.dump(4) + "\n";
    return std::vector<Splice>{{0, current.value_or(""), whole}};
  }
  const std::string& text = *current;
  if (!CheckJson(text, err)) return std::nullopt;
  const std::size_t start = SkipBlanks(text, text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  if (start >= text.size() || text[start] != '{') {
    if (err != nullptr) *err = "it is not a JSON object";
    return std::nullopt;
  }
  const Object top = ScanObject(text, start);
  const Layout layout = LayoutOf(text, top);
  const Member* servers = Find(top, "servers");
  if (servers == nullptr) {
    return std::vector<Splice>{
        AddMember(text, top, "servers", Json{{kKateServer, server}}, layout, "")};
  }
  if (text[servers->value_begin] != '{') {
    if (err != nullptr) *err = "its \"servers\" is not an object";
    return std::nullopt;
  }
  const Object list = ScanObject(text, servers->value_begin);
  const std::string indent = LineIndent(text, servers->key_begin).value_or("");
  if (const Member* own = Find(list, kKateServer)) {
    if (!force) {
      if (err != nullptr) *err = "its server \"qvxbasic\" is the user's own";
      return std::nullopt;
    }
    // Taken over: the user's value goes into the splice, to come back.
    const std::string member_indent = LineIndent(text, own->key_begin).value_or(indent);
    const bool flat = !LineIndent(text, own->key_begin);
    return std::vector<Splice>{
        {own->value_begin,
         std::string(text.substr(own->value_begin, own->value_end - own->value_begin)),
         Written(server, layout, member_indent, flat)}};
  }
  return std::vector<Splice>{AddMember(text, list, kKateServer, server, layout, indent)};
}

// Install's member in the "servers" object of the settings' top object,
// with that object's members in `list`; null when there is none.
const Member* FindOwnServer(const std::string& text, Object* list) {
  const std::size_t start = SkipBlanks(text, text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  if (start >= text.size() || text[start] != '{') return nullptr;
  const Object top = ScanObject(text, start);
  const Member* servers = Find(top, "servers");
  if (servers == nullptr || text[servers->value_begin] != '{') return nullptr;
  *list = ScanObject(text, servers->value_begin);
  return Find(*list, kKateServer);
}

std::optional<std::vector<Splice>> TakeOutServer(const std::string& text, std::string* err) {
  if (!CheckJson(text, err)) return std::nullopt;
  Object list;
  const Member* own = FindOwnServer(text, &list);
  if (own == nullptr) return std::vector<Splice>{};
  // With the comma before it; the first member with the one after it.
  std::size_t from = own->key_begin, to = own->value_end;
  if (own != &list.members.front()) {
    from = (own - 1)->value_end;
  } else if (list.members.size() > 1) {
    to = (own + 1)->key_begin;
  }
  return std::vector<Splice>{{from, text.substr(from, to - from), ""}};
}

// With --force on a server entry the user changed since install wrote it:
// when install had taken over the user's own server of that name (its
// value is in the recorded splice), that value comes back in place of the
// entry; otherwise the entry goes.
std::optional<std::vector<Splice>> GiveBackServer(const std::string& text,
                                                  const std::vector<Splice>& recorded,
                                                  std::string* err) {
  const bool took_over = recorded.size() == 1 && recorded.front().at != 0 &&
                         recorded.front().removed.find_first_not_of(" \t\r\n") != std::string::npos;
  if (!took_over) return TakeOutServer(text, err);
  if (!CheckJson(text, err)) return std::nullopt;
  Object list;
  const Member* own = FindOwnServer(text, &list);
  if (own == nullptr) return std::vector<Splice>{};
  return std::vector<Splice>{{own->value_begin,
                              text.substr(own->value_begin, own->value_end - own->value_begin),
                              recorded.front().removed}};
}

}  // namespace

SharedEntry KateServerEntry(const std::vector<std::string>& command) {
  SharedEntry entry;
  entry.what = "the language server";
  entry.add = [command](const std::optional<std::string>& current, bool force,
                        std::string* err) -> std::optional<std::vector<Splice>> {
    std::optional<std::vector<Splice>> splices = AddServer(current, command, force, err);
    if (!splices) return std::nullopt;
    // The result must read as the server install meant, whatever the file
    // held around it.
    const std::string result = ApplySplices(current.value_or(""), *splices);
    std::string why;
    bool fits = CheckJson(result, &why);
    if (fits) {
      const nlohmann::json json = nlohmann::json::parse(result, nullptr, false);
      fits = json.is_object() && json.contains("servers") && json["servers"].is_object() &&
             json["servers"].contains(kKateServer) &&
             json["servers"][kKateServer] == nlohmann::json::parse(ServerValue(command).dump());
    }
    if (!fits) {
      if (err != nullptr) *err = "the server's entry does not fit into it";
      return std::nullopt;
    }
    return splices;
  };
  entry.take_out = TakeOutServer;
  entry.give_back = GiveBackServer;
  return entry;
}

}  // namespace qvx
