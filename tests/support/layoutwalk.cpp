/*
 * Finds layout faults by walking a window's item tree in paint order. Walk carries the clips, the
 * opacity and the raised layer down the tree; Add works out what of each item shows, checks
 * controls for cut text and clipping, and keeps an entry for each control or blocking item. Run
 * then goes through the entries in that order, drops those painted before the last blocking item,
 * and compares the remaining controls in pairs. Rectangles compared between items are in scene
 * coordinates, and the paint order of the entries must be kept, as both the blocking and the
 * overlap steps rely on it.
 */
#include "layoutwalk.h"

#include <QtQml/qqml.h>
#include <QAccessible>
#include <QColor>
#include <QJSValue>
#include <QQmlContext>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace testsupport {
namespace {

// Rounding and antialiasing: a pixel of contact is not an overlap.
constexpr qreal SLACK = 1.0;

// What cuts an item off: the window, a clipping item, or a scroll view. A cut along an axis that a scroll
// view inside the clip scrolls is scrolling.
struct Clip {
    // In scene coordinates, like the rectangles it is compared with.
    QRectF rect;
    // Null for the window.
    QQuickItem* item = nullptr;
    // Set for this axis when the item is itself a scrolling Flickable, or when a Flickable further
    // in scrolls that way.
    bool scrollsX = false;
    bool scrollsY = false;
    // An unclipped list or grid view: it does not draw the delegates it keeps wholly outside it, and draws
    // the others whole.
    bool culls = false;
};

struct Node {
    QQuickItem* item = nullptr;
    // Where it draws, in the scene (a Text's glyphs).
    QRectF drawn;
    // What of that shows through every clip.
    QRectF visible;
    // The innermost raised part of a screen it lies in (a dropdown), or null.
    QQuickItem* layer = nullptr;
    // Decides whether a dropdown may lie over it: it may over a label, but not over a button.
    bool interactive = false;
    bool ignored = false;
};

// Qt keeps the attached object among the item's children. It is matched by class name, and the
// result is null when the QML sets nothing of Accessible on the item.
QObject* AccessibleOf(const QQuickItem* item) {
    for (QObject* child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached")) return child;
    }
    return nullptr;
}

// inherits also accepts types derived from Text, such as the Controls' Label and components
// written in QML.
bool IsText(const QQuickItem* item) {
    return item->inherits("QQuickText");
}

// A label as a player reads it: rich text without its tags.
QString PlainText(const QString& text) {
    // The result is also trimmed, so a text made of tags and spaces alone comes out empty and is
    // not taken for a label.
    static const QRegularExpression TAGS(QStringLiteral("<[^>]*>"));
    QString plain = text;
    plain.remove(TAGS);
    plain.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return plain.simplified();
}

// The base types stand for their families: QQuickAbstractButton takes in check boxes and switches,
// QQuickTextInput takes in TextField. A MouseArea is not listed, so it counts as interactive only
// through an Accessible role that is pressed.
bool TakesInput(const QQuickItem* item) {
    static const char* const TYPES[] = {"QQuickAbstractButton", "QQuickTextInput",   "QQuickTextEdit",
                                        "QQuickSlider",         "QQuickRangeSlider", "QQuickSpinBox",
                                        "QQuickComboBox",       "QQuickDial",        "QQuickTumbler"};
    return std::any_of(std::begin(TYPES), std::end(TYPES),
                       [&](const char* type) { return item->inherits(type); });
}

// Reads and Presses make an item a control. Holds marks a container, which a name alone does not
// turn into one; with None, a name is enough.
enum class Role { None, Reads, Presses, Holds };

Role RoleOf(int role) {
    switch (role) {
        case QAccessible::NoRole:
        case QAccessible::Client:
            return Role::None;
        case QAccessible::Button:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::Slider:
        case QAccessible::SpinBox:
        case QAccessible::ComboBox:
        case QAccessible::Dial:
        case QAccessible::PageTab:
        case QAccessible::Link:
        case QAccessible::ListItem:
        case QAccessible::MenuItem:
        case QAccessible::ButtonMenu:
        case QAccessible::ButtonDropDown:
        case QAccessible::HotkeyField:
            return Role::Presses;
        case QAccessible::StaticText:
        case QAccessible::Heading:
        case QAccessible::Paragraph:
        case QAccessible::ProgressBar:
        case QAccessible::Graphic:
        case QAccessible::Indicator:
        case QAccessible::Note:
        case QAccessible::Cell:
        case QAccessible::Chart:
        case QAccessible::Animation:
        case QAccessible::Clock:
            return Role::Reads;
        // Roles not listed count as containers. A role added to neither list therefore goes
        // unchecked, unless the item has text or is an input type.
        default:
            return Role::Holds;
    }
}

// Where a Text's glyphs are, in its own coordinates: its content, placed by its alignment and padding.
QRectF TextInk(const QQuickItem* text) {
    const qreal left = text->property("leftPadding").toReal();
    const qreal right = text->property("rightPadding").toReal();
    const qreal top = text->property("topPadding").toReal();
    const qreal bottom = text->property("bottomPadding").toReal();
    const qreal contentWidth = text->property("contentWidth").toReal();
    const qreal contentHeight = text->property("contentHeight").toReal();
    // The effective alignment already takes mirroring for right-to-left layouts into account; the
    // plain property would put the glyphs on the wrong side there.
    const int horizontal = text->property("effectiveHorizontalAlignment").toInt();
    const int vertical = text->property("verticalAlignment").toInt();
    // Content wider than the box keeps its alignment and sticks out: centred, 140 px of text in a
    // 100 px box without padding starts at x = -20 and overhangs 20 px on both sides. The clip
    // check needs that true extent.
    qreal x = left;
    if (horizontal & Qt::AlignRight)
        x = text->width() - right - contentWidth;
    else if (horizontal & Qt::AlignHCenter)
        x = left + (text->width() - left - right - contentWidth) / 2;
    qreal y = top;
    if (vertical & Qt::AlignBottom)
        y = text->height() - bottom - contentHeight;
    else if (vertical & Qt::AlignVCenter)
        y = top + (text->height() - top - bottom - contentHeight) / 2;
    return {x, y, contentWidth, contentHeight};
}

// Each edge may fall short by SLACK: in an 800 px wide window, a rectangle from 0.5 to 799.5 still
// covers the width.
bool Covers(const QRectF& rect, const QRectF& window) {
    return rect.left() <= window.left() + SLACK && rect.top() <= window.top() + SLACK &&
           rect.right() >= window.right() - SLACK && rect.bottom() >= window.bottom() - SLACK;
}

bool IsOpaque(const QQuickItem* rectangle) {
    const QVariant gradient = rectangle->property("gradient");
    // A gradient object takes the place of the colour, so each of its stops must be opaque, and
    // one without stops does not count as opaque.
    if (QObject* stops = gradient.value<QJSValue>().toQObject()) {
        QQmlListReference list(stops, "stops");
        bool opaque = list.count() > 0;
        for (qsizetype i = 0; i < list.count(); ++i)
            opaque = opaque && list.at(i)->property("color").value<QColor>().alpha() == 255;
        return opaque;
    }
    return rectangle->property("color").value<QColor>().alpha() == 255;
}

// Hides everything painted before it: another screen's opaque background, the dimmer's MouseArea, the
// modal background of a Qt Quick Controls popup.
bool Blocks(const QQuickItem* item, const QRectF& visible, qreal opacity, const QRectF& window) {
    // Judged by the visible part, so a large item that a clip cuts down to less than the window
    // hides nothing.
    if (!Covers(visible, window)) return false;
    // A disabled MouseArea lets input through to what lies beneath, so it does not block.
    if (item->inherits("QQuickMouseArea")) return item->isEnabled();
    if (item->parentItem() && item->parentItem()->inherits("QQuickOverlay")) return true;
    return item->inherits("QQuickRectangle") && opacity >= 0.999 && IsOpaque(item);
}

// An item is not its own ancestor: the climb starts at the parent.
bool IsAncestor(const QQuickItem* ancestor, const QQuickItem* item) {
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (up == ancestor) return true;
    }
    return false;
}

