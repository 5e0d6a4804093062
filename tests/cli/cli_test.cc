// qvxkeywords-cli run as a program, the way scripts run it.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <optional>
#include <string>

#include "base/text_codec.h"
#include "base/text_pane.h"
#include "cli/progress_report.h"
#include "editors/formats/completion_files.h"
#include "editors/formats/output_formats.h"
#include "editors/formats/syntax_file.h"
#include "keywords/export_keywords.h"
#include "keywords/refresh_keywords.h"
#include "keywords/sort_keywords.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "support/sample_keywords.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/zip_writer.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// What one run left behind. The status stays -1 when the program did not end normally, so a
// comparison with a real exit status fails as well.
struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program in `cwd`; `file_size_limit` caps what it may write, and
// `environment` (when not empty) replaces the test's own.
CliResult Cli(const QStringList& arguments, const fs::path& cwd,
              std::optional<rlim_t> file_size_limit = std::nullopt,
              const QProcessEnvironment& environment = {}) {
  QProcess process;
  process.setProgram(QStringLiteral(QVX_CLI));
  process.setArguments(arguments);
  process.setWorkingDirectory(QString::fromStdString(cwd.string()));
  if (!environment.isEmpty()) process.setProcessEnvironment(environment);
  if (file_size_limit) {
    // The modifier runs in the child between fork and exec, so the cap binds the program and not
    // the test process. The limit is captured by value, and both the soft and the hard limit are
    // set, so the program can't raise it again without privileges.
    process.setChildProcessModifier([limit = *file_size_limit] {
      const rlimit cap{limit, limit};
      setrlimit(RLIMIT_FSIZE, &cap);
    });
  }
  process.start();
  CliResult result;
  // Covers a program that could not start, one still running after 60 seconds and one ended by a
  // signal. ADD_FAILURE records the failure without leaving the test, so the caller goes on with
  // status -1 and empty texts; a process still running is killed when the QProcess is destroyed.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
    ADD_FAILURE() << "the program did not end normally: " << process.errorString().toStdString();
    return result;
  }
  result.status = process.exitCode();
  result.out = process.readAllStandardOutput().toStdString();
  result.err = process.readAllStandardError().toStdString();
  return result;
}

// An error is exactly one line on standard error, and nothing else is said.
::testing::AssertionResult OneErrorLine(const CliResult& result) {
  // The prefix must stand at the very start, and the first line break must be the last character.
  // Empty text fails on the prefix, so size() - 1 is not reached with a size of 0.
  const std::string& err = result.err;
  if (err.rfind("qvxkeywords-cli: ", 0) != 0 || err.find('\n') != err.size() - 1) {
    return ::testing::AssertionFailure() << "standard error is not one line: [" << err << "]";
  }
  return ::testing::AssertionSuccess();
}

// The argument lists are QStringLists, so a path has to become a QString; fromStdString reads its
// bytes as UTF-8.
QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

constexpr char kCommandsIno[] = "Commands.ino";

// The sample as --folder takes it, and below it the default sub folder, where the sources
// themselves lie. Expected file paths are built from the second.
const fs::path kSampleDir = QVX_SAMPLE_DIR;
const fs::path kSampleSub = kSampleDir / "Basic-master" / "QVX4179Basic";

// GoogleTest builds a new fixture for each test, so each one starts in an empty folder of its own
// and leaves nothing for the next.
class CliTest : public testing::Test {
 protected:
  TempDir cwd_;  // holds no settings file unless a test writes one
};

TEST_F(CliTest, ListShowsTheSampleKeywordsInTheOrderFound) {
  const CliResult result = Cli({"list", "--folder", Q(kSampleDir)}, cwd_.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // One keyword to a line, each line ended, the last one too. The order is that of the sources, so
  // a list that came out sorted would fail here.
  std::string expected;
  for (const test::SampleKeyword& k : test::Sample().found) expected += k.keyword + "\n";
  EXPECT_EQ(result.out, expected);
}

TEST_F(CliTest, ListJsonGivesCategoryFileAndLine) {
  // The option stands before the command here and after it in the test above: both orders must
  // work.
  const CliResult result = Cli({"--folder", Q(kSampleDir), "list", "--json"}, cwd_.path());
  ASSERT_EQ(result.status, 0) << result.err;
  QJsonParseError error;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
  const QJsonArray array = document.array();
  const std::vector<test::SampleKeyword>& found = test::Sample().found;
  // Asserted rather than expected, because the loop indexes the sample by the position in the
  // array and would run past its end if the program gave more entries.
  ASSERT_EQ(array.size(), static_cast<qsizetype>(found.size()));
  for (qsizetype i = 0; i < array.size(); ++i) {
    const test::SampleKeyword& k = found[static_cast<size_t>(i)];
    const QJsonObject object = array[i].toObject();
    // QJsonObject returns its keys sorted, hence the alphabetical order here whatever the order in
    // the output. Comparing the whole list also catches a key that was added.
    EXPECT_EQ(object.keys(), (QStringList{"category", "file", "keyword", "line"}));
    EXPECT_EQ(object["keyword"].toString().toStdString(), k.keyword) << i;
    EXPECT_EQ(object["category"].toString().toStdString(), k.category) << i;
    // The program must give the path through the folder it was told, not the bare file name held
    // in the sample.
    EXPECT_EQ(object["file"].toString().toStdString(), (kSampleSub / k.file).string()) << i;
    EXPECT_EQ(object["line"].toInt(), k.line) << k.keyword;
  }
}

TEST_F(CliTest, SortAndExportGiveTheClipboardTextsOfTheSample) {
  const CliResult sorted = Cli({"--folder", Q(kSampleDir), "sort"}, cwd_.path());
  EXPECT_EQ(sorted.status, 0);
  EXPECT_EQ(sorted.out, test::Sample().sorted_text);
  EXPECT_EQ(sorted.err, "");
  const CliResult exported = Cli({"export", "--folder", Q(kSampleDir)}, cwd_.path());
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.out, test::Sample().export_text);
  EXPECT_EQ(exported.err, "");
}

