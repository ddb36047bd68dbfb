/*
 * Turns the game screen's JSON, given as bytes or read from the bundled resource, into a
 * GameConfig through one shared reader.
 */
#include "game/gameconfig.h"

#include "common/bundleddata.h"

namespace game {

namespace {

GameConfig Read(const BundledData& data) {
    GameConfig config;
    config.durations = data.PositiveNumbers("durations");
    // The four colours sit in a nested object, so their keys are looked up there, not at the top
    // level.
    const BundledData colours = data.Object("colours");
    config.skippedColour = colours.Colour("skipped");
    config.wrongColour = colours.Colour("wrong");
    config.partialColour = colours.Colour("partial");
    config.correctColour = colours.Colour("correct");
    config.wonFeedback = data.Texts("wonFeedback", true);
    config.lostFeedback = data.Texts("lostFeedback", true);
    config.shareLink = data.Text("shareLink");
    return config;
}

}  // namespace

GameConfig GameConfig::FromJson(const QByteArray& json) {
    return Read(BundledData("Game data", json));
}

GameConfig GameConfig::Bundled() {
    return Read(BundledData::FromResource("Game data", RESOURCE));
}

}  // namespace game
