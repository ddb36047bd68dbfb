/*
 * Fits the interface to the device: panels stay inside the safe area, one panel rises above the
 * on-screen keyboard, and links tapped in rich text open. The safe-area helpers join one shared
 * list in Awake and leave it in OnDestroy; the first live one polls the display in Update and, on
 * a change, makes the listed helpers set their anchors again. The keyboard mover works from the
 * position it read in Start, and the link clicker from the label's text at the time of the tap.
 */
#include "shell/deviceintegration.h"

#include "engine/element.h"
#include "engine/log.h"
#include "engine/richtext.h"
#include "engine/ui/components.h"
#include "shell/screencontext.h"

#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace shell {

SafeAreaHelper::SafeAreaHelper(engine::Element* panel, platform::DisplayMetrics& display)
    : _safeAreaTransform(panel), _display(display) {}

void SafeAreaHelper::Awake() {
    _shared = SafeAreaShared::Instance();
    if (!_shared) return;
    if (!_shared->_helpers.contains(this)) _shared->_helpers.append(this);
    // Only the first helper records the starting values. The last screen size is left at 0 by 0,
    // so the first check that sees a real size refits the helpers even if nothing has changed
    // since.
    if (!_shared->_screenChangeVarsInitialized) {
        _shared->_lastOrientation = _display.Orientation();
        _shared->_lastResolution = _display.ScreenSize();
        _shared->_lastSafeArea = _display.SafeArea();
        _shared->_screenChangeVarsInitialized = true;
    }
    ApplySafeArea();
}

void SafeAreaHelper::OnDestroy() {
    if (_shared) _shared->_helpers.removeAll(this);
}

void SafeAreaHelper::ApplySafeArea() {
    if (!_safeAreaTransform) return;
    const QRectF safe = _display.SafeArea();
    const QSizeF screen = _display.ScreenSize();
    // No window yet: nothing to fit to.
    if (screen.width() <= 0 || screen.height() <= 0) return;
    const double w = screen.width();
    const double h = screen.height();
    // Anchors are fractions of the screen: with a screen of 1000 by 500 and a safe area at x 50, y
    // 0, sized 900 by 500, the minimum is (0.05, 0) and the maximum (0.95, 1).
    _safeAreaTransform->SetAnchorMin(QPointF(safe.x() / w, safe.y() / h));
    _safeAreaTransform->SetAnchorMax(QPointF((safe.x() + safe.width()) / w, (safe.y() + safe.height()) / h));
}

void SafeAreaHelper::Update() {
    if (!_shared) return;
    // A destroyed helper leaves a null pointer in the list; at the head it would match no helper,
    // and the screen would go unchecked.
    _shared->_helpers.removeAll(nullptr);
    if (_shared->_helpers.isEmpty() || _shared->_helpers.first() != this) return;
    CheckScreen(*_shared);
}

void SafeAreaHelper::CheckScreen(SafeAreaShared& shared) {
    const QSizeF size = _display.ScreenSize();
    if (_display.IsMobile() && _display.Orientation() != shared._lastOrientation) {
        // Turning alone refits nothing: the safe area or the size tells.
        shared._lastOrientation = _display.Orientation();
        shared._lastResolution = size;
    }
    const QRectF safe = _display.SafeArea();
    const double dx = size.width() - shared._lastScreenSize.width();
    const double dy = size.height() - shared._lastScreenSize.height();
    // The squared distance is compared, so 1e-10 stands for a change of 0.00001 in size; this
    // ignores rounding noise without a square root.
    if (safe != shared._lastSafeArea || dx * dx + dy * dy >= 1e-10) {
        shared._lastSafeArea = safe;
        shared._lastScreenSize = size;
        // The loop runs over a copy of the list, so a helper that joins or leaves during a refit
        // cannot upset the iteration.
        for (const QPointer<SafeAreaHelper>& helper : QList(shared._helpers))
            if (helper) helper->ApplySafeArea();
    }
    if (std::abs(size.width() - shared._lastResolution.width()) > 0.01 ||
        std::abs(size.height() - shared._lastResolution.height()) > 0.01)
        shared._lastResolution = size;
}

KeyboardMover::KeyboardMover(engine::Element* container, double padding, platform::DisplayMetrics& display)
    : _container(container), _padding(padding), _display(display) {
    Q_ASSERT(_container);
}

void KeyboardMover::Start() {
    _initialPos = _container->GetAnchoredPosition().y();
}

void KeyboardMover::FixedUpdate() {
    // A finger on the screen may be dragging the keyboard: the last height holds until it lifts.
    if (_display.TouchCount() == 0) _height = _display.KeyboardHeight();
    // With a resting y of 100 and a padding of 20, a keyboard of 60 leaves the panel at 100 and
    // one of 200 lifts it to 220. At the threshold of 80 both branches give 100, so the panel
    // doesn't jump.
    const double y = _height > _initialPos - _padding ? _height + _padding : _initialPos;
    _container->SetAnchoredPosition(QPointF(_container->GetAnchoredPosition().x(), y));
}

TMPLinkClicker::TMPLinkClicker(engine::ui::Label* text, ScreenContext& context)
    : _text(text), _context(context) {
    Q_ASSERT(_text);
}

QStringList TMPLinkClicker::LinkIds() const {
    // The drawn text's own anchors, so that the ids are the ones the pointer query gives back.
    static const QRegularExpression anchor(QStringLiteral("<a href=\"([^\"]*)\">"));
    QStringList ids;
    const QString html = engine::RichText::ToQtHtml(_text->GetText(), 16);
    for (auto match = anchor.globalMatch(html); match.hasNext();) {
        QString id = match.next().captured(1);
        // The ampersand is decoded last: done first, an escaped "&amp;lt;" would turn into "&lt;"
        // and then wrongly into "<".
        id.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        ids.append(id);
    }
    return ids;
}

void TMPLinkClicker::OnPointerClick(const QString& linkUnderPointer) {
    if (linkUnderPointer.isEmpty()) return;
    const QStringList ids = LinkIds();
    const qsizetype index = ids.indexOf(linkUnderPointer);
    // A link that the label's current text doesn't contain is ignored. If an address occurs twice,
    // the logged index is that of the first.
    if (index < 0) return;
    engine::Log::Info(QStringLiteral("URL clicked: linkInfo[%1] - url:%2").arg(index).arg(ids[index]),
                      lcShell());
    _context.OpenUrl(QUrl(ids[index]));
}

}  // namespace shell