QString TypeName(const QObject* object) {
    QString name = QString::fromLatin1(object->metaObject()->className());
    // QML adds such suffixes to the class names of its generated types: "Card_QMLTYPE_12" becomes
    // "Card" and "QQuickRectangle_QML_7" becomes "Rectangle". The group repeats because a type can
    // carry more than one.
    static const QRegularExpression QML_SUFFIX(QStringLiteral("(_QML(TYPE)?_\\d+)+$"));
    name.remove(QML_SUFFIX);
    name = name.section(QStringLiteral("::"), -1);
    if (name.startsWith(QStringLiteral("QQuick"))) name = name.mid(6);
    return name;
}

QString Rect(const QRectF& rect) {
    return QStringLiteral("[%1,%2 %3x%4]")
        .arg(qRound(rect.x()))
        .arg(qRound(rect.y()))
        .arg(qRound(rect.width()))
        .arg(qRound(rect.height()));
}

// The item as a reader finds it in the QML: its type, its name or text, its file and where it is.
QString Describe(const QQuickItem* item, const QRectF& rect) {
    QString label;
    if (!item->objectName().isEmpty()) {
        label = QLatin1Char('#') + item->objectName();
    } else if (const QObject* accessible = AccessibleOf(item);
               accessible && !accessible->property("name").toString().isEmpty()) {
        label = accessible->property("name").toString();
    } else {
        label = PlainText(item->property("text").toString());
    }
    // Labels stay within 48 characters: a longer one keeps its first 47 and gets an ellipsis.
    if (label.size() > 48) label = label.left(47) + QChar(0x2026);
    QString text = TypeName(item);
    if (!label.isEmpty()) text += QStringLiteral(" \"%1\"").arg(label);
    // Items created from C++ may have no QML context; the file is then left out.
    if (const QQmlContext* context = qmlContext(item)) {
        const QString file = context->baseUrl().fileName();
        if (!file.isEmpty()) text += QStringLiteral(" (%1)").arg(file);
    }
    return text + QLatin1Char(' ') + Rect(rect);
}

