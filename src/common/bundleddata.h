/*
 * Wraps a parsed JSON object in typed readers that either return a checked value or throw. Each
 * reader fetches its field through one lookup that fails on a missing key, then tests the JSON
 * type before converting. Nested objects come back as wrappers of their own under the same
 * subject, so errors at any depth open alike.
 */
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// Reads one of the app's bundled data files strictly: it is ours, so a missing or mistyped field is a
// fault of the build, and throws std::runtime_error naming the file's subject and the field.
class BundledData {
public:
    // `subject` opens every error ("Game data: ...").
    BundledData(std::string subject, const QByteArray& text)
        : _subject(std::move(subject)),
          _json(nlohmann::json::parse(text.constData(), text.constData() + text.size(), nullptr, false)) {
        // The parser is told not to throw and marks bad text as discarded, which is not an object.
        // Malformed text, an empty file and a top-level array therefore all end here.
        if (!_json.is_object()) Fail("not a JSON object");
    }
    static BundledData FromResource(std::string subject, const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(subject + ": the bundled file cannot be read");
        return BundledData(std::move(subject), file.readAll());
    }

    bool Flag(const char* key) const {
        const nlohmann::json& value = Field(key);
        // No conversion is tried: 1 and "true" are both refused.
        if (!value.is_boolean()) Fail(Quoted(key) + " is not true or false");
        return value.get<bool>();
    }
    QString Text(const char* key) const {
        const nlohmann::json& value = Field(key);
        if (!value.is_string()) Fail(Quoted(key) + " is not a text");
        return QString::fromStdString(value.get<std::string>());
    }
    QColor Colour(const char* key) const {
        // Takes what Qt parses, such as "#FF0000" or a colour name. With eight digits alpha comes
        // first, so "#80FF0000" is a half-transparent red.
        const QColor colour = QColor::fromString(Text(key));
        if (!colour.isValid()) Fail(Quoted(key) + " is not a colour");
        return colour;
    }
    // A list of texts; with `atLeastOne`, an empty list is a fault too.
    QStringList Texts(const char* key, bool atLeastOne = false) const {
        const nlohmann::json& value = Field(key);
        if (!value.is_array() || (atLeastOne && value.empty())) Fail(Quoted(key) + " is not a list of texts");
        QStringList texts;
        for (const nlohmann::json& text : value) {
            if (!text.is_string()) Fail(Quoted(key) + " holds something that is not a text");
            texts.append(QString::fromStdString(text.get<std::string>()));
        }
        return texts;
    }
    // A non-empty list of numbers above 0.
    QList<double> PositiveNumbers(const char* key) const {
        const nlohmann::json& value = Field(key);
        if (!value.is_array() || value.empty()) Fail(Quoted(key) + " is not a list of numbers");
        QList<double> numbers;
        for (const nlohmann::json& number : value) {
            // The type is tested first because converting a text would throw the JSON library's
            // own error, without the subject or field. Zero is refused along with negatives.
            if (!number.is_number() || number.get<double>() <= 0) Fail(Quoted(key) + " holds a bad number");
            numbers.append(number.get<double>());
        }
        return numbers;
    }
    // Tells only that the key is there: a null value counts, and the typed readers still reject
    // it.
    bool Has(const char* key) const { return _json.contains(key); }
    int Integer(const char* key) const {
        const nlohmann::json& value = Field(key);
        // Judged by how the number is written: 3 passes, 3.0 is held as a floating-point value and
        // fails.
        if (!value.is_number_integer()) Fail(Quoted(key) + " is not a whole number");
        return value.get<int>();
    }
    QList<int> Integers(const char* key) const {
        const nlohmann::json& value = Field(key);
        // An empty list passes here, unlike in PositiveNumbers.
        if (!value.is_array()) Fail(Quoted(key) + " is not a list of whole numbers");
        QList<int> numbers;
        for (const nlohmann::json& number : value) {
            if (!number.is_number_integer())
                Fail(Quoted(key) + " holds something that is not a whole number");
            numbers.append(number.get<int>());
        }
        return numbers;
    }
    // The nested object is copied, so the result stays usable after its parent is gone.
    BundledData Object(const char* key) const { return BundledData(Inner{}, _subject, Field(key)); }

private:
    // Tag that selects the constructor for JSON already parsed; being private, it keeps that
    // constructor to this class.
    struct Inner {};
    BundledData(Inner, std::string subject, nlohmann::json json)
        : _subject(std::move(subject)), _json(std::move(json)) {
        if (!_json.is_object()) Fail("not a JSON object");
    }
    static std::string Quoted(const char* key) { return std::string("\"") + key + "\""; }
    // Never returns, which is why the readers can go on after a check without an else.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(_subject + ": " + what);
    }
    const nlohmann::json& Field(const char* key) const {
        // Uses find because indexing a const JSON object with an absent key is undefined. The
        // returned reference points into this object and lives no longer than it.
        const auto it = _json.find(key);
        if (it == _json.end()) Fail(Quoted(key) + " is missing");
        return *it;
    }

    std::string _subject;
    nlohmann::json _json;
};
