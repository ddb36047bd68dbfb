#include "common/stringextensions.h"

#include "common/asciifoldingtable.h"
#include "engine/log.h"

#include <algorithm>
#include <cstdint>

namespace StringExtensions {
namespace {

// The packed folding of a unit: up to four ASCII characters, lowest byte first; 0 when it has none.
std::uint32_t Folding(char16_t unit) {
    if (unit < 0x80) return 0;
    return AsciiFolding::PAGES[AsciiFolding::PAGE_INDEX[unit >> 8]][unit & 0xFF];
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

    QString output(count, Qt::Uninitialized);
    QChar* target = output.data();
    std::copy(source, source + first, target);
    qsizetype written = first;
    for (qsizetype i = first; i < count; ++i) {
        const char16_t unit = source[i].unicode();
        const std::uint32_t folded = Folding(unit);
        if (folded == 0) {
            target[written++] = QChar(unit);
            continue;
        }
        // A unit can fold to more than one character: grow so that the rest of the input still fits.
        if (written + 4 + (count - i - 1) > output.size()) {
            output.resize(std::max(output.size() * 3 / 2, written + 4 + (count - i - 1)));
            target = output.data();
        }
        for (std::uint32_t rest = folded; rest != 0; rest >>= 8)
            target[written++] = QChar(static_cast<char16_t>(rest & 0xFF));
    }
    output.resize(written);
    return output;
}

}  // namespace StringExtensions
