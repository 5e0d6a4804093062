// VS Code: a packaged extension (.vsix) that install writes and VS Code's
// own command line installs; uninstall takes it out the same way, but only
// when the package in place is install's own.
#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>

#include "editors/editor_install.h"
#include "editors/editor_rows.h"
#include "editors/formats/completion_files.h"

namespace qvx {
namespace {

EditorSigns VsCodeSigns(const EditorSetup& setup, bool*) {
  return {{"code"}, {JoinPath(setup.folders.home, ".vscode")}};
}

EditorPlan VsCodePlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  plan.files.push_back({VsixPath(setup.folders), [&setup](std::string* err) {
                          return WriteVsCodeExtension(setup.keywords, setup.extensions, err);
                        }});
  return plan;
}

// VS Code takes a packaged extension only through its own command line.
// A `code` that does not answer in time is ended, with everything it
// started (its process group).
void RunCode(const EditorHooks& hooks, const QStringList& arguments) {
  const EditorSetup& setup = hooks.setup;
  const std::string code = FindProgram(setup.folders.path, "code");
  std::string command = "code";
  for (const QString& argument : arguments) {
    const std::string text = argument.toStdString();
    command += " " + (text.starts_with('/') ? ShownPath(setup.folders, text) : text);
  }
  if (code.empty()) {
    if (arguments.first() == "--install-extension") {
      hooks.say("to install it, run: code --install-extension " +
                ShownPath(setup.folders, VsixPath(setup.folders)));
    }
    return;
  }
  if (setup.dry_run) {
    hooks.say("would run " + command);
    return;
  }
  QProcess process;
  process.setProgram(QString::fromStdString(code));
  process.setArguments(arguments);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardInputFile(QProcess::nullDevice());
  process.setChildProcessModifier([] { ::setpgid(0, 0); });
  process.start();
  if (!process.waitForStarted()) {
    hooks.fail(command + " failed: it could not be started");
    return;
  }
  const qint64 group = process.processId();
  if (!process.waitForFinished(setup.code_timeout_ms)) {
    ::kill(-pid_t(group), SIGKILL);
    process.waitForFinished(-1);
    hooks.fail(command + " did not answer within " + std::to_string(setup.code_timeout_ms / 1000) +
               " s and was ended");
    return;
  }
  ::kill(-pid_t(group), SIGKILL);  // whatever it left running in its group
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    hooks.fail(command + " failed");
    return;
  }
  hooks.say("ran " + command);
}

// VS Code gets the package only when install's own is in place (in a dry
// run: when it would be).
void InstallPackage(const EditorHooks& hooks) {
  const std::string package = VsixPath(hooks.setup.folders);
  if (!hooks.setup.dry_run && !hooks.installed(package)) return;
  RunCode(hooks, {QStringLiteral("--install-extension"), QString::fromStdString(package),
                  QStringLiteral("--force")});
}

// Only an extension that install put there is taken out of VS Code.
void UninstallPackage(const EditorHooks& hooks) {
  if (!hooks.installed(VsixPath(hooks.setup.folders))) return;
  RunCode(hooks, {QStringLiteral("--uninstall-extension"), QString(kVsCodeExtensionId)});
}

}  // namespace

EditorRow VsCodeRow() {
  return {.editor = Editor::kVsCode,
          .id = "vscode",
          .display = "VS Code",
          .gets = "an extension with highlighting and completion",
          .signs = VsCodeSigns,
          .plan = VsCodePlan,
          .after_install = InstallPackage,
          .before_uninstall = UninstallPackage};
}

}  // namespace qvx
