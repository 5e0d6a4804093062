// The values that survive from one run to the next, and the rules that load,
// store and combine them.
#pragma once

#include <cstdint>
#include <string>

namespace qvx {

class SettingsFile;

// The settings file in the working directory.
inline constexpr char kSettingsFileName[] = "QVXbasic.ini";

// The address of the interpreter's source archive; it unpacks into
// "Basic-master", which the default sub folder expects.
inline constexpr char16_t kDefaultArchiveUrl[] =
    u"https://github.com/qvx4179/Basic/archive/master.zip";

// One record for the whole run, owned by the shell. Commands read and change
// its fields directly; nothing here is validated.
struct Settings {
  int32_t MainX = 200;  // outer top-left corner of the main window
  int32_t MainY = 200;
  int32_t MainW = 680;  // client size of the main window
  int32_t MainH = 330;
  std::u16string BaseFolder;  // ends with a separator when the chooser set it
  std::u16string SubFolder = u"Basic-master\\QVX4179Basic\\";
  std::u16string MainSource = u"QVX4179Basic.ino";
  std::u16string FunctionsSource = u"Functions_and_var_management.ino";
  std::u16string CommandsSource = u"Commands.ino";
  std::u16string ArchiveUrl = kDefaultArchiveUrl;
};

// Where the main window stands when the program ends: outer position and
// client size, as the window reports them.
struct WindowGeometry {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// Opens `file` on kSettingsFileName (which stays open for the run) and fills
// `settings` from it; every missing entry takes its default.
void LoadSettings(SettingsFile& file, Settings& settings);

// Fills `settings` from a settings file that is already open, the way
// LoadSettings does; every missing entry takes its default.
void ReadSettings(const SettingsFile& file, Settings& settings);

// Takes the window's geometry into `settings` and writes all ten entries into
// `file`. Nothing reaches the disk until `file.Close()`.
void SaveSettings(SettingsFile& file, Settings& settings, const WindowGeometry& window);

// Each source path becomes its full path below the base folder
// (ComposeSourcePath in settings/source_layout.h: BaseFolder + SubFolder +
// its file part, one separator put in where the folder lacks its last).
// Applying it twice gives the same paths.
void RecomposePaths(Settings& settings);

}  // namespace qvx
