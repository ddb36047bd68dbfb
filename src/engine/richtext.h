#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

// The rich-text markup of dialog titles and bodies, turned into the HTML subset that Qt's rich text
// (QML Text.RichText, QTextDocument) renders.
namespace engine::RichText {

// Text is escaped and newlines become <br>; anything that is not a well-formed tag of the markup shows as
// text. Sizes come out in whole pixels: percent, em and +/- sizes are worked out from basePixelSize, the
// pixel size of the text the markup shows in, because Qt's HTML has no relative font sizes.
QString ToQtHtml(const QString& markup, double basePixelSize);

}  // namespace engine::RichText

namespace engine {

// The converter for QML: `text: RichText.toHtml(label.text, font.pixelSize)` with `Text.RichText`.
class RichTextFormatter : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RichText)
    QML_SINGLETON

public:
    Q_INVOKABLE QString toHtml(const QString& markup, double basePixelSize) const {
        return RichText::ToQtHtml(markup, basePixelSize);
    }
};

}  // namespace engine
