#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace game {

// The game screen's data: snippet lengths, feedback colours and lines, the share link. Bundled with the app
// (":/config/game.json").
struct GameConfig {
    // Seconds, by guess number; entry 0 is the first guess's (the streamer starts at 1 s).
    QList<double> durations;
    QColor skippedColour;
    QColor wrongColour;
    QColor partialColour;
    QColor correctColour;
    QStringList wonFeedback;
    QStringList lostFeedback;
    QString shareLink;

    static inline const QString RESOURCE = QStringLiteral(":/config/game.json");

    // Throws std::runtime_error naming what is missing or malformed.
    static GameConfig FromJson(const QByteArray& json);
    static GameConfig Bundled();
};

}  // namespace game
