/*
 * Holds FoldToASCII against the repository's folding table and against cases written by hand. The
 * table is read from its file and checked for shape, then each UTF-16 unit from 0x80 upwards is
 * folded alone and compared with it. The remaining tests cover what the table cannot show: whole
 * strings, surrogates, null and empty input, and the optional length.
 */
#include "common/stringextensions.h"
#include "engine/log.h"
#include "logcapture.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

using StringExtensions::FoldToASCII;

namespace {

// Built from single units so that it can hold lone surrogates, which a string literal cannot
// express.
QString Units(std::initializer_list<char16_t> units) {
    QString text;
    for (char16_t unit : units) text.append(QChar(unit));
    return text;
}

// The folding table as the repository's tsv states it: unit -> folded units.
QHash<char16_t, QString> ReadFoldingTable() {
    QHash<char16_t, QString> table;
    QFile file(QStringLiteral(TUNEFOX_FOLDING_TSV));
    // The path comes from a macro set outside the code. A file that cannot be opened is recorded
    // as a failure and gives an empty table, so callers have to cope with that.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << TUNEFOX_FOLDING_TSV;
        return table;
    }
    // This read also moves past the heading, so the loop starts at the first entry.
    EXPECT_TRUE(file.readLine().startsWith("unit\tfolded_units\t"));
    while (!file.atEnd()) {
        // Trimming removes the line end, which would otherwise stay attached to the last column.
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty()) continue;
        const QList<QByteArray> columns = line.split('\t');
        bool ok = false;
        // Read as hexadecimal, so 00C6 becomes the unit U+00C6. A missing column is read as empty
        // text, which clears ok and is reported below.
        const auto unit = static_cast<char16_t>(columns.value(0).toUInt(&ok, 16));
        EXPECT_TRUE(ok) << line.toStdString();
        QString folded;
        // The second column lists the result as hexadecimal units with blanks between them: 0041
        // 0045 gives "AE".
        for (const QByteArray& value : columns.value(1).split(' ')) {
            folded.append(QChar(static_cast<char16_t>(value.toUInt(&ok, 16))));
            EXPECT_TRUE(ok) << line.toStdString();
        }
        // A repeated unit is reported here, before the insert would quietly replace the earlier
        // entry.
        EXPECT_FALSE(table.contains(unit)) << line.toStdString();
        table.insert(unit, folded);
    }
    return table;
}

}  // namespace

TEST(FoldToASCII, RepositoryTable_HasTheExpectedShape) {
    const QHash<char16_t, QString> table = ReadFoldingTable();
    QHash<qsizetype, int> byLength;
    // Counts how many entries fold to each length.
    for (const QString& folded : table) ++byLength[folded.size()];

    // The four counts below add up to this: 1072 + 111 + 48 + 11 = 1242. So no entry folds to
    // nothing or to more than four units.
    EXPECT_EQ(table.size(), 1242);
    EXPECT_EQ(byLength.value(1), 1072);
    EXPECT_EQ(byLength.value(2), 111);
    EXPECT_EQ(byLength.value(3), 48);
    EXPECT_EQ(byLength.value(4), 11);
}

TEST(FoldToASCII, EveryNonAsciiUnit_FoldsAsTheTableSays) {
    const QHash<char16_t, QString> table = ReadFoldingTable();
    // Stops here if the table did not load; otherwise each unit would be expected to stay
    // unchanged and the report would fill with false mismatches.
    ASSERT_FALSE(table.isEmpty());

    QStringList mismatches;
    // The counter is wider than a unit because a 16-bit one would wrap from 0xFFFF to 0 and never
    // end. The range includes the surrogates, each folded alone.
    for (char32_t value = 0x80; value <= 0xFFFF; ++value) {
        const auto unit = static_cast<char16_t>(value);
        // A unit missing from the table is expected to come back as itself.
        const QString expected = table.value(unit, QString(QChar(unit)));
        const QString folded = FoldToASCII(QString(QChar(unit)));
        if (folded != expected)
            mismatches.append(QStringLiteral("U+%1 -> %2").arg(value, 4, 16, QLatin1Char('0')).arg(folded));
    }
    // Mismatches are gathered and reported once, with the first ten shown, so a broad fault does
    // not print thousands of failures.
    EXPECT_TRUE(mismatches.isEmpty())
        << mismatches.size()
        << " units differ, first: " << mismatches.mid(0, 10).join(QStringLiteral(", ")).toStdString();
}

TEST(FoldToASCII, AsciiUnits_AreCopied) {
    QString ascii;
    // Starts at 0, so control characters, including the null character, must be copied too.
    for (char16_t unit = 0; unit < 0x80; ++unit) ascii.append(QChar(unit));
    EXPECT_EQ(FoldToASCII(ascii), ascii);
}

