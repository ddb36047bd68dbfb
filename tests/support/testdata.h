#pragma once

#include <QString>

namespace testsupport {

// Absolute path of a file under tests/data.
QString DataPath(const QString& relative);

// The folder where tests leave artifacts (screenshots) for people to look at.
QString ArtifactPath(const QString& fileName);

}  // namespace testsupport
