#include "engine/richtext.h"

#include <QColor>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace engine::RichText {
namespace {

// Qt keeps an empty block only when it is marked as an empty paragraph; a bare <div></div> vanishes.
constexpr QLatin1String EMPTY_BLOCK("<div style=\"-qt-paragraph-type:empty\"></div>");
constexpr QLatin1String LINE_BREAK("<br>");
// Far above any text a dialog shows; it keeps a typo such as <size=90000> from stalling the layout.
constexpr double LARGEST_PIXEL_SIZE = 1000.0;

struct Tag {
    QString name;  // lower case; the <#RRGGBB> shorthand reads as "color"
    std::optional<QString> value;
    bool closing = false;
    qsizetype end = 0;  // just past the '>'
};

bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Reads the tag whose '<' is at `start`: a name, optionally "=value" with the value in double quotes or
// bare up to the '>'. Whether the name and value mean anything is left to the caller.
std::optional<Tag> ReadTag(const QString& text, qsizetype start) {
    const qsizetype size = text.size();
    qsizetype i = start + 1;
    Tag tag;
    if (i < size && text[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    if (!tag.closing && i < size && text[i] == u'#') {
        const qsizetype close = text.indexOf(u'>', i);
        if (close < 0) return std::nullopt;
        tag.name = QStringLiteral("color");
        tag.value = text.mid(i, close - i);
        tag.end = close + 1;
        return tag;
    }
    const qsizetype nameStart = i;
    while (i < size && IsAsciiLetter(text[i])) ++i;
    if (i == nameStart || i == size) return std::nullopt;
    tag.name = text.mid(nameStart, i - nameStart).toLower();
    if (text[i] == u'>') {
        tag.end = i + 1;
        return tag;
    }
    if (tag.closing || text[i] != u'=') return std::nullopt;
    ++i;
    if (i < size && text[i] == u'"') {
        const qsizetype quote = text.indexOf(u'"', i + 1);
        if (quote < 0 || quote + 1 == size || text[quote + 1] != u'>') return std::nullopt;
        tag.value = text.mid(i + 1, quote - i - 1);
        tag.end = quote + 2;
        return tag;
    }
    const qsizetype close = text.indexOf(u'>', i);
    if (close < 0) return std::nullopt;
    tag.value = text.mid(i, close - i);
    // A '<' before the '>' starts the next tag, so this one was only text.
    if (tag.value->contains(u'<') || tag.value->contains(u'"')) return std::nullopt;
    tag.end = close + 1;
    return tag;
}

std::optional<QLatin1String> AlignmentOf(const QString& value) {
    static constexpr struct {
        QLatin1String markup, html;
    } ALIGNMENTS[] = {
        {QLatin1String("left"), QLatin1String("left")},
        {QLatin1String("center"), QLatin1String("center")},
        {QLatin1String("right"), QLatin1String("right")},
        {QLatin1String("justified"), QLatin1String("justify")},
    };
    for (const auto& alignment : ALIGNMENTS) {
        if (value.compare(alignment.markup, Qt::CaseInsensitive) == 0) return alignment.html;
    }
    return std::nullopt;
}

std::optional<int> PixelSizeOf(const QString& value, double basePixelSize) {
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("([+-]?)([0-9]*\\.?[0-9]+)(%|em)?")),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch()) return std::nullopt;
    const QString sign = match.captured(1);
    const QString unit = match.captured(3).toLower();
    if (!sign.isEmpty() && !unit.isEmpty()) return std::nullopt;
    const double number = match.captured(2).toDouble();
    double pixels = number;
    if (unit == u"%") {
        pixels = basePixelSize * number / 100.0;
    } else if (unit == u"em") {
        pixels = basePixelSize * number;
    } else if (sign == u"+") {
        pixels = basePixelSize + number;
    } else if (sign == u"-") {
        pixels = basePixelSize - number;
    }
    // Qt's font-size takes whole pixels only, and nothing below one.
    if (!(pixels >= 1.0)) return 1;
    return qRound(std::min(pixels, LARGEST_PIXEL_SIZE));
}

std::optional<QColor> ColorOf(const QString& value) {
    static const struct {
        QLatin1String name;
        QRgb rgb = 0;
    } NAMED[] = {
        {QLatin1String("black"), 0x000000},  {QLatin1String("blue"), 0x0000FF},
        {QLatin1String("green"), 0x00FF00},  {QLatin1String("orange"), 0xFF8000},
        {QLatin1String("purple"), 0xA020F0}, {QLatin1String("red"), 0xFF0000},
        {QLatin1String("white"), 0xFFFFFF},  {QLatin1String("yellow"), 0xFFFF00},
    };
    if (!value.startsWith(u'#')) {
        for (const auto& named : NAMED) {
            if (value.compare(named.name, Qt::CaseInsensitive) == 0) return QColor(named.rgb);
        }
        return std::nullopt;
    }
    const QStringView hex = QStringView(value).mid(1);
    if (!std::all_of(hex.begin(), hex.end(), IsHexDigit)) return std::nullopt;
    const uint bits = hex.toUInt(nullptr, 16);
    switch (hex.size()) {
        case 3:
            return QColor(((bits >> 8) & 0xF) * 0x11, ((bits >> 4) & 0xF) * 0x11, (bits & 0xF) * 0x11);
        case 6:
            return QColor(QRgb(bits));
        case 8:  // alpha last
            return QColor((bits >> 24) & 0xFF, (bits >> 16) & 0xFF, (bits >> 8) & 0xFF, bits & 0xFF);
        default:
            return std::nullopt;
    }
}

QString CssColor(const QColor& color) {
    // Qt reads eight hex digits as #AARRGGBB and keeps the alpha exactly; its rgba() truncates it.
    return color.alpha() == 255 ? color.name() : color.name(QColor::HexArgb);
}

// Writes the HTML. Spans and blocks open lazily, just before the text they hold: closing a tag only takes
// it off the wanted list, and the next text closes and reopens whatever differs, which also untangles
// crossed tags. Blocks (one per <align>) never nest and never sit inside a span, because Qt puts text that
// follows a </div> into that div's block.
class Writer {
public:
    void AppendText(QChar c) { pending_.append(c); }

