// The command-line conventions people expect of a program: each command's
// own help, "-o -", the program's own line for an unknown option, exit 130
// on Ctrl-C, no binary on a terminal, and a word from lsp when a person
// rather than an editor starts it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"
#include "support/sample_keywords.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::OneErrorLine;
using test::RunCli;
using test::TempDir;

const std::string kSample = QVX_SAMPLE_DIR;

const char* const kCommands[] = {"download", "list",      "sort", "export", "syntax", "completion",
                                 "install",  "uninstall", "diff", "lsp",    "help"};

// "COMMAND --help", "--help COMMAND" and "help COMMAND" print that command's
// help alone: its usage line, and none of the other commands.
TEST(ConventionsTest, EachCommandHasItsOwnHelp) {
  const TempDir cwd;
  const CliRun whole = RunCli({"--help"}, cwd.path());
  ASSERT_EQ(whole.status, 0);
  for (const char* command : kCommands) {
    SCOPED_TRACE(command);
    EXPECT_NE(whole.out.find(std::string("\n  ") + command + " "), std::string::npos)
        << "the whole help lists it";
    const CliRun asked = RunCli({command, "--help"}, cwd.path());
    EXPECT_EQ(asked.status, 0);
    EXPECT_EQ(asked.err, "");
    const std::string usage = std::string("Usage: qvxkeywords-cli [OPTIONS] ") + command;
    EXPECT_EQ(asked.out.substr(0, usage.size()), usage) << asked.out;
    EXPECT_EQ(asked.out.find("Commands:"), std::string::npos) << asked.out;
    for (const char* other : kCommands) {
      if (other != command && std::string(other) != "help") {
        EXPECT_EQ(asked.out.find(std::string("\n  ") + other + " "), std::string::npos) << other;
      }
    }
    for (const std::vector<std::string>& same :
         {std::vector<std::string>{"help", command}, {"--help", command}, {"-h", command}}) {
      const CliRun again = RunCli(same, cwd.path());
      EXPECT_EQ(again.status, 0) << same[0];
      EXPECT_EQ(again.out, asked.out) << same[0];
    }
  }
  // Options a command doesn't take stay out of its help.
  EXPECT_EQ(RunCli({"install", "--help"}, cwd.path()).out.find("-o FILE"), std::string::npos);
  EXPECT_NE(RunCli({"sort", "--help"}, cwd.path()).out.find("-o FILE"), std::string::npos);
  EXPECT_EQ(RunCli({"help"}, cwd.path()).out, whole.out);

  const CliRun unknown = RunCli({"help", "frobnicate"}, cwd.path());
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err,
            "qvxkeywords-cli: unknown command 'frobnicate' (see qvxkeywords-cli --help)\n");
}

// "-o -" is standard output; "./-" still names a file.
TEST(ConventionsTest, OutputDashIsStandardOutput) {
  const TempDir cwd;
  const CliRun run = RunCli({"--folder", kSample, "sort", "-o", "-"}, cwd.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, test::Sample().sorted_text);
  EXPECT_EQ(test::Names(cwd.path()), std::vector<std::string>{});
  const CliRun file = RunCli({"--folder", kSample, "sort", "-o", "./-"}, cwd.path());
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(test::ReadFileBytes(cwd.path() / "-"), test::Sample().sorted_text);
}

// An option the program doesn't know is one line in its own style, naming
// the options the command on the line takes.
TEST(ConventionsTest, UnknownOptionNamesTheCommandsOptions) {
  const TempDir cwd;
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"list", "--jsn"},
       "unknown option '--jsn' for list, which takes --json, --settings FILE, --folder DIR, "
       "--url URL, -o FILE, --quiet, --verbose, --help (see qvxkeywords-cli list --help)"},
      {{"-x", "install"},
       "unknown option '-x' for install, which takes --case-sensitive, --extension EXT, "
       "--dry-run, --force, --no-follow, --notepadpp-dir DIR, --settings FILE, --folder DIR, --url "
       "URL, "
       "--quiet, "
       "--verbose, --help (see qvxkeywords-cli install --help)"},
      {{"--frob"},
       "unknown option '--frob'; the options are --settings FILE, --folder DIR, --url URL, "
       "-o FILE, --quiet, --verbose, --help, --version (see qvxkeywords-cli --help)"},
      {{"sort", "--json"}, "--json goes with list only (see qvxkeywords-cli sort --help)"},
      {{"list", "-o"}, "missing value after '-o' (see qvxkeywords-cli list --help)"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.arguments, cwd.path());
    EXPECT_EQ(run.status, 2) << c.line;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "qvxkeywords-cli: " + c.line + "\n");
  }
}

