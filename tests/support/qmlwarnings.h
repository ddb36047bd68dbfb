#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Collects every warning (and worse) Qt logs while it lives, so QML tests can fail on any of them.
class QmlWarnings {
public:
    QmlWarnings();
    ~QmlWarnings();
    QmlWarnings(const QmlWarnings&) = delete;
    QmlWarnings& operator=(const QmlWarnings&) = delete;

    const QStringList& Lines() const { return _lines; }
    bool IsEmpty() const { return _lines.isEmpty(); }
    std::string Text() const { return _lines.join(QLatin1Char('\n')).toStdString(); }

private:
    QStringList _lines;
};

}  // namespace testsupport
