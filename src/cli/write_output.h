// Where a command's result goes: standard output, or a file that is replaced
// in one step.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qvx {

// Writes `bytes` to standard output when `path` is unset. Otherwise writes
// them to a temporary file in the target's folder and renames it over the
// target, so that the target holds either its old content or all of the new
// one. Returns false and sets `error` to one line when the bytes could not
// all be written; a file target then keeps its old content (or stays absent).
bool WriteOutput(const std::optional<QString>& path, const QByteArray& bytes, QString& error);

}  // namespace qvx
