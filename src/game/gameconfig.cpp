#include "game/gameconfig.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace game {
namespace {

using Json = nlohmann::json;

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("Game data: " + what);
}

const Json& Field(const Json& json, const char* key) {
    if (!json.is_object() || !json.contains(key)) Fail(std::string("\"") + key + "\" is missing");
    return json.at(key);
}

QString Text(const Json& json, const char* key) {
    const Json& value = Field(json, key);
    if (!value.is_string()) Fail(std::string("\"") + key + "\" is not a text");
    return QString::fromStdString(value.get<std::string>());
}

QColor Colour(const Json& json, const char* key) {
    const QColor colour = QColor::fromString(Text(json, key));
    if (!colour.isValid()) Fail(std::string("\"") + key + "\" is not a colour");
    return colour;
}

QStringList Lines(const Json& json, const char* key) {
    const Json& value = Field(json, key);
    if (!value.is_array() || value.empty()) Fail(std::string("\"") + key + "\" is not a list of lines");
    QStringList lines;
    for (const Json& line : value) {
        if (!line.is_string()) Fail(std::string("\"") + key + "\" holds something that is not a text");
        lines.append(QString::fromStdString(line.get<std::string>()));
    }
    return lines;
}

}  // namespace

GameConfig GameConfig::FromJson(const QByteArray& text) {
    const Json json = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (json.is_discarded()) Fail("not JSON");
    GameConfig config;
    const Json& durations = Field(json, "durations");
    if (!durations.is_array() || durations.empty()) Fail("\"durations\" is not a list of seconds");
    for (const Json& seconds : durations) {
        if (!seconds.is_number() || seconds.get<double>() <= 0) Fail("\"durations\" holds a bad length");
        config.durations.append(seconds.get<double>());
    }
    const Json& colours = Field(json, "colours");
    config.skippedColour = Colour(colours, "skipped");
    config.wrongColour = Colour(colours, "wrong");
    config.partialColour = Colour(colours, "partial");
    config.correctColour = Colour(colours, "correct");
    config.wonFeedback = Lines(json, "wonFeedback");
    config.lostFeedback = Lines(json, "lostFeedback");
    config.shareLink = Text(json, "shareLink");
    return config;
}

GameConfig GameConfig::Bundled() {
    QFile file(RESOURCE);
    if (!file.open(QIODevice::ReadOnly)) Fail("the bundled file cannot be read");
    return FromJson(file.readAll());
}

}  // namespace game