// A tree full of awkward bytes, found through a settings file the window
// holds open and locked: the program reads it as the window does, takes no
// lock, writes nothing, and gives exactly the bytes of the window's clipboard.
TEST_F(CliTest, SortExportAndListMatchTheWindowOnTheSameTree) {
  // The folder name in the settings file is Latin-1 (no byte-order mark).
  const fs::path base = cwd_.path() / "d\xC3\xA9j\xC3\xA0";
  // With its digit each long name has 41 characters, so two of them and a space come to 83, more
  // than an 80-character export line holds. That forces a line break between them.
  const std::string long_name(40, 'L');
  test::TempDir unused;  // the group's "Folder" points here and must stay unseen
  cwd_.Write(base / "src" / "main.ino",
             "\xEF\xBB\xBF// v\r\nBasicVersion = \"QVX Basic 9 \x80\x81\xE9\"\r\n"
             "BasicVersion = \"zeta\"\r\n");
  cwd_.Write(base / "src" / "cmds.ino",
             std::string("Param0 == \"Z\"\r\nParam0 == \"a\" Param0 == \"a\"\r\n"
                         "Param0 == \"two\r\nlines\"\r\nParam0 == \"\"\r\n"
                         "Param0 == \"") +
                 long_name + "1\"\r\nParam0 == \"" + long_name + "2\"\r\n" + std::string(1, '\0') +
                 "Param0 == \"HIDDEN\"\r\n");
  cwd_.Write(base / "src" / "fn.ino",
             "FunctionName == \"LEN$\"\nFunctionName == \"caf\xE9\"\nFunctionName == \"_x\"\n"
             "FunctionName == \"3d\" FunctionName == \"dht.hum\" FunctionName == \"a\\b\"");
  // The folder's accented letters are the single bytes E9 and E0 here, while the name on disk has
  // C3 A9 and C3 A0, so the tree is found only if the file is decoded first. Main carries a whole
  // Windows path, of which just the file name may count: main.ino is in src.
  const std::string settings_bytes =
      "Folder = " + (cwd_.path() / "d\xE9j\xE0").string() +
      "/\r\nSub folder = src\\\r\nMain = C:\\x\\main.ino\r\nCommands = cmds.ino\r\n"
      "Functions = fn.ino\r\n[Other]\r\nFolder = " +
      unused.path().string() + "/\r\n";
  cwd_.Write("QVXbasic.ini", settings_bytes);

  // Moves the test process itself into the folder, so that the window's side and the program both
  // meet the same QVXbasic.ini. The lock is checked after loading, and window_file must outlive
  // the runs below, or they would no longer face a held file.
  test::WorkingDir in_cwd(cwd_.path());
  SettingsFile window_file;
  Settings settings;
  LoadSettings(window_file, settings);
  ASSERT_TRUE(test::IsLocked(cwd_.path() / "QVXbasic.ini")) << "the window holds the settings file";
  KeywordList list;
  TextPane pane;
  RefreshKeywords(SourceLayoutOf(settings), list, pane);
  // Both sides are compared with each other further down, so a keyword lost by both would go
  // unnoticed there. The fixed count closes that gap.
  ASSERT_EQ(list.size(), 14u) << "the tree is read whole";
  // Built before the list goes to SortKeywords, so it records the order of the refresh whatever
  // sorting does to the list.
  std::string found_order;
  for (const std::u16string& keyword : list) found_order += ToUtf8(keyword) + "\n";
  TextClipboard sort_clipboard;
  SortKeywords(list, pane, sort_clipboard);
  TextClipboard export_clipboard;
  ExportKeywords(list, pane, export_clipboard);

  const CliResult listed = Cli({"list"}, cwd_.path());
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, found_order);
  const CliResult sorted = Cli({"sort"}, cwd_.path());
  EXPECT_EQ(sorted.status, 0) << sorted.err;
  EXPECT_TRUE(sorted.out == ToUtf8(sort_clipboard.Content()));
  const CliResult exported = Cli({"export"}, cwd_.path());
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_TRUE(exported.out == ToUtf8(export_clipboard.Content()));
  // The bytes 80, 81 and E9 of the source decode to U+20AC, U+0081 and U+00E9, which UTF-8 writes
  // as E2 82 AC, C2 81 and C3 A9. A Latin-1 reading would have turned the first into C2 80.
  EXPECT_NE(exported.out.find("QVX Basic 9 \xE2\x82\xAC\xC2\x81\xC3\xA9 Z "), std::string::npos)
      << "Windows-1252 decoding, C1 control for 0x81, sent as UTF-8: " << exported.out;

  // The runs must leave the settings byte for byte as they were, and the window must still hold
  // its lock afterwards.
  EXPECT_TRUE(ReadFileBytes(cwd_.path() / "QVXbasic.ini") == settings_bytes);
  EXPECT_TRUE(test::IsLocked(cwd_.path() / "QVXbasic.ini"));
}

