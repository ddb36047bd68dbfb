#include "common/stringextensions.h"

#include "common/asciifoldingtable.h"
#include "engine/log.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace StringExtensions {
namespace {

// The packed folding of a unit: up to four ASCII characters, lowest byte first; 0 when it has none.
std::uint32_t Folding(char16_t unit) {
    if (unit < 0x80) return 0;
    return AsciiFolding::PAGES[AsciiFolding::PAGE_INDEX[unit >> 8]][unit & 0xFF];
}

// The characters a unit becomes: one per byte of its folding (no byte below the highest is 0), or itself.
qsizetype FoldedLength(char16_t unit) {
    const std::uint32_t folded = Folding(unit);
    return folded == 0 ? 1 : (std::bit_width(folded) + 7) / 8;
}

bool IsBlank(const QString& input) {
    return std::all_of(input.cbegin(), input.cend(), [](QChar c) { return c.isSpace(); });
}

}  // namespace

QString FoldToASCII(const QString& input, std::optional<int> length) {
    if (input.isEmpty() || IsBlank(input)) return input;

    qsizetype count = length ? *length : input.size();
    if (count < 1) return QStringLiteral("");
    if (count > input.size()) {
        engine::Log::Warning(QStringLiteral("FoldToASCII: length %1 is beyond the input's %2 units")
                                 .arg(count)
                                 .arg(input.size()),
                             lcGame());
        count = input.size();
    }

    const QChar* source = input.constData();
    // Most names fold to themselves: share the input instead of copying it when nothing changes.
    qsizetype first = 0;
    while (first < count && Folding(source[first].unicode()) == 0) ++first;
    if (first == count) return count == input.size() ? input : input.left(count);

    // Sized once from the folded length: a unit can fold to more than one character.
    qsizetype size = first;
    for (qsizetype i = first; i < count; ++i) size += FoldedLength(source[i].unicode());

    QString output(size, Qt::Uninitialized);
    QChar* target = std::copy(source, source + first, output.data());
    for (qsizetype i = first; i < count; ++i) {
        const char16_t unit = source[i].unicode();
        const std::uint32_t folded = Folding(unit);
        if (folded == 0) {
            *target++ = QChar(unit);
            continue;
        }
        for (std::uint32_t rest = folded; rest != 0; rest >>= 8)
            *target++ = QChar(static_cast<char16_t>(rest & 0xFF));
    }
    Q_ASSERT(target == output.constData() + size);
    return output;
}

}  // namespace StringExtensions