// Good for one walk: the entries and the record of cuts build up and are not cleared between runs.
class Walker {
public:
    explicit Walker(const QRectF& window) : _window(window) {}

    // Starts with the window as the only clip, at full opacity and in no layer.
    std::vector<LayoutFinding> Run(QQuickItem* root) {
        Walk(root, {Clip{_window}}, 1.0, nullptr);
        // Only what is painted after the last item that blocks the whole window is seen.
        std::vector<std::pair<Node, std::vector<LayoutFinding>>> seen;
        for (const Entry& entry : _entries) {
            // Clearing comes before adding, so a blocking item that is itself a control, such as a
            // MouseArea with a button role, stays among the seen.
            if (entry.blocks) seen.clear();
            if (entry.control) seen.emplace_back(entry.node, entry.findings);
        }
        std::vector<LayoutFinding> findings;
        std::vector<Node> controls;
        for (auto& [node, own] : seen) {
            findings.insert(findings.end(), own.begin(), own.end());
            controls.push_back(node);
        }
        // Overlaps are looked for only now, among the seen controls, so a screen hidden behind
        // another one does not collide with it.
        Overlaps(controls, findings);
        return findings;
    }

private:
    // Findings wait here with their item because a blocking item painted later can still hide it,
    // and they are then dropped with it.
    struct Entry {
        Node node;
        bool control = false;
        bool blocks = false;
        std::vector<LayoutFinding> findings;
    };

