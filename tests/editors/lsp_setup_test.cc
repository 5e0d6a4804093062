#include "editors/lsp_setup.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <nlohmann/json.hpp>

namespace qvx {
namespace {

const std::vector<std::string> kCommand = {"/opt/q/bin/qvxkeywords-cli", "--folder",
                                           "/home/u/it's \"my\" q\\vx", "lsp"};

TEST(LspSetupTest, KateKeepsTheUsersServersAndTheirOrder) {
  const std::string user =
      R"({"zeta": 1, "servers": {"python": {"command": ["pylsp"]}, "c": {"command": ["clangd"]}}, "alpha": true})";
  std::string problem;
  const auto added = AddKateLspServer(user, kCommand, problem);
  ASSERT_TRUE(added) << problem;
  const auto json = nlohmann::ordered_json::parse(*added);
  EXPECT_EQ(json.dump(), nlohmann::ordered_json::parse(
                             R"({"zeta": 1, "servers": {"python": {"command": ["pylsp"]},
                                 "c": {"command": ["clangd"]},
                                 "qvxbasic": {"command": ["/opt/q/bin/qvxkeywords-cli", "--folder",
                                              "/home/u/it's \"my\" q\\vx", "lsp"],
                                              "highlightingModeRegex": "^QVX Basic$"}},
                                 "alpha": true})")
                             .dump());
  // A second install changes nothing; uninstall gives the user's file back.
  EXPECT_EQ(AddKateLspServer(*added, kCommand, problem), added);
  const auto removed = RemoveKateLspServer(*added);
  ASSERT_TRUE(removed);
  EXPECT_EQ(nlohmann::ordered_json::parse(*removed).dump(),
            nlohmann::ordered_json::parse(user).dump());
}

TEST(LspSetupTest, KateFromNothingAndBackToNothing) {
  std::string problem;
  const auto added = AddKateLspServer(std::nullopt, kCommand, problem);
  ASSERT_TRUE(added) << problem;
  EXPECT_EQ(nlohmann::json::parse(*added)["servers"]["qvxbasic"]["command"][3], "lsp");
  EXPECT_EQ(RemoveKateLspServer(*added), std::string());
}

TEST(LspSetupTest, KateLeavesWhatIsNotOursAlone) {
  for (const char* bad : {"", "[1]", "{\"servers\": [1]}", "{\"servers\": {} ",
                          "{\"servers\": {\"qvxbasic\": {\"command\": [\"my-own-server\"]}}}"}) {
    std::string problem;
    EXPECT_FALSE(AddKateLspServer(std::string(bad), kCommand, problem)) << bad;
    EXPECT_FALSE(problem.empty()) << bad;
    EXPECT_FALSE(RemoveKateLspServer(bad)) << bad;
  }
}

TEST(LspSetupTest, HelixAddsABlockAndKeepsEveryOtherByte) {
  const std::string user =
      "# my editor\n[[language]]\nname = \"rust\"\nauto-format = false # keep\n\n"
      "[language-server.rust-analyzer]\ncommand = \"ra\"";
  std::string problem;
  const auto added = AddHelixLanguageServer(user, kCommand, "bas", problem);
  ASSERT_TRUE(added) << problem;
  EXPECT_TRUE(added->starts_with(user + "\n"));
  const toml::table table = toml::parse(*added);
  EXPECT_EQ(table["language-server"]["qvxkeywords"]["command"].value<std::string>(), kCommand[0]);
  const toml::array* args = table["language-server"]["qvxkeywords"]["args"].as_array();
  ASSERT_TRUE(args);
  ASSERT_EQ(args->size(), 3u);
  EXPECT_EQ((*args)[1].value<std::string>(), kCommand[2]);
  const toml::array* languages = table["language"].as_array();
  ASSERT_TRUE(languages);
  ASSERT_EQ(languages->size(), 2u);
  const toml::table& ours = *(*languages)[1].as_table();
  EXPECT_EQ(ours["name"].value<std::string>(), "qvxbasic");
  EXPECT_EQ(ours["file-types"][0].value<std::string>(), "bas");
  EXPECT_EQ(ours["language-servers"][0].value<std::string>(), "qvxkeywords");
  // Installed again with another extension: one block, the new one.
  const auto again = AddHelixLanguageServer(*added, kCommand, "qvx", problem);
  ASSERT_TRUE(again) << problem;
  EXPECT_EQ(toml::parse(*again)["language"].as_array()->size(), 2u);
  EXPECT_EQ(AddHelixLanguageServer(*again, kCommand, "bas", problem), added);
  EXPECT_EQ(RemoveHelixLanguageServer(*again), user + "\n");
}

TEST(LspSetupTest, HelixFromNothingAndBackToNothing) {
  std::string problem;
  const auto added = AddHelixLanguageServer(std::nullopt, kCommand, "bas", problem);
  ASSERT_TRUE(added) << problem;
  EXPECT_EQ(RemoveHelixLanguageServer(*added), std::string());
  EXPECT_FALSE(RemoveHelixLanguageServer("[editor]\nline-number = \"relative\"\n"));
}

TEST(LspSetupTest, HelixLeavesTheUsersOwnDefinitionsAlone) {
  for (const char* bad :
       {"[[language]]\nname = \"qvxbasic\"\n", "[language-server.qvxkeywords]\ncommand = \"x\"\n",
        "[language-server]\nqvxkeywords = { command = \"x\" }\n", "this is = = not toml",
        "[language-server]\nx = 1\n[language-server]\n"}) {
    std::string problem;
    EXPECT_FALSE(AddHelixLanguageServer(std::string(bad), kCommand, "bas", problem)) << bad;
    EXPECT_FALSE(problem.empty()) << bad;
  }
}

TEST(LspSetupTest, NeovimFtpluginQuotesTheCommandForLua) {
  const std::string lua =
      WriteNeovimLspFtplugin({"/a/qvxkeywords-cli", "--folder", "x\"y\\z\n", "lsp"});
  EXPECT_TRUE(lua.starts_with("-- Written by qvxkeywords-cli"));
  EXPECT_NE(lua.find(R"(local cmd = { "/a/qvxkeywords-cli", "--folder", "x\"y\\z\010", "lsp" })"),
            std::string::npos)
      << lua;
}

}  // namespace
}  // namespace qvx
