// Install's entries in the user's own files (Kate's settings.json, Helix's
// languages.toml, Geany's filetype_extensions.conf): every byte outside the
// entry stays, and taking the entry out gives the file back byte for byte.
#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <nlohmann/json.hpp>

#include "editors/geany_extensions.h"
#include "editors/lsp_setup.h"

namespace qvx {
namespace {

const std::vector<std::string> kCommand = {"/opt/q/bin/qvxkeywords-cli", "--folder",
                                           "/home/u/it's \"my\" q\\vx", "lsp"};

// Geany's own file maps "*.bas" to a built-in filetype, which it would try
// before any custom one.
constexpr char kSystem[] = "[Extensions]\nFreeBasic=*.bas;*.bi;\nC=*.c;\n[Groups]\nX=*.bas;\n";

enum class Kind { kKate, kHelix, kGeany };

std::optional<std::vector<Splice>> Add(Kind kind, const std::optional<std::string>& before,
                                       bool force, std::string* err) {
  switch (kind) {
    case Kind::kKate:
      return KateServerEntry(kCommand).add(before, force, err);
    case Kind::kHelix:
      return HelixServerEntry(kCommand, {"bas", "qvx"}).add(before, force, err);
    case Kind::kGeany:
      return GeanyExtensionSplices(before, {"bas", "qvx"}, kSystem, force, err);
  }
  return std::nullopt;
}

// What the editor reads from the installed file must be install's entry.
void ExpectEntry(Kind kind, const std::string& installed, const std::string& name) {
  switch (kind) {
    case Kind::kKate: {
      const std::string body =
          installed.starts_with("\xEF\xBB\xBF") ? installed.substr(3) : installed;
      const auto json = nlohmann::json::parse(body, nullptr, false);
      ASSERT_FALSE(json.is_discarded()) << name << "\n" << installed;
      EXPECT_EQ(json["servers"]["qvxbasic"]["command"], kCommand) << name;
      break;
    }
    case Kind::kHelix: {
      const toml::table table = toml::parse(installed);
      EXPECT_EQ(table["language-server"]["qvxkeywords"]["command"].value<std::string>(),
                kCommand.front())
          << name;
      break;
    }
    case Kind::kGeany:
      EXPECT_NE(installed.find("QVXBasic=*.bas;*.qvx;"), std::string::npos) << name;
      break;
  }
}

// Files in their users' own formatting, through install and back.
TEST(SharedFilesTest, InstallThenUninstallGivesBackEveryByte) {
  struct Case {
    Kind kind;
    std::optional<std::string> before;
  };
  const Case cases[] = {
      {Kind::kKate, std::nullopt},
      {Kind::kKate, ""},
      {Kind::kKate, "{}"},
      {Kind::kKate, "  \n"},
      {Kind::kKate, "{\n  \"b\": 12345678901234567890123,\n  \"a\": [1, 2],\n  \"a\": 3\n}"},
      {Kind::kKate,
       "\xEF\xBB\xBF{\r\n\t\"servers\": {\r\n\t\t\"python\": {\"command\": "
       "[\"pylsp\"]}\r\n\t}\r\n}\r\n"},
      {Kind::kKate, "{\"servers\": {}, \"x\": 1.50}"},
      {Kind::kKate, "{ \"servers\": { \"c\": { \"command\": [\"clangd\"] } } }\n"},
      {Kind::kKate, "{\n    \"servers\": {\n    }\n}\n"},
      {Kind::kHelix, std::nullopt},
      {Kind::kHelix, ""},
      {Kind::kHelix, "[editor]\nline-number = \"relative\""},  // no final line end
      {Kind::kHelix, "# mine\r\n[[language]]\r\nname = \"c\"\r\n"},
      {Kind::kGeany, std::nullopt},
      {Kind::kGeany, ""},
      {Kind::kGeany, "[Extensions]\nC=*.c;*.h;\n[Groups]\nProgramming=C;\n"},
      {Kind::kGeany, "[Groups]\nProgramming=C;"},
      {Kind::kGeany, "# mine\n[Extensions]"},
      {Kind::kGeany, "[Extensions]\r\nFreeBasic=*.bas;*.bi;\r\nC=*.c;\r\n"},
      {Kind::kGeany, "[Extensions]\nFreeBasic=*.bi;*.bas;*.qvx\n"},
  };
  for (const Case& c : cases) {
    const std::string name = c.before ? '"' + *c.before + '"' : "no file";
    std::string err;
    const auto splices = Add(c.kind, c.before, false, &err);
    ASSERT_TRUE(splices) << name << ": " << err;
    const std::string installed = ApplySplices(c.before.value_or(""), *splices);
    ExpectEntry(c.kind, installed, name);
    // Only the user's line that gave *.bas away is replaced (and a file of
    // blanks by a whole one); everything else of theirs stays around
    // install's text.
    for (const Splice& splice : *splices) {
      if (splice.removed.find_first_not_of(" \t\r\n") != std::string::npos) {
        EXPECT_EQ(c.kind, Kind::kGeany) << name;
      }
    }
    EXPECT_EQ(UndoSplices(installed, *splices), c.before.value_or("")) << name;
    // The user's edit elsewhere in the file survives uninstall.
    const std::string edited = "# edited\n" + installed;
    if (c.kind != Kind::kKate) {
      EXPECT_EQ(UndoSplices(edited, *splices), "# edited\n" + c.before.value_or("")) << name;
    }
  }
}

// Geany: the user's own line that gives *.bas to another filetype loses it,
// marked, and gets it back on uninstall.
TEST(SharedFilesTest, GeanyTakesOverTheUsersBasLine) {
  const std::string before = "[Extensions]\nFreeBasic=*.bas;*.bi;\nC=*.c;\n";
  std::string err;
  const auto splices = GeanyExtensionSplices(before, {"bas"}, kSystem, false, &err);
  ASSERT_TRUE(splices) << err;
  const std::string installed = ApplySplices(before, *splices);
  EXPECT_NE(installed.find("\nFreeBasic=*.bi;\n"), std::string::npos) << installed;
  EXPECT_EQ(installed.find("*.bas;*.bi"), std::string::npos) << installed;
  using Taken = std::vector<std::pair<std::string, std::vector<std::string>>>;
  EXPECT_EQ(GeanyTakenOver(*splices, {"bas"}, kSystem), (Taken{{"FreeBasic", {"bas"}}}));
  EXPECT_EQ(UndoSplices(installed, *splices), before);
  // Where only Geany's own file gives them away, the block's line sets
  // FreeBasic anew, and that is what install names as taken over.
  const std::string plain = "[Extensions]\nC=*.c;\n";
  const auto over = GeanyExtensionSplices(plain, {"bas", "bi", "qvx"}, kSystem, false, &err);
  ASSERT_TRUE(over) << err;
  EXPECT_EQ(GeanyTakenOver(*over, {"bas", "bi", "qvx"}, kSystem),
            (Taken{{"FreeBasic", {"bas", "bi"}}}));
  EXPECT_EQ(GeanyTakenOver(*over, {"qvx"}, kSystem), Taken{});
}

// Entries of the user's own by install's names are theirs: refused, and
// taken over only with force, in a way that gives them back.
TEST(SharedFilesTest, HandWrittenEntriesAreTheUsers) {
  // The README's manual Kate set-up, with an argument of the user's added.
  const std::string kate =
      "{\n    \"servers\": {\n        \"qvxbasic\": {\n            \"command\": "
      "[\"/usr/bin/qvxkeywords-cli\", \"lsp\", \"--case-sensitive\"],\n"
      "            \"highlightingModeRegex\": \"^QVX Basic$\"\n        }\n    }\n}\n";
  std::string err;
  EXPECT_FALSE(KateServerEntry(kCommand).add(kate, false, &err));
  EXPECT_EQ(err, "its server \"qvxbasic\" is the user's own");
  const auto forced = KateServerEntry(kCommand).add(kate, true, &err);
  ASSERT_TRUE(forced) << err;
  const std::string installed = ApplySplices(kate, *forced);
  ExpectEntry(Kind::kKate, installed, "forced");
  EXPECT_EQ(UndoSplices(installed, *forced), kate);

  for (const char* helix : {"[language-server.qvxkeywords]\ncommand = \"mine\"\n",
                            "[[language]]\nname = \"qvxbasic\"\nscope = \"x\"\n"}) {
    EXPECT_FALSE(HelixServerEntry(kCommand, {"bas"}).add(std::string(helix), false, &err)) << helix;
  }
  EXPECT_FALSE(GeanyExtensionSplices(std::string("[Extensions]\n QVXBasic = *.q;\n"), {"bas"}, "",
                                     false, &err));
}

// Files that can't take the entry: refused with one line, no crash.
TEST(SharedFilesTest, FilesThatCannotTakeTheEntryAreRefused) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const std::string deep_object = "{\"a\":" + deep + "}";
  const struct {
    std::string text;
    const char* reason;
  } kate[] = {
      {deep_object, "it is nested deeper than 256 levels"},
      {"[1, 2]", "it is not a JSON object"},
      {"{\"servers\": [1]}", "its \"servers\" is not an object"},
      {"{\"a\": }", "it is not JSON (a fault at byte 7)"},
      {"{\"a\": \"\xff\"}", ""},
  };
  for (const auto& c : kate) {
    std::string err;
    EXPECT_FALSE(KateServerEntry(kCommand).add(c.text, false, &err)) << c.text.substr(0, 20);
    if (*c.reason) {
      EXPECT_EQ(err, c.reason);
    }
    EXPECT_EQ(err.find('\n'), std::string::npos);
  }
  std::string err;
  EXPECT_FALSE(HelixServerEntry(kCommand, {"bas"}).add("a = " + deep, false, &err));
  EXPECT_FALSE(HelixServerEntry(kCommand, {"bas"}).add(std::string("x = \"\xff\"\n"), false, &err));
  EXPECT_TRUE(err.starts_with("it is not TOML")) << err;
}

}  // namespace
}  // namespace qvx
