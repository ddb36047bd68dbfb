#include "app/homeconfig.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace app {
namespace {

using Json = nlohmann::json;

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("Home data: " + what);
}

bool Flag(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_boolean()) Fail(std::string("\"") + key + "\" is not true or false");
    return it->get<bool>();
}

QStringList Ids(const Json& json, const char* key) {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_array()) Fail(std::string("\"") + key + "\" is not a list of ids");
    QStringList ids;
    for (const Json& id : *it) {
        if (!id.is_string()) Fail(std::string("\"") + key + "\" holds something that is not an id");
        ids.append(QString::fromStdString(id.get<std::string>()));
    }
    return ids;
}

}  // namespace

HomeConfig HomeConfig::FromJson(const QByteArray& text) {
    const Json json = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (!json.is_object()) Fail("not a JSON object");
    HomeConfig config;
    config.useServerPlaylists = Flag(json, "useServerPlaylists");
    config.playlistIds = Ids(json, "playlistIds");
    config.showLeavingSoon = Flag(json, "showLeavingSoon");
    config.leavingSoonPlaylistIds = Ids(json, "leavingSoonPlaylistIds");
    config.featuredPlaylistIds = Ids(json, "featuredPlaylistIds");
    return config;
}

HomeConfig HomeConfig::Bundled() {
    QFile file(RESOURCE);
    if (!file.open(QIODevice::ReadOnly)) Fail("the bundled file cannot be read");
    return FromJson(file.readAll());
}

}  // namespace app