    void OpenSpan(const QString& name, const QString& open, QLatin1String close) {
        FlushText();
        spans_.append({name, nextId_++, open, close});
    }

    // Closes the innermost open span of that tag; nothing when none is open.
    void CloseSpan(const QString& name) {
        FlushText();
        const auto it =
            std::find_if(spans_.rbegin(), spans_.rend(), [&](const Span& span) { return span.name == name; });
        if (it != spans_.rend()) spans_.erase(std::next(it).base());
    }

    void OpenAlign(QLatin1String alignment) {
        FlushText();
        aligns_.append({nextId_++, alignment});
    }

    void CloseAlign() {
        FlushText();
        if (!aligns_.isEmpty()) aligns_.removeLast();
    }

    void LineBreak() {
        FlushText();
        if (!EnterBlock(true)) return;
        SyncSpans();
        breakFollowsContent_ = blockHasContent_;
        html_ += LINE_BREAK;
        breakEnd_ = html_.size();
        blockHasContent_ = true;
    }

    QString Finish() {
        FlushText();
        // The markup ended with the line break after a block, which leaves an empty last line.
        if (betweenBlocks_) html_ += EMPTY_BLOCK;
        CloseBlock();
        return html_;
    }

private:
    struct Span {
        QString name;
        int id;
        QString open;
        QLatin1String close;
    };
    struct Align {
        int id;
        QLatin1String value;
    };

    void FlushText() {
        if (pending_.isEmpty()) return;
        EnterBlock(false);
        SyncSpans();
        html_ += pending_.toHtmlEscaped();
        pending_.clear();
        blockHasContent_ = true;
    }

    // Makes the block being written the one the open aligns ask for. A block boundary is a line break in
    // Qt already, so it takes up one markup line break next to it: the <br> just written, or else the one
    // about to be (then this returns false and that break is not written).
    bool EnterBlock(bool forLineBreak) {
        if (betweenBlocks_) {
            betweenBlocks_ = false;
            OpenBlock();
            return true;
        }
        const int wanted = aligns_.isEmpty() ? 0 : aligns_.last().id;
        if (wanted == blockId_) return true;
        if (html_.isEmpty()) {
            OpenBlock();
            return true;
        }
        const bool retracted = RetractLineBreak();
        CloseBlock();
        if (forLineBreak && !retracted) {
            betweenBlocks_ = true;
            return false;
        }
        OpenBlock();
        return true;
    }

    bool RetractLineBreak() {
        if (html_.size() != breakEnd_) return false;
        html_.chop(LINE_BREAK.size());
        breakEnd_ = -1;
        if (!breakFollowsContent_) {
            // The block held nothing but that break: an empty line.
            html_.truncate(blockStart_);
            written_.clear();
            divOpen_ = false;
            html_ += EMPTY_BLOCK;
        }
        return true;
    }

