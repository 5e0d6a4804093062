/*
 * Checks that a server command goes into Neovim's Lua ftplugin as a table of quoted strings, with
 * special characters escaped.
 */
#include "editors/lsp_setup.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <nlohmann/json.hpp>

namespace qvx {
namespace {

const std::vector<std::string> kCommand = {"/opt/q/bin/qvxkeywords-cli", "--folder",
                                           "/home/u/it's \"my\" q\\vx", "lsp"};

TEST(LspSetupTest, NeovimFtpluginQuotesTheCommandForLua) {
  const std::string lua =
      WriteNeovimLspFtplugin({"/a/qvxkeywords-cli", "--folder", "x\"y\\z\n", "lsp"});
  EXPECT_TRUE(lua.starts_with("-- Written by qvxkeywords-cli"));
  // Lua's backslash-digit escapes are decimal, so the newline, byte 10, becomes \010; three digits
  // keep a following digit out of the escape.
  EXPECT_NE(lua.find(R"(local cmd = { "/a/qvxkeywords-cli", "--folder", "x\"y\\z\010", "lsp" })"),
            std::string::npos)
      << lua;
}

}  // namespace
}  // namespace qvx
