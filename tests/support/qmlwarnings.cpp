/*
 * Gathers warnings through Qt's process-wide message handler while still passing each message to
 * the earlier one. The sink and the earlier handler are single globals, so this serves one live
 * instance at a time.
 */
#include "qmlwarnings.h"

#include <QtGlobal>

namespace testsupport {
namespace {
QStringList* g_sink = nullptr;
QtMessageHandler g_previous = nullptr;

void Collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_sink && type != QtDebugMsg && type != QtInfoMsg) g_sink->append(message);
    if (g_previous) g_previous(type, context, message);
}
}  // namespace

QmlWarnings::QmlWarnings() {
    g_sink = &_lines;
    g_previous = qInstallMessageHandler(Collect);
}

QmlWarnings::~QmlWarnings() {
    qInstallMessageHandler(g_previous);
    g_sink = nullptr;
    g_previous = nullptr;
}

}  // namespace testsupport