TEST_F(CliTest, SettingsFileOptionAndFolderOverride) {
  cwd_.Write("elsewhere/s.ini",
             "\xEF\xBB\xBFSub folder = QVX4179Basic\\\r\nFolder = /nowhere/\r\n");
  // The settings' folder is overridden; its sub folder applies; the
  // folder given without its separator gets one.
  const CliResult result =
      Cli({"sort", "--settings", "elsewhere/s.ini", "--folder", Q(kSampleDir / "Basic-master")},
          cwd_.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, test::Sample().sorted_text);

  // The same file without the override must fail on /nowhere/. This shows that the folder in the
  // settings is really read, and that the run above succeeded because --folder won over it.
  const CliResult without_folder = Cli({"sort", "--settings", "elsewhere/s.ini"}, cwd_.path());
  EXPECT_EQ(without_folder.status, 1);
  EXPECT_TRUE(OneErrorLine(without_folder));
  EXPECT_NE(without_folder.err.find("/nowhere/QVX4179Basic"), std::string::npos)
      << without_folder.err;
}

// Without --settings the program reads ./QVXbasic.ini, else the file the
// window keeps when the desktop launcher starts it, in the launcher's
// folder, where a relative base folder (the default: none) lies too.
TEST_F(CliTest, FindsTheSettingsFileOfTheLauncher) {
  const TempDir home;
  const TempDir xdg;
  const fs::path launcher = home.path() / ".config/qvxkeywords";
  fs::create_directories(launcher);
  // The sources lie beside the launcher's settings, which name no folder. The run therefore
  // succeeds only if the default base folder is taken relative to the settings file, as the
  // working directory holds no sources.
  fs::copy(kSampleDir / "Basic-master", launcher / "Basic-master", fs::copy_options::recursive);
  home.Write(".config/qvxkeywords/QVXbasic.ini", "\xEF\xBB\xBF\r\nMainX = 10\r\n");
  xdg.Write("qvxkeywords/QVXbasic.ini", "Folder = " + kSampleDir.string() + "/\r\n");
  cwd_.Write("here/.keep", "");
  // This file names a folder that does not exist. Failure with status 1 is thus the proof that the
  // local file was chosen over the launcher's, which would have led to the sources.
  cwd_.Write("here/QVXbasic.ini", "Folder = " + (cwd_.path() / "void").string() + "/\r\n");
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", Q(home.path()));
  // Removed so that a value in the environment of whoever runs the tests can't redirect the
  // lookup.
  environment.remove("XDG_CONFIG_HOME");
  QProcessEnvironment with_xdg = environment;
  // Here the folder is absolute, and its settings point to the sample by an absolute path, so this
  // case does not depend on where the settings file lies.
  with_xdg.insert("XDG_CONFIG_HOME", Q(xdg.path()));
  QProcessEnvironment relative_xdg = environment;
  relative_xdg.insert("XDG_CONFIG_HOME", "xdg");  // not absolute: ~/.config counts
  // The environments are held by reference, which is enough because the objects above live to the
  // end of the test.
  const struct {
    const char* name;
    const QProcessEnvironment& environment;
    fs::path cwd;
    fs::path read;  // the file the program says it read
    int status;
  } cases[] = {
      {"~/.config", environment, cwd_.path(), launcher / "QVXbasic.ini", 0},
      {"$XDG_CONFIG_HOME", with_xdg, cwd_.path(), xdg.path() / "qvxkeywords/QVXbasic.ini", 0},
      {"relative $XDG_CONFIG_HOME", relative_xdg, cwd_.path(), launcher / "QVXbasic.ini", 0},
      {"./QVXbasic.ini first", environment, cwd_.path() / "here", cwd_.path() / "here/QVXbasic.ini",
       1},
  };
  for (const auto& c : cases) {
    const CliResult result = Cli({"sort", "-v"}, c.cwd, std::nullopt, c.environment);
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, c.status == 0 ? test::Sample().sorted_text : "") << c.name;
    const std::string said = "qvxkeywords-cli: settings from '" + c.read.string() + "'\n";
    // Just the beginning is compared, since the last case goes on with an error line after naming
    // its settings file.
    EXPECT_EQ(result.err.substr(0, said.size()), said) << c.name;
  }

  // The language server that install sets up reads the same file.
  const CliResult install = Cli({"install", "neovim"}, cwd_.path(), std::nullopt, environment);
  EXPECT_EQ(install.status, 0) << install.err;
  const std::string lua = ReadFileBytes(home.path() / ".config/nvim/ftplugin/qvxbasic.lua");
  EXPECT_NE(lua.find((launcher / "QVXbasic.ini").string()), std::string::npos) << lua;
}

