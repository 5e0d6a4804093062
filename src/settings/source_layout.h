// Where the three interpreter sources lie, as the settings say: all that the
// keyword layer needs of them.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings.h"

namespace qvx {

// The base folder, the sub folder below it and the three source files'
// names. A name may still hold a folder of its own (a stored full path);
// only its file part counts.
struct SourceLayout {
  std::u16string base_folder;
  std::u16string sub_folder;
  std::u16string main_file;
  std::u16string commands_file;
  std::u16string functions_file;
};

// The layout of `settings`: BaseFolder, SubFolder and the three source paths.
SourceLayout SourceLayoutOf(const Settings& settings);

// The full path of a source: `base_folder` + `sub_folder` + FilePart(`name`)
// by plain concatenation; when base and sub folder together are not empty
// and don't end with a separator, one separator goes before the file part
// (the kind the folder already uses, else "\"). Composing a composed path
// again gives the same path.
std::u16string ComposeSourcePath(std::u16string_view base_folder, std::u16string_view sub_folder,
                                 std::u16string_view name);

// The folder the sources are looked for in: base folder + sub folder.
inline std::u16string SourceFolder(const SourceLayout& layout) {
  return layout.base_folder + layout.sub_folder;
}

}  // namespace qvx
