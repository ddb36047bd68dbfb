#pragma once

#include <QString>

// The rich-text markup of dialog titles and bodies, turned into the HTML subset that Qt's rich text
// (QML Text.RichText, QTextDocument) renders.
namespace engine::RichText {

// Text is escaped and newlines become <br>; anything that is not a well-formed tag of the markup shows as
// text. Sizes come out in whole pixels: percent, em and +/- sizes are worked out from basePixelSize, the
// pixel size of the text the markup shows in, because Qt's HTML has no relative font sizes.
QString ToQtHtml(const QString& markup, double basePixelSize);

}  // namespace engine::RichText