// With no settings file anywhere the line names the folder it looked in, as
// an absolute path, and the two ways out.
TEST_F(CliTest, NoSourceNamesTheAbsoluteFolderAndTheWayOut) {
  // An empty home folder, with XDG_CONFIG_HOME taken away, keeps a settings file of the person
  // running the tests from being found.
  const TempDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", Q(home.path()));
  environment.remove("XDG_CONFIG_HOME");
  const CliResult result = Cli({"list", "-v"}, cwd_.path(), std::nullopt, environment);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // The whole text is compared, so the wording, the order of the two lines and the absolute form
  // of both paths are fixed. The working directory holds no Basic-master folder, which is why the
  // default folder named here has no sources.
  EXPECT_EQ(result.err,
            "qvxkeywords-cli: no settings file (neither './QVXbasic.ini' nor '" +
                (home.path() / ".config/qvxkeywords/QVXbasic.ini").string() +
                "' exists): the defaults\n"
                "qvxkeywords-cli: no source found below '" +
                (cwd_.path() / "Basic-master/QVX4179Basic/").string() +
                "': fetch them with 'qvxkeywords-cli download', or name the folder that holds "
                "them with --folder\n");
}

TEST_F(CliTest, FailuresGiveStatusOneAndOneLine) {
  // The file is there to make the folder exist: the cases need a folder that can be opened but has
  // no sources in it.
  cwd_.Write("empty/.keep", "");
  const struct {
    const char* name;
    QStringList arguments;
  } cases[] = {
      {"no source for list", {"list", "--folder", Q(cwd_.path() / "empty")}},
      {"no source for sort", {"sort", "--folder", Q(cwd_.path() / "empty")}},
      {"no source for export", {"export", "--folder", Q(cwd_.path() / "empty")}},
      {"settings file missing", {"sort", "--settings", "missing.ini"}},
      {"settings file a folder", {"list", "--settings", Q(cwd_.path() / "empty")}},
      {"output folder missing", {"sort", "--folder", Q(kSampleDir), "-o", "no/such/dir/out"}},
      {"output is a folder", {"sort", "--folder", Q(kSampleDir), "-o", "empty"}},
  };
  for (const auto& c : cases) {
    const CliResult result = Cli(c.arguments, cwd_.path());
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_TRUE(OneErrorLine(result)) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
  }
  // The failed runs must not have touched the disk: the folder given as an output file is still a
  // folder, and the missing parents of the other output were not created.
  EXPECT_TRUE(fs::is_directory(cwd_.path() / "empty"));
  EXPECT_FALSE(fs::exists(cwd_.path() / "no"));
}