// The VS Code package is a ZIP archive: not for a terminal, where it would
// show as escaped bytes, but whole into a pipe or a file.
TEST(ConventionsTest, BinaryOutputIsRefusedOnATerminal) {
  const TempDir cwd;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--folder", kSample, "syntax", "vscode"},
        {"--folder", kSample, "syntax", "vscode", "-o", "-"}}) {
    const CliRun terminal = RunCli(arguments, cwd.path(), /*terminal=*/true);
    EXPECT_EQ(terminal.status, 2);
    EXPECT_EQ(terminal.out, "");
    EXPECT_TRUE(OneErrorLine(terminal)) << terminal.err;
    EXPECT_NE(terminal.err.find("-o FILE.vsix"), std::string::npos) << terminal.err;
  }
  const CliRun pipe = RunCli({"--folder", kSample, "syntax", "vscode"}, cwd.path());
  EXPECT_EQ(pipe.status, 0) << pipe.err;
  EXPECT_EQ(pipe.out.substr(0, 4), "PK\x03\x04");
  // Text goes to a terminal as before.
  const CliRun text = RunCli({"--folder", kSample, "syntax", "vim"}, cwd.path(), true);
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("qvxbasic"), std::string::npos);
}

// A child with its standard error on a terminal of the test's own, which
// the test reads as the program writes it.
struct TerminalChild {
  pid_t pid = -1;
  int terminal = -1;  // the test's end

  // Reads until `text` has come, or the program has ended.
  bool WaitFor(const std::string& text, std::string& seen) const {
    char buffer[4096];
    while (seen.find(text) == std::string::npos) {
      const ssize_t n = ::read(terminal, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      seen.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  // Reads to the end and returns the exit status, or -1 for a signal.
  int Wait(std::string& seen) const {
    WaitFor(std::string(1, '\0'), seen);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
};

// `stdin_terminal`: standard input is the terminal too; otherwise
// /dev/null. Standard output goes to /dev/null.
TerminalChild StartOnTerminal(const std::vector<std::string>& arguments, const fs::path& cwd,
                              bool stdin_terminal) {
  int controller = -1, terminal = -1;
  if (::openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(terminal, STDERR_FILENO) < 0 || ::dup2(null, STDOUT_FILENO) < 0 ||
        ::dup2(stdin_terminal ? terminal : null, STDIN_FILENO) < 0 || ::chdir(cwd.c_str()) != 0) {
      _exit(127);
    }
    ::close(controller);
    std::vector<char*> argv{const_cast<char*>(QVX_CLI)};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(QVX_CLI, argv.data());
    _exit(127);
  }
  ::close(terminal);
  return {pid, controller};
}

// Ctrl-C during a download (a server that goes silent after one byte) ends
// it cleanly with 130, as a shell reports a program stopped by Ctrl-C.
TEST(ConventionsTest, CtrlCDuringADownloadExits130) {
  const TempDir cwd;
  test::TestServer& server = test::TestServer::Get();
  const TerminalChild child = StartOnTerminal(
      {"--folder", (cwd.path() / "base").string(), "--url", server.Http() + "/stall", "download"},
      cwd.path(), /*stdin_terminal=*/false);
  ASSERT_GT(child.pid, 0);
  std::string seen;
  // The progress bar is drawn from inside the transfer: the signal is
  // caught from there on.
  ASSERT_TRUE(child.WaitFor("B/s", seen)) << seen;
  ::kill(child.pid, SIGINT);
  EXPECT_EQ(child.Wait(seen), 130) << seen;
  ::close(child.terminal);
  EXPECT_FALSE(fs::exists(cwd.path() / "base/QVXmaster.zip"));
}

// lsp started on a terminal says what it is and how an editor uses it;
// started by an editor (standard input a pipe or a file) it says nothing.
TEST(ConventionsTest, LspOnATerminalSaysItWaitsForAnEditor) {
  const TempDir cwd;
  for (const bool on_terminal : {true, false}) {
    SCOPED_TRACE(on_terminal ? "terminal" : "/dev/null");
    const TerminalChild child =
        StartOnTerminal({"--folder", kSample, "lsp"}, cwd.path(), on_terminal);
    ASSERT_GT(child.pid, 0);
    std::string seen;
    // Ctrl-D at the start of a line: the end of its input.
    if (on_terminal) {
      ASSERT_TRUE(child.WaitFor("\n", seen));
      ASSERT_EQ(::write(child.terminal, "\x04", 1), 1);
    }
    child.Wait(seen);
    ::close(child.terminal);
    EXPECT_EQ(seen.find("speaking LSP on standard input and output") != std::string::npos,
              on_terminal)
        << seen;
    if (on_terminal) {
      EXPECT_NE(seen.find("install neovim"), std::string::npos) << seen;
    }
  }
}

}  // namespace
}  // namespace qvx
