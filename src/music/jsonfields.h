#pragma once

#include "platform/webrequest.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

// Lenient reading of a service's JSON answers: an absent key, or one of another type, gives the empty
// value (a null string, 0, false, an empty list), so that a field the service drops or changes cannot
// fail a whole answer.
namespace music::json {

using Json = nlohmann::json;

inline const Json& Member(const Json& json, const char* key) {
    static const Json none;
    if (!json.is_object()) return none;
    const auto it = json.find(key);
    return it == json.end() ? none : *it;
}

inline QString String(const Json& json, const char* key) {
    const Json& value = Member(json, key);
    if (!value.is_string()) return {};
    const auto& text = value.get_ref<const std::string&>();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline int Int(const Json& json, const char* key) {
    const Json& value = Member(json, key);
    if (value.is_number_integer()) return static_cast<int>(value.get<std::int64_t>());
    return 0;
}

inline bool Bool(const Json& json, const char* key) {
    const Json& value = Member(json, key);
    return value.is_boolean() && value.get<bool>();
}

template <typename T, typename Read>
QList<T> List(const Json& json, const char* key, Read read) {
    const Json& value = Member(json, key);
    QList<T> list;
    if (!value.is_array()) return list;
    list.reserve(static_cast<qsizetype>(value.size()));
    for (const Json& item : value) list.append(read(item));
    return list;
}

// Reads a successful answer into `record` (through its from_json); an answer that is not JSON turns the
// request into a data error, so that it is reported and handled as a failure.
template <typename Record>
bool ReadAnswer(platform::WebResponse& response, Record& record) {
    if (!response.Succeeded()) return false;
    const Json json = Json::parse(response.body.constData(), response.body.constData() + response.body.size(),
                                  nullptr, false);
    if (json.is_discarded()) {
        response.result = platform::RequestResult::DataProcessingError;
        response.error = QStringLiteral("The answer is not JSON");
        return false;
    }
    from_json(json, record);
    return true;
}

}  // namespace music::json