TEST_F(CliTest, MissingSourceIsAWarningUnlessQuiet) {
  // One of the three sources is enough for success. The other two are named in warnings on
  // standard error, which leaves standard output fit for a script. The folder is given relative to
  // the working directory.
  cwd_.Write("base/Basic-master/QVX4179Basic/Commands.ino", "Param0 == \"ONLY\"");
  const CliResult result = Cli({"list", "--folder", "base"}, cwd_.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "ONLY\n");
  EXPECT_NE(result.err.find("QVX4179Basic.ino"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Functions_and_var_management.ino"), std::string::npos) << result.err;
  const CliResult quiet = Cli({"list", "--folder", "base", "-q"}, cwd_.path());
  EXPECT_EQ(quiet.out, "ONLY\n");
  EXPECT_EQ(quiet.err, "");

  // A source that holds no keyword is still a source: an empty list.
  cwd_.Write("base/Basic-master/QVX4179Basic/Commands.ino", "Param0 == \"\"");
  const CliResult empty = Cli({"list", "--json", "--folder", "base", "-q"}, cwd_.path());
  EXPECT_EQ(empty.status, 0);
  QJsonParseError error;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromStdString(empty.out), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << empty.out;
  EXPECT_TRUE(document.isArray() && document.array().isEmpty()) << empty.out;
}

TEST_F(CliTest, OutputFileIsReplacedWholeOrNotAtAll) {
  const fs::path out = cwd_.path() / "out.txt";
  const CliResult first = Cli({"export", "--folder", Q(kSampleDir), "-o", "out.txt"}, cwd_.path());
  EXPECT_EQ(first.status, 0) << first.err;
  // With -o the text goes to the file alone; standard output stays empty.
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(ReadFileBytes(out), test::Sample().export_text);

  WriteFileBytes(out, "OLD");
  // The output path is absolute this time and relative in the run above, so both forms are
  // covered.
  const CliResult replaced = Cli({"sort", "-o", Q(out), "--folder", Q(kSampleDir)}, cwd_.path());
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(ReadFileBytes(out), test::Sample().sorted_text);

  // The new text can't be written whole: the old file stays, and no
  // temporary file is left beside it.
  WriteFileBytes(out, "OLD");
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends a process by default, and Cli reports
  // such an end as a failure. To pass, the program has to survive the signal and turn the failed
  // write into status 1 and one line.
  const CliResult cut = Cli({"export", "--folder", Q(kSampleDir), "-o", "out.txt"}, cwd_.path(),
                            /*file_size_limit=*/64);
  EXPECT_EQ(cut.status, 1);
  EXPECT_TRUE(OneErrorLine(cut));
  EXPECT_EQ(ReadFileBytes(out), "OLD");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cwd_.path())) {
    names.push_back(entry.path().filename().string());
  }
  // The folder must hold nothing else, which rules out a leftover temporary file and also a
  // settings file written by one of the runs.
  EXPECT_EQ(names, std::vector<std::string>{"out.txt"});
}

