/*
 * Settings access that keeps no data: opening reports false, and reads give back the caller's
 * fallback.
 */
#include "shell/settings_file.h"

namespace qvx {
SettingsFile::~SettingsFile() {}
bool SettingsFile::Open(const std::string&) { return false; }
int32_t SettingsFile::ReadNumber(std::u16string_view, int32_t f) const { return f; }
// The fallback is copied, so the result outlives the view.
std::u16string SettingsFile::ReadText(std::u16string_view, std::u16string_view f) const { return std::u16string(f); }
void SettingsFile::WriteNumber(std::u16string_view, int32_t) {}
void SettingsFile::WriteText(std::u16string_view, std::u16string_view) {}
void SettingsFile::Close() {}
}  // namespace qvx