    void OpenBlock() {
        blockStart_ = html_.size();
        if (aligns_.isEmpty()) {
            blockId_ = 0;
            html_ += QLatin1String("<div>");
        } else {
            blockId_ = aligns_.last().id;
            html_ += QLatin1String("<div align=\"") + aligns_.last().value + QLatin1String("\">");
        }
        divOpen_ = true;
        blockHasContent_ = false;
    }

    void CloseBlock() {
        CloseWrittenSpans(0);
        if (divOpen_) html_ += QLatin1String("</div>");
        divOpen_ = false;
    }

    void SyncSpans() {
        qsizetype same = 0;
        while (same < written_.size() && same < spans_.size() && written_[same].id == spans_[same].id) ++same;
        CloseWrittenSpans(same);
        for (qsizetype i = same; i < spans_.size(); ++i) {
            html_ += spans_[i].open;
            written_.append(spans_[i]);
        }
    }

    void CloseWrittenSpans(qsizetype keep) {
        while (written_.size() > keep) html_ += written_.takeLast().close;
    }

    QString html_;
    QString pending_;
    QList<Span> spans_;    // open in the markup, outermost first
    QList<Span> written_;  // open in html_
    QList<Align> aligns_;
    int nextId_ = 1;
    int blockId_ = 0;  // the align whose block is being written; 0 for none
    bool divOpen_ = false;
    qsizetype blockStart_ = 0;
    bool blockHasContent_ = false;
    bool betweenBlocks_ = false;  // a block ended on a line break; the next one is not written yet
    qsizetype breakEnd_ = -1;     // html_ size just after the last <br>
    bool breakFollowsContent_ = false;
};

struct Style {
    QLatin1String name, open, close;
};
constexpr Style STYLES[] = {
    {QLatin1String("b"), QLatin1String("<b>"), QLatin1String("</b>")},
    {QLatin1String("i"), QLatin1String("<i>"), QLatin1String("</i>")},
    {QLatin1String("u"), QLatin1String("<u>"), QLatin1String("</u>")},
    {QLatin1String("s"), QLatin1String("<s>"), QLatin1String("</s>")},
};

const Style* StyleNamed(const QString& name) {
    const auto it = std::find_if(std::begin(STYLES), std::end(STYLES),
                                 [&](const Style& style) { return name == style.name; });
    return it == std::end(STYLES) ? nullptr : it;
}

// Carries out a tag of the markup; false when it is none, and so shows as text.
bool Apply(const Tag& tag, double basePixelSize, Writer& writer) {
    const QString& name = tag.name;
    if (tag.closing) {
        if (name == u"align") {
            writer.CloseAlign();
        } else if (StyleNamed(name) || name == u"size" || name == u"color" || name == u"link") {
            writer.CloseSpan(name);
        } else {
            return false;
        }
        return true;
    }
    if (!tag.value) {
        if (name == u"br") {
            writer.LineBreak();
        } else if (const Style* style = StyleNamed(name)) {
            writer.OpenSpan(name, style->open, style->close);
        } else {
            return false;
        }
        return true;
    }
    const QString& value = *tag.value;
    if (name == u"align") {
        const auto alignment = AlignmentOf(value);
        if (!alignment) return false;
        writer.OpenAlign(*alignment);
    } else if (name == u"size") {
        const auto pixels = PixelSizeOf(value, basePixelSize);
        if (!pixels) return false;
        writer.OpenSpan(name, QStringLiteral("<span style=\"font-size:%1px\">").arg(*pixels),
                        QLatin1String("</span>"));
    } else if (name == u"color") {
        const auto color = ColorOf(value);
        if (!color) return false;
        writer.OpenSpan(name, QStringLiteral("<span style=\"color:%1\">").arg(CssColor(*color)),
                        QLatin1String("</span>"));
    } else if (name == u"link") {
        if (value.isEmpty()) return false;
        writer.OpenSpan(name, QStringLiteral("<a href=\"%1\">").arg(value.toHtmlEscaped()),
                        QLatin1String("</a>"));
    } else {
        return false;
    }
    return true;
}

}  // namespace

QString ToQtHtml(const QString& markup, double basePixelSize) {
    Writer writer;
    for (qsizetype i = 0; i < markup.size();) {
        const QChar c = markup[i];
        if (c == u'<') {
            if (const auto tag = ReadTag(markup, i); tag && Apply(*tag, basePixelSize, writer)) {
                i = tag->end;
                continue;
            }
        }
        if (c == u'\n') {
            writer.LineBreak();
        } else {
            writer.AppendText(c);
        }
        ++i;
    }
    return writer.Finish();
}

}  // namespace engine::RichText