TEST_F(CliTest, BadUsageGivesStatusTwoAndOneLine) {
  // Several rows pair a real option with a command that does not take it, such as sort with --json
  // or download with -o. Others give too few or too many operands, an unknown name, an option
  // without its value or with an empty one, or an extension that holds a space or a path.
  const QStringList cases[] = {
      {},
      {"frobnicate"},
      {"list", "extra"},
      {"sort", "--json"},
      {"list", "--case-sensitive"},
      {"syntax"},
      {"syntax", "vim", "kate"},
      {"syntax", "no-such-format"},
      {"diff", "a"},
      {"diff", "a", "b", "c"},
      {"--bogus", "list"},
      {"list", "-o"},
      {"list", "-o", ""},
      {"--settings"},
      {"download", "-o", "x"},
      {"completion"},
      {"completion", "emacs"},
      {"install", "no-such-editor"},
      {"install", "vim", "-o", "x"},
      {"install", "--extension", "b s"},
      {"install", "--extension", "../x"},
      {"uninstall", "--extension", "bas"},
      {"list", "--dry-run"},
      {"sort", "--notepadpp-dir", "x"},
  };
  for (const QStringList& arguments : cases) {
    const CliResult result = Cli(arguments, cwd_.path());
    // Status 2 sets a wrong command line apart from a run that was understood and failed, which
    // gives 1.
    EXPECT_EQ(result.status, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(OneErrorLine(result)) << arguments.join(' ').toStdString();
    EXPECT_EQ(result.out, "") << arguments.join(' ').toStdString();
  }
}

TEST_F(CliTest, HelpAndVersion) {
  for (const char* option : {"--help", "-h"}) {
    const CliResult help = Cli({option}, cwd_.path());
    EXPECT_EQ(help.status, 0);
    // The search is allowed to match only at position 0, so this is a test of the beginning of the
    // text.
    EXPECT_EQ(help.out.rfind("Usage: qvxkeywords-cli ", 0), 0u) << help.out;
    for (const char* word : {"download", "list [--json]", "sort", "export", "syntax FORMAT",
                             "diff OLD NEW", "--settings FILE", "--folder DIR", "--url URL",
                             "-o FILE", "--quiet", "--version", "Exit status"}) {
      EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(help.err, "");
  }
  const CliResult version = Cli({"--version"}, cwd_.path());
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("qvxkeywords-cli ", 0), 0u);
  // The first line break is also the last character: the version is a single, complete line.
  EXPECT_EQ(version.out.find('\n'), version.out.size() - 1);
}

// Every file of the format table, through the command line, is its row's
// writer's for the sample's words: the version text apart, commands and
// functions each in the order found, the case rule and extension as asked;
// -o writes the same bytes, and a format name is taken in any case.
TEST_F(CliTest, EveryFormatOfTheTableIsItsWritersOwn) {
  SyntaxInput sample;
  for (const test::SampleKeyword& k : test::Sample().found) {
    const std::u16string keyword = FromUtf8(k.keyword);
    // Only the first version text counts; a later one in the sample is passed over, while commands
    // and functions are all gathered.
    if (std::string(k.category) == "version" && sample.version.empty()) sample.version = keyword;
    if (std::string(k.category) == "command") sample.commands.push_back(keyword);
    if (std::string(k.category) == "function") sample.functions.push_back(keyword);
  }
  // With an empty table the loop below would check nothing and still pass.
  ASSERT_FALSE(OutputFormats().empty());
  for (const OutputFormat& format : OutputFormats()) {
    const bool syntax = format.kind == FormatKind::kSyntax;
    for (const bool case_sensitive : {false, true}) {
      SyntaxInput input = sample;
      input.case_sensitive = case_sensitive;
      // A syntax format is asked for .qvx and must hand its writer qvx, without the dot. A
      // completion format gets no --extension, so the expected value is the default, bas.
      input.extensions = {syntax ? "qvx" : "bas"};
      QStringList arguments = {syntax ? "syntax" : "completion",
                               QString::fromLatin1(format.name).toUpper(),
                               "--folder",
                               Q(kSampleDir),
                               "-o",
                               "out"};
      if (case_sensitive) arguments << "--case-sensitive";
      if (syntax)
        arguments << "--extension"
                  << ".qvx";
      const std::string name = arguments.join(' ').toStdString();
      const CliResult result = Cli(arguments, cwd_.path());
      EXPECT_EQ(result.status, 0) << name << result.err;
      EXPECT_EQ(result.err, "") << name;
      std::string error;
      const std::optional<std::string> expected = format.write(input, &error);
      // Stops the test when the writer returned nothing, because the next line dereferences the
      // result.
      ASSERT_TRUE(expected) << name << error;
      EXPECT_TRUE(ReadFileBytes(cwd_.path() / "out") == *expected) << name;
    }
  }
  // Neither -o nor --case-sensitive is given, so the file must come out on standard output and
  // carry the default rule, which ignores case.
  const CliResult vim = Cli({"syntax", "vim", "--folder", Q(kSampleDir)}, cwd_.path());
  EXPECT_NE(vim.out.find(kEditorFileStamp), std::string::npos);
  EXPECT_NE(vim.out.find("syntax case ignore"), std::string::npos);
}

// ---- download, against the local test server

class CliDownloadTest : public CliTest {
 protected:
  // Runs before each download test and puts the archive on the server anew, so no test relies on
  // what another one left there. archive_ keeps the bytes for comparing with the stored download.
  void SetUp() override {
    archive_ = ReadFileBytes(QVX_SAMPLE_ZIP);
    server_.Put("sample.zip", archive_);
    url_ = QString::fromStdString(server_.Http() + "/files/sample.zip");
  }

  test::TestServer& server_ = test::TestServer::Get();
  std::string archive_;
  QString url_;
};

TEST_F(CliDownloadTest, FetchesAndUnpacksIntoTheBaseFolder) {
  // Nothing creates base beforehand, so the download itself has to make the folder.
  const CliResult result = Cli({"download", "--url", url_, "--folder", "base"}, cwd_.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err, "") << "the steps are told on standard error";
  // A bar is redrawn by returning to the start of the line, so a carriage return in the text would
  // give one away.
  EXPECT_EQ(result.err.find('\r'), std::string::npos) << "no bar when it is not a terminal";
  // The archive stays in the base folder next to what was unpacked from it, with exactly the bytes
  // the server sent.
  EXPECT_TRUE(ReadFileBytes(cwd_.path() / "base/QVXmaster.zip") == archive_);
  EXPECT_TRUE(ReadFileBytes(cwd_.path() / "base/Basic-master/QVX4179Basic/Commands.ino") ==
              ReadFileBytes(kSampleSub / kCommandsIno));

  // The unpacked tree must be usable as it stands: sorting it gives the same text as sorting the
  // sample.
  const CliResult sorted = Cli({"sort", "--folder", "base"}, cwd_.path());
  EXPECT_EQ(sorted.out, test::Sample().sorted_text);
}

TEST_F(CliDownloadTest, TakesAddressAndFolderFromTheSettingsAndIsQuietWhenAsked) {
  // The folder ends in a backslash, as Windows writes it, and must still lead to the folder b. No
  // address or folder is given on the command line, so both can come only from this file.
  cwd_.Write("QVXbasic.ini", "HTTP file = " + url_.toStdString() +
                                 "\r\nFolder = " + (cwd_.path() / "b").string() + "\\\r\n");
  fs::create_directory(cwd_.path() / "b");
  const CliResult result = Cli({"--quiet", "download"}, cwd_.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(fs::exists(cwd_.path() / "b/Basic-master/QVX4179Basic/QVX4179Basic.ino"));
}

// A source the user protected is kept, the download still succeeds, and a
// warning names it.
TEST_F(CliDownloadTest, AWriteProtectedSourceIsKeptWithAWarning) {
  const fs::path source = cwd_.path() / "base/Basic-master/QVX4179Basic/Commands.ino";
  fs::create_directories(source.parent_path());
  cwd_.Write("base/Basic-master/QVX4179Basic/Commands.ino", "the user's own edit");
  // By default fs::permissions replaces the whole mode, leaving read for the owner and nothing
  // more. Renaming a new file over this one would still succeed, as that needs write permission on
  // the folder alone, so the mode by itself does not ensure the kept bytes checked below.
  fs::permissions(source, fs::perms::owner_read);
  const CliResult result = Cli({"download", "--url", url_, "--folder", "base"}, cwd_.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("qvxkeywords-cli: warning: 1 entry passed over: "
                            "'Basic-master/QVX4179Basic/Commands.ino' (it is write-protected)\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(ReadFileBytes(source), "the user's own edit");
}

TEST_F(CliDownloadTest, FailureSaysWhyAndLeavesNothing) {
  fs::create_directory(cwd_.path() / "base");
  const CliResult result =
      Cli({"download", "-q", "--url", QString::fromStdString(server_.Http() + "/missing"),
           "--folder", "base"},
          cwd_.path());
  EXPECT_EQ(result.status, 1);
  // Quiet drops the steps and warnings but not the error. The whole text is compared, so any
  // further line would fail the test.
  EXPECT_EQ(result.err,
            "qvxkeywords-cli: download failed: the address was not found on the server (HTTP "
            "404); address " +
                server_.Http() + "/missing (--url names another)\n");
  // The folder existed and was empty before the run. It must be so again, without a partial
  // archive or an error page saved as one.
  EXPECT_TRUE(fs::is_empty(cwd_.path() / "base"));
}

// On a terminal the transfer shows as a bar redrawn in place.
TEST_F(CliDownloadTest, TerminalGetsABar) {
  int terminal = -1;
  // Cli connects the program through pipes, on which no bar is drawn. forkpty gives the child a
  // terminal as its standard streams, so standard error arrives mixed with standard output in what
  // is read here.
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (chdir(cwd_.path().c_str()) != 0) _exit(127);
    const std::string url = url_.toStdString();
    execl(QVX_CLI, QVX_CLI, "download", "--url", url.c_str(), "--folder", "base",
          static_cast<char*>(nullptr));
    // Reached only when execl failed. _exit ends the child at once, so it can't go on as a second
    // copy of the test program.
    _exit(127);
  }
  std::string seen;
  char buffer[4096];
  // The terminal is read to its end before the wait below. In the opposite order a program that
  // filled the terminal's buffer would block on writing while the test waited for it to end.
  for (;;) {
    const ssize_t n = read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the program has ended
    seen.append(buffer, static_cast<size_t>(n));
  }
  close(terminal);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
  // The full bar has 30 marks, and the carriage return before it shows that it was drawn over the
  // earlier state of the same line.
  EXPECT_NE(seen.find("\r[##############################] 100%"), std::string::npos) << seen;
}

TEST(ProgressReport, BarText) {
  // The values are the bytes received, the total and the rate per second. 512 of 1024 fills 15 of
  // the 30 places and shows 50%; 2048 becomes 2.0 KiB/s.
  EXPECT_EQ(ProgressReport::BarText({512, 1024, 2048}),
            "[###############---------------]  50%  512 B of 1.0 KiB  2.0 KiB/s");
  // A total of -1 stands for an unknown size, so there is neither bar nor percentage: 3 << 20
  // bytes are shown as 3.0 MiB. A total of 0 is treated the same way, as no share can be computed
  // from it.
  EXPECT_EQ(ProgressReport::BarText({3 << 20, -1, 0}), "3.0 MiB  0 B/s");
  EXPECT_EQ(ProgressReport::BarText({0, 0, 0}), "0 B  0 B/s") << "an empty body";
}

// ---- diff

class CliDiffTest : public CliTest {
 protected:
  // Each diff test gets two versions, both as a tree and as an archive. The settings name a sub
  // folder and file names unlike the defaults, so the sources are found only if diff applies the
  // settings to both kinds of input.
  void SetUp() override {
    cwd_.Write(
        "QVXbasic.ini",
        "Sub folder = v\\src\\\r\nMain = m.ino\r\nCommands = c.ino\r\nFunctions = f.ino\r\n");
    // LET stands twice among the old commands and once among the new, GOTO the other way round.
    // LET also appears as a new function, to show that the two categories are kept apart.
    WriteVersion("old", "QVX Basic 1", "PRINT LET LET GOTO", "ABS");
    WriteVersion("new", "QVX Basic 2", "PRINT LET GOTO GOTO DIM Z a", "ABS LET");
    // The new version as the archive of a tag: another top folder.
    std::vector<test::ZipEntry> tagged;
    for (const auto& [name, data] : test::ReadZip((cwd_.path() / "new.zip").string())) {
      // Drops the one-letter top folder and puts the new one in its place: v/src/m.ino becomes
      // v-2.0/src/m.ino.
      const std::string renamed = "v-2.0" + name.substr(1);
      // In a ZIP archive a name that ends in a slash is a folder, and it is written back as one,
      // without data.
      tagged.push_back(name.back() == '/' ? test::Directory(renamed) : test::File(renamed, data));
    }
    test::WriteZip((cwd_.path() / "new-tag.zip").string(), tagged);
  }

  // A source tree below `base`, and the same files as the archive base.zip.
  void WriteVersion(const std::string& base, const std::string& version,
                    const std::string& commands, const std::string& functions) {
    // Turns words separated by single spaces into lines of source. For the marker Param0 == and
    // the words PRINT LET it gives two lines, the first being if (Param0 == "PRINT") {}.
    const auto quoted = [](const std::string& marker, const std::string& words) {
      std::string text;
      size_t start = 0;
      while (start < words.size()) {
        size_t end = words.find(' ', start);
        // The last word has no space after it and ends with the text; start then moves past the
        // end, which stops the loop.
        if (end == std::string::npos) end = words.size();
        text += "if (" + marker + " \"" + words.substr(start, end - start) + "\") {}\r\n";
        start = end + 1;
      }
      return text;
    };
    const std::vector<test::ZipEntry> files = {
        test::File("v/src/m.ino", "BasicVersion = \"" + version + "\";"),
        test::File("v/src/c.ino", quoted("Param0 ==", commands)),
        test::File("v/src/f.ino", quoted("FunctionName ==", functions)),
    };
    // The README goes into the archive but not into the tree. It contains a marker with the word
    // NOT, which would show up in the changes if diff read files that the settings do not name.
    std::vector<test::ZipEntry> entries = {test::Directory("v/"), test::Directory("v/src/"),
                                           test::File("v/README", "Param0 == \"NOT\"")};
    for (const test::ZipEntry& file : files) {
      cwd_.Write(fs::path(base) / file.name, file.data);
      entries.push_back(file);
    }
    test::WriteZip((cwd_.path() / (base + ".zip")).string(), entries);
  }
};

// Occurrences are counted, not just presence: a second GOTO is an addition, and one LET fewer is a
// removal. PRINT and ABS are unchanged and do not appear. The lines are ordered by character code,
// which puts the capital Z before the small a.
constexpr char kChanges[] =
    "+ DIM (command)\n"
    "+ GOTO (command)\n"
    "- LET (command)\n"
    "+ LET (function)\n"
    "- QVX Basic 1 (version)\n"
    "+ QVX Basic 2 (version)\n"
    "+ Z (command)\n"
    "+ a (command)\n";

TEST_F(CliDiffTest, TreesAndArchivesGiveTheSameChanges) {
  // Trees and archives are mixed on either side, once with a slash after the folder. In the last
  // pair the archive's top folder is v-2.0 while the settings say v, and the sources must be found
  // all the same.
  const QStringList pairs[] = {{"old", "new"},
                               {"old.zip", "new.zip"},
                               {"old/", "new.zip"},
                               {"old.zip", "new"},
                               {"old.zip", "new-tag.zip"}};
  for (const QStringList& pair : pairs) {
    const CliResult result = Cli(QStringList{"diff"} + pair, cwd_.path());
    // Status 1 reports that differences were found, in the manner of the diff command; it is not a
    // failure, and standard error stays empty.
    EXPECT_EQ(result.status, 1) << pair.join(' ').toStdString() << result.err;
    EXPECT_EQ(result.out, kChanges) << pair.join(' ').toStdString();
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(CliDiffTest, NoDifferenceIsStatusZero) {
  // The same version as tree and as archive. The additional README in the archive must not count
  // as a difference.
  const CliResult result = Cli({"diff", "old", "old.zip"}, cwd_.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST_F(CliDiffTest, WritesToTheOutputFile) {
  const CliResult result = Cli({"diff", "-o", "changes.txt", "old", "new.zip"}, cwd_.path());
  // Writing the changes to a file does not alter the status: it still tells that there are some.
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFileBytes(cwd_.path() / "changes.txt"), kChanges);
}

TEST_F(CliDiffTest, TroubleIsStatusTwo) {
  cwd_.Write("plain.zip", "not an archive");
  cwd_.Write("empty/.keep", "");
  // A readable archive, but its one file lies under x and not in the src folder that the settings
  // name, so it offers no source to compare.
  test::WriteZip((cwd_.path() / "other.zip").string(), {test::File("x/m.ino", "")});
  // Since 1 already means that the versions differ, trouble needs a status of its own. The rows
  // give a missing path, a file that is no archive, a folder and an archive without sources, and a
  // missing settings file; the bad input stands on either side.
  const QStringList cases[] = {
      {"diff", "old", "missing"},
      {"diff", "plain.zip", "new"},
      {"diff", "old", "empty"},
      {"diff", "other.zip", "new"},
      {"diff", "--settings", "no.ini", "old", "new"},
  };
  for (const QStringList& arguments : cases) {
    const CliResult result = Cli(arguments, cwd_.path());
    EXPECT_EQ(result.status, 2) << arguments.join(' ').toStdString();
    EXPECT_TRUE(OneErrorLine(result)) << arguments.join(' ').toStdString();
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace qvx
