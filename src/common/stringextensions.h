#pragma once

#include <QString>

#include <optional>

namespace StringExtensions {

// Folds accented and decorated characters to plain ASCII for the answer search: each UTF-16 unit with an
// entry in the folding table becomes one to four ASCII characters, every other unit is copied (so
// surrogate pairs and combining marks pass through). A null, empty or white-space-only input is returned
// unchanged. Only the first `length` units are read when given (fewer than 1 gives an empty string); a
// length beyond the input is clamped to it.
QString FoldToASCII(const QString& input, std::optional<int> length = std::nullopt);

}  // namespace StringExtensions