TEST(FoldToASCII, TellingUnits_FoldOrStayAsKnown) {
    const struct {
        char16_t unit;
        const char* folded;  // nullptr: copied unchanged
    } cases[] = {
        {0x00E9, "e"},     {0x00C6, "AE"},    {0x00DF, "ss"},    {0x00DE, "TH"},    {0x1E9E, "SS"},
        {0x0132, "IJ"},    {0x01C4, "DZ"},    {0xA728, "TZ"},    {0xFB00, "ff"},    {0xFF21, "A"},
        {0x00B2, "2"},     {0x2474, "(1)"},   {0x2487, "(20)"},  {0x2488, "1."},    {0x249C, "(a)"},
        {0x2776, "1"},     {0x2E28, "(("},    {0x2047, "??"},    {0x203C, "!!"},    {0x00AB, "\""},
        {0x2019, "'"},     {0x2014, "-"},     {0x00A0, nullptr}, {0x00BD, nullptr}, {0x00A9, nullptr},
        {0x00B5, nullptr}, {0x2015, nullptr}, {0x2026, nullptr}, {0x203D, nullptr}, {0x3000, nullptr},
        {0x0416, nullptr}, {0x03A9, nullptr}, {0x4E2D, nullptr}, {0x0300, nullptr}, {0x036F, nullptr},
    };
    for (const auto& c : cases) {
        // The leading x checks that text already passed is kept when the unit after it folds or
        // stays.
        const QString input = QStringLiteral("x") + QChar(c.unit);
        const QString expected = c.folded ? QStringLiteral("x") + QLatin1String(c.folded) : input;
        EXPECT_EQ(FoldToASCII(input), expected) << "U+" << std::hex << int(c.unit);
    }
}

TEST(FoldToASCII, WholeStrings_FoldUnitByUnit) {
    const struct {
        QString input;
        QString folded;
    } cases[] = {
        {QStringLiteral("Beyonc\u00E9"), QStringLiteral("Beyonce")},
        {QStringLiteral("\u24B6"), QStringLiteral("A")},
        {QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430"),
         QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430")},
        {QStringLiteral("M\u00F6tley Cr\u00FCe \u2014 Dr. Feelgood"),
         QStringLiteral("Motley Crue - Dr. Feelgood")},
        // Combining marks and surrogate pairs pass through; the folded units around them still fold.
        {QStringLiteral("Cafe\u0301 \U0001F7E9 \u01C4 \u00E9\U0001F3B5\u00E9"),
         QStringLiteral("Cafe\u0301 \U0001F7E9 DZ e\U0001F3B5e")},
        {Units({0xD83D, u'a', 0xDFE9, 0x00E9}), Units({0xD83D, u'a', 0xDFE9, u'e'})},
        // Expansions well beyond the input's size.
        {QString(QStringLiteral("\u247D")).repeated(40) + QStringLiteral("end"),
         QStringLiteral("(10)").repeated(40) + QStringLiteral("end")},
    };
    // In the case with split surrogates, an "a" stands between the two halves; both halves are
    // copied and the accented letter after them still folds. In the last case 40 units grow to 160
    // before the three letters at the end, so the output outgrows the 43 units of input.
    for (const auto& c : cases) EXPECT_EQ(FoldToASCII(c.input), c.folded) << c.input.toStdString();
}

TEST(FoldToASCII, AbsentEmptyAndBlankInputs_AreReturnedUnchanged) {
    // Null stays null with or without a length, while an empty string stays empty without turning
    // null.
    EXPECT_TRUE(FoldToASCII(QString()).isNull());
    EXPECT_TRUE(FoldToASCII(QString(), 3).isNull());

    const QString empty = QStringLiteral("");
    EXPECT_FALSE(FoldToASCII(empty).isNull());
    EXPECT_TRUE(FoldToASCII(empty).isEmpty());

    EXPECT_EQ(FoldToASCII(QStringLiteral("   ")), QStringLiteral("   "));
    EXPECT_EQ(FoldToASCII(QStringLiteral("   "), 1), QStringLiteral("   "));
    // The no-break and ideographic spaces are kept as they are and not turned into ordinary
    // blanks.
    EXPECT_EQ(FoldToASCII(QStringLiteral("\t\u3000\u00A0\n")), QStringLiteral("\t\u3000\u00A0\n"));
}

TEST(FoldToASCII, Length_ReadsOnlyThatManyUnits) {
    const QString beyonce = QStringLiteral("Beyonc\u00E9");
    EXPECT_EQ(FoldToASCII(beyonce, 4), QStringLiteral("Beyo"));
    EXPECT_EQ(FoldToASCII(beyonce, 7), QStringLiteral("Beyonce"));
    // The length counts units read and not units written: two of the three letters are read and
    // give four.
    EXPECT_EQ(FoldToASCII(QStringLiteral("\u00C6\u00C6\u00C6"), 2), QStringLiteral("AEAE"));
    // Counted in UTF-16 units, so a length can end inside a surrogate pair.
    EXPECT_EQ(FoldToASCII(QStringLiteral("\u00E9\U0001F7E9"), 2), Units({u'e', 0xD83D}));

    // Zero and negative lengths read nothing, and the result is empty but not null, unlike that of
    // a null input.
    for (int length : {0, -1, -100}) {
        const QString folded = FoldToASCII(beyonce, length);
        EXPECT_TRUE(folded.isEmpty() && !folded.isNull()) << length;
    }
}

TEST(FoldToASCII, LengthBeyondTheInput_FoldsTheWholeInputAndWarns) {
    // In place before the call, so that the warning is caught and can be counted.
    testsupport::LogCapture log;
    EXPECT_EQ(FoldToASCII(QStringLiteral("Beyonc\u00E9"), 50), QStringLiteral("Beyonce"));
    EXPECT_EQ(log.Count(testsupport::LogLevel::Warning), 1);
}
