/*
 * Builds paths below two folders fixed at compile time, creating the artifact folder before a path
 * in it is returned.
 */
#include "testdata.h"

#include <QDir>

namespace testsupport {

QString DataPath(const QString& relative) {
    return QStringLiteral(TUNEFOX_TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

QString ArtifactPath(const QString& fileName) {
    const QString dir = QStringLiteral(TUNEFOX_TEST_ARTIFACT_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + fileName;
}

}  // namespace testsupport
