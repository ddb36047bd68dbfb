#include "game/answersearch.h"

#include "common/stringextensions.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringView>

#include <algorithm>
#include <numeric>

namespace game {
namespace {

const QRegularExpression& PunctuationPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\p{P}"));
    return pattern;
}

// Without Unicode properties PCRE's \s takes only ASCII white space; a no-break or ideographic space typed
// between words must separate them too.
const QRegularExpression& WhiteSpacePattern() {
    static const QRegularExpression pattern(QStringLiteral("\\s+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

QString RemovePunctuationByPattern(QString text) {
    return text.remove(PunctuationPattern());
}

QString CollapseWhiteSpaceByPattern(QString text) {
    return text.replace(WhiteSpacePattern(), QStringLiteral(" "));
}

// What \p{P} matches: the seven punctuation categories (the same tables as PCRE's for every code point).
bool IsPunctuation(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
            return true;
        default:
            return false;
    }
}

// What \s matches with Unicode properties: Qt's white space and U+180E, which PCRE still counts as
// horizontal space though Unicode stopped calling it white space.
bool IsWhiteSpace(char32_t c) {
    return c == 0x180E || QChar::isSpace(c);
}

// Removes punctuation and, when asked, makes every run of white space one blank, in one pass over the code
// points. The patterns match nothing in text that is not valid UTF-16, so such text is left to them.
QString StripPunctuation(const QString& text, bool collapseWhiteSpace) {
    const QChar* source = text.constData();
    const qsizetype size = text.size();
    QString output(size, Qt::Uninitialized);
    QChar* target = output.data();
    bool inWhiteSpace = false;
    for (qsizetype i = 0; i < size;) {
        char32_t c = source[i].unicode();
        qsizetype units = 1;
        if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 == size || !source[i + 1].isLowSurrogate()) {
                return collapseWhiteSpace ? CollapseWhiteSpaceByPattern(RemovePunctuationByPattern(text))
                                          : RemovePunctuationByPattern(text);
            }
            c = QChar::surrogateToUcs4(source[i], source[i + 1]);
            units = 2;
        }
        if (IsPunctuation(c)) {
            // Punctuation goes before white space is collapsed: blanks either side of it make one run.
        } else if (collapseWhiteSpace && IsWhiteSpace(c)) {
            if (!inWhiteSpace) *target++ = QLatin1Char(' ');
            inWhiteSpace = true;
        } else {
            target = std::copy(source + i, source + i + units, target);
            inWhiteSpace = false;
        }
        i += units;
    }
    output.truncate(target - output.constData());
    return output;
}

QString NormaliseTrackText(const QString& text, const QLocale& locale) {
    return StringExtensions::FoldToASCII(StripPunctuation(locale.toLower(text), false));
}

}  // namespace

void TrackSearchIndex::Signature::Add(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // Lower-case letters and digits, nearly all of what a normal form holds, get bits of their own.
        if (unit >= u'a' && unit <= u'z') {
            units |= quint64(1) << (unit - u'a');
        } else if (unit >= u'0' && unit <= u'9') {
            units |= quint64(1) << (26 + unit - u'0');
        } else {
            units |= quint64(1) << (36 + unit % 28);
        }
        if (i == 0) continue;
        // Multiplying by a golden-ratio constant spreads the pairs over all 128 bits.
        const quint32 pair = (quint32(text[i - 1].unicode()) << 16 | unit) * 0x9E3779B1u;
        pairs[pair >> 31] |= quint64(1) << ((pair >> 25) & 63);
    }
}

TrackSearchIndex::TrackSearchIndex(const QList<MusicData::Track>& tracks) {
    const QLocale locale;
    starts_.reserve(tracks.size() + 1);
    signatures_.reserve(tracks.size());
    for (const MusicData::Track& track : tracks) {
        const qsizetype start = text_.size();
        starts_.push_back(start);
        text_ += NormaliseTrackText(track.name, locale);
        text_ += QLatin1Char(' ');
        if (track.artists) {
            for (const QString& artist : *track.artists) {
                text_ += NormaliseTrackText(artist, locale);
                text_ += QLatin1Char(' ');
            }
        }
        Signature& signature = signatures_.emplace_back();
        signature.Add(QStringView(text_).sliced(start));
    }
    starts_.push_back(text_.size());
    text_.squeeze();
}

std::vector<qsizetype> TrackSearchIndex::Search(const QString& input, int limit) const {
    const QString query = NormaliseQuery(input);
    // Empty terms (from a leading, trailing or lone blank) are in every text: only the others decide.
    QList<QStringView> terms = QStringView(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const qsizetype count = TrackCount();
    const qsizetype wanted = limit > 0 ? std::min<qsizetype>(limit, count) : count;

    std::vector<qsizetype> found;
    if (terms.isEmpty()) {
        found.resize(wanted);
        std::iota(found.begin(), found.end(), qsizetype(0));
        return found;
    }

    Signature needed;
    for (QStringView term : terms) needed.Add(term);
    // The longest term first: it is the likeliest to be missing.
    std::stable_sort(terms.begin(), terms.end(),
                     [](QStringView a, QStringView b) { return a.size() > b.size(); });
    const QStringView text(text_);
    for (qsizetype track = 0; track < count && qsizetype(found.size()) < wanted; ++track) {
        if (!signatures_[track].Covers(needed)) continue;
        const QStringView entries = text.sliced(starts_[track], starts_[track + 1] - starts_[track]);
        if (std::all_of(terms.cbegin(), terms.cend(),
                        [&](QStringView term) { return entries.contains(term); })) {
            found.push_back(track);
        }
    }
    return found;
}

QString NormaliseQuery(const QString& input) {
    return QLocale().toLower(StringExtensions::FoldToASCII(StripPunctuation(input, true)));
}

QString NormaliseTrackText(const QString& text) {
    return NormaliseTrackText(text, QLocale());
}

QString NormaliseQueryDirect(const QString& input) {
    return QLocale().toLower(
        StringExtensions::FoldToASCII(CollapseWhiteSpaceByPattern(RemovePunctuationByPattern(input))));
}

QString NormaliseTrackTextDirect(const QString& text) {
    return StringExtensions::FoldToASCII(RemovePunctuationByPattern(QLocale().toLower(text)));
}

std::vector<qsizetype> SearchTracksDirect(const QList<MusicData::Track>& tracks, const QString& input,
                                          int limit) {
    const QStringList terms = NormaliseQueryDirect(input).split(QLatin1Char(' '), Qt::KeepEmptyParts);
    std::vector<qsizetype> found;
    for (qsizetype i = 0; i < tracks.size(); ++i) {
        const MusicData::Track& track = tracks[i];
        const QString name = NormaliseTrackTextDirect(track.name);
        QStringList artists;
        if (track.artists) {
            for (const QString& artist : *track.artists) artists.append(NormaliseTrackTextDirect(artist));
        }
        const bool matches = std::all_of(terms.cbegin(), terms.cend(), [&](const QString& term) {
            return name.contains(term) ||
                   std::any_of(artists.cbegin(), artists.cend(),
                               [&](const QString& artist) { return artist.contains(term); });
        });
        if (!matches) continue;
        found.push_back(i);
        if (limit > 0 && qsizetype(found.size()) == limit) break;
    }
    return found;
}

}  // namespace game