    void Walk(QQuickItem* item, const std::vector<Clip>& clips, qreal opacity, QQuickItem* layer) {
        if (!item->isVisible()) return;
        // Opacity multiplies down the tree: 0.5 inside 0.5 draws at 0.25. A parent near 0 hides
        // its whole subtree, so the walk stops there.
        opacity *= item->opacity();
        if (opacity <= 0.001) return;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // The innermost raised item wins and is part of its own layer. One that covers the window
        // is a screen or a dialog's backdrop, not a dropdown, and leaves the layer as it was.
        if (item->z() > 0 && !Covers(box, _window)) layer = item;

        // A copy, so that flags and clips added here reach this item's descendants but not its
        // siblings.
        std::vector<Clip> inner = clips;
        if (item->inherits("QQuickFlickable")) {
            // An axis scrolls only when the content is larger than the view: 1000 px of content in
            // a 400 px high view scrolls in Y. The half pixel absorbs rounding.
            const bool scrollsX = item->property("contentWidth").toReal() > item->width() + 0.5;
            const bool scrollsY = item->property("contentHeight").toReal() > item->height() + 0.5;
            // Clips outside a scroll view get its flags too, as scrolling can also bring an item
            // in from beyond the window's edge. Clips added further in start without them, since
            // this view does not move content within those.
            for (Clip& clip : inner) {
                clip.scrollsX = clip.scrollsX || scrollsX;
                clip.scrollsY = clip.scrollsY || scrollsY;
            }
            if (item->clip() || item->inherits("QQuickItemView"))
                inner.push_back({box, item, scrollsX, scrollsY, !item->clip()});
        } else if (item->clip()) {
            inner.push_back({box, item});
        }

        // Paint order: by z, in the order of the children at equal z; below zero under the item itself.
        QList<QQuickItem*> children = item->childItems();
        std::stable_sort(children.begin(), children.end(),
                         [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
        auto child = children.cbegin();
        for (; child != children.cend() && (*child)->z() < 0; ++child) Walk(*child, inner, opacity, layer);
        // Takes `clips`, not `inner`: an item's own clip cuts its children, not itself.
        Add(item, box, clips, opacity, layer);
        for (; child != children.cend(); ++child) Walk(*child, inner, opacity, layer);
    }

    void Add(QQuickItem* item, const QRectF& box, const std::vector<Clip>& clips, qreal opacity,
             QQuickItem* layer) {
        const bool text = IsText(item);
        Entry entry;
        entry.node.item = item;
        entry.node.layer = layer;
        // A Text is measured by its glyphs, so a wide box with a short label neither overlaps nor
        // gets cut where it is empty.
        entry.node.drawn = text ? item->mapRectToScene(TextInk(item)) : box;
        entry.node.visible = entry.node.drawn;
        // Ordinary clips narrow the visible part one after another. A culling view only decides
        // whether the item shows at all, as a delegate partly outside it is drawn whole.
        for (const Clip& clip : clips) {
            if (!clip.culls) {
                entry.node.visible &= clip.rect;
            } else if (!entry.node.visible.intersects(clip.rect)) {
                return;
            }
        }
        // With less than a pixel left in one direction nothing is seen, so an item wholly outside
        // a clip or the window is neither checked nor able to block.
        if (entry.node.visible.width() < SLACK || entry.node.visible.height() < SLACK) return;
        entry.blocks = Blocks(item, entry.node.visible, opacity, _window);

        const QObject* accessible = AccessibleOf(item);
        const Role role = accessible ? RoleOf(accessible->property("role").toInt()) : Role::None;
        const bool named = accessible && !accessible->property("name").toString().trimmed().isEmpty();
        const bool hasText = text && !PlainText(item->property("text").toString()).isEmpty();
        entry.node.interactive = TakesInput(item) || role == Role::Presses;
        // A named item without a role counts, while a named container does not: its contents are
        // walked separately.
        entry.control =
            entry.node.interactive || hasText || role == Role::Reads || (role == Role::None && named);
        // Takes the item out of the overlap check only; cut text and clipping are still reported.
        // The flag is read from the item itself, so its children are not exempt.
        entry.node.ignored = accessible && accessible->property("ignored").toBool();
        // Items that neither block nor count as controls leave no entry, but Walk still visits
        // their children.
        if (entry.blocks || entry.control) {
            if (entry.control) {
                if (hasText) CheckText(item, entry.node.drawn, entry.findings);
                CheckCut(item, entry.node.drawn, clips, entry.findings);
            }
            _entries.push_back(std::move(entry));
        }
    }

    // A text cut without an ellipsis: lines dropped with no "…", or wider or taller than its box.
    static void CheckText(const QQuickItem* item, const QRectF& drawn, std::vector<LayoutFinding>& findings) {
        // Sizes here are in the item's own coordinates, unlike `drawn`, which only serves the
        // message.
        const bool elides = item->property("elide").toInt() != Qt::ElideNone;
        const bool wraps = item->property("wrapMode").toInt() != 0;
        const qreal width =
            item->width() - item->property("leftPadding").toReal() - item->property("rightPadding").toReal();
        const qreal height =
            item->height() - item->property("topPadding").toReal() - item->property("bottomPadding").toReal();
        const qreal contentWidth = item->property("contentWidth").toReal();
        const qreal contentHeight = item->property("contentHeight").toReal();
        QString why;
        // The first reason that fits is reported. With 10 px of padding on both sides, a 100 px
        // box leaves 80: content of 81 passes, 82 is too wide. A wrapping text skips the width
        // test and is judged by dropped lines and height.
        if (!elides && item->property("truncated").toBool())
            why = QStringLiteral("lines dropped at maximumLineCount %1 without an ellipsis")
                      .arg(item->property("maximumLineCount").toInt());
        else if (!wraps && contentWidth > width + SLACK)
            why = QStringLiteral("%1 px wide in a %2 px box, %3")
                      .arg(qRound(contentWidth))
                      .arg(qRound(width))
                      .arg(elides ? QStringLiteral("not elided") : QStringLiteral("no elide"));
        else if (contentHeight > height + SLACK)
            why = QStringLiteral("%1 px high in a %2 px box").arg(qRound(contentHeight)).arg(qRound(height));
        if (!why.isEmpty())
            findings.push_back({LayoutFinding::Kind::CutText,
                                QStringLiteral("cut text: %1: %2").arg(Describe(item, drawn), why)});
    }

    // Cut off by a clip or the window, innermost first, where no scroll view could bring it in; once for a
    // control and what it holds.
    void CheckCut(const QQuickItem* item, const QRectF& drawn, const std::vector<Clip>& clips,
                  std::vector<LayoutFinding>& findings) {
        // The first clip that really cuts the item is the one reported, and the search ends there.
        for (auto clip = clips.crbegin(); clip != clips.crend(); ++clip) {
            const qreal overX =
                std::max(clip->rect.left() - drawn.left(), drawn.right() - clip->rect.right());
            const qreal overY =
                std::max(clip->rect.top() - drawn.top(), drawn.bottom() - clip->rect.bottom());
            // The overhang is the larger of the two sides and is negative when the item lies
            // inside: 700 to 850 in a clip from 0 to 800 gives 50. Axes are judged apart, so a
            // list that scrolls vertically still reports a row that is too wide.
            const bool cut = (overX > SLACK && !clip->scrollsX) || (overY > SLACK && !clip->scrollsY);
            if (!cut || clip->culls) continue;
            // Recorded before the ancestors are looked up, so an item left unreported still counts
            // for the controls inside it.
            _cut[item] = clip->item;
            // Works because Walk adds an item before its children at z 0 or above, so a button's
            // cut is already known when its label comes. A cut by a different clip is reported
            // separately.
            for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
                const auto found = _cut.find(up);
                if (found != _cut.end() && found->second == clip->item) return;
            }
            if (clip->item) {
                findings.push_back({LayoutFinding::Kind::Clipped,
                                    QStringLiteral("clipped: %1 by %2")
                                        .arg(Describe(item, drawn), Describe(clip->item, clip->rect))});
            } else {
                findings.push_back(
                    {LayoutFinding::Kind::OutsideWindow, QStringLiteral("outside the %1x%2 window: %3")
                                                             .arg(qRound(_window.width()))
                                                             .arg(qRound(_window.height()))
                                                             .arg(Describe(item, drawn))});
            }
            return;
        }
    }

    // Every pair of seen controls that lie over each other, reported once: by the outermost controls that
    // overlap (two buttons, not also each one's label with the other).
    static void Overlaps(const std::vector<Node>& controls, std::vector<LayoutFinding>& findings) {
        // Maps each control back to its place in the list, so that a climb through parents can
        // tell which of them are controls.
        std::map<const QQuickItem*, size_t> index;
        for (size_t i = 0; i < controls.size(); ++i) index[controls[i].item] = i;
        std::set<std::pair<size_t, size_t>> pairs;
        // The list is in paint order, so the smaller index is the one beneath. Overlap depends on
        // which is which, and the message says so.
        for (size_t below = 0; below < controls.size(); ++below) {
            for (size_t above = below + 1; above < controls.size(); ++above) {
                if (Overlap(controls[below], controls[above])) pairs.insert({below, above});
            }
        }
        // Pairs are stored with the smaller index first, while the callers below ask in either
        // order.
        const auto paired = [&](size_t a, size_t b) {
            return pairs.count({std::min(a, b), std::max(a, b)}) > 0;
        };
        // Whether a control holding `inner` (and not `other`) overlaps `other` too.
        const auto outerOverlaps = [&](size_t inner, size_t other) {
            for (const QQuickItem* up = controls[inner].item->parentItem(); up; up = up->parentItem()) {
                const auto found = index.find(up);
                // A parent that also holds `other` cannot be the outer party: the two controls
                // then meet inside it, and the climb goes on.
                if (found == index.end() || IsAncestor(up, controls[other].item)) continue;
                if (paired(found->second, other)) return true;
            }
            return false;
        };
        // Buttons A and B with labels a and b can give four pairs: A-B, A-b, a-B and a-b. The last
        // three each have an outer pair that overlaps as well, so only A-B is reported.
        for (const auto& [below, above] : pairs) {
            if (outerOverlaps(below, above) || outerOverlaps(above, below)) continue;
            const Node& a = controls[below];
            const Node& b = controls[above];
            const QRectF common = a.visible & b.visible;
            findings.push_back({LayoutFinding::Kind::Overlap,
                                QStringLiteral("overlap %1x%2: %3 under %4")
                                    .arg(qRound(common.width()))
                                    .arg(qRound(common.height()))
                                    .arg(Describe(a.item, a.visible), Describe(b.item, b.visible))});
        }
    }

    // Compares the visible parts, so what a clip hides cannot collide. The common area must exceed
    // SLACK in both directions: a strip 1 px wide passes, one of 2 px does not.
    static bool Overlap(const Node& below, const Node& above) {
        if (below.ignored || above.ignored) return false;
        if (IsAncestor(below.item, above.item) || IsAncestor(above.item, below.item)) return false;
        const QRectF common = below.visible & above.visible;
        if (common.width() <= SLACK || common.height() <= SLACK) return false;
        // A dropdown may lie over what only shows something, never over what takes input.
        const bool dropdown =
            above.layer && above.layer != below.layer && !IsAncestor(above.layer, below.item);
        return !(dropdown && !below.interactive);
    }

    QRectF _window;
    std::vector<Entry> _entries;
    // The controls found cut, and by what (null: the window).
    std::map<const QQuickItem*, const QQuickItem*> _cut;
};

}  // namespace

// Scene coordinates start at the window's top left corner, so the window's rectangle begins at
// 0,0. A new Walker for each call keeps its item pointers from outliving the walk.
std::vector<LayoutFinding> WalkLayout(QQuickWindow& window) {
    return Walker(QRectF(0, 0, window.width(), window.height())).Run(window.contentItem());
}

// Gives an empty string when there are no findings, and no line break after the last one.
std::string Describe(const std::vector<LayoutFinding>& findings) {
    QStringList lines;
    for (const LayoutFinding& finding : findings) lines << finding.text;
    return lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace testsupport
