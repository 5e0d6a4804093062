#include "settings/source_layout.h"

#include "base/path_parts.h"

namespace qvx {

SourceLayout SourceLayoutOf(const Settings& settings) {
  return {settings.BaseFolder, settings.SubFolder, settings.MainSource, settings.CommandsSource,
          settings.FunctionsSource};
}

std::u16string ComposeSourcePath(std::u16string_view base_folder, std::u16string_view sub_folder,
                                 std::u16string_view name) {
  std::u16string path(base_folder);
  path += sub_folder;
  // A folder written without its final separator would glue itself onto the
  // file name, and a stored name would grow by it at every refresh. One
  // separator goes in, of the kind the folder uses already ("\" by default).
  if (!path.empty() && !IsPathSeparator(path.back())) {
    const size_t last = path.find_last_of(u"\\/");
    path += last == std::u16string::npos ? u'\\' : path[last];
  }
  return path + FilePart(name);
}

}  // namespace qvx
