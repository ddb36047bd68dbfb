/*
 * Reads each kind of field from a small JSON object, then checks that a faulty field raises a
 * std::runtime_error whose text gives the title of the data and the name of the field.
 */
#include "common/bundleddata.h"

#include <gtest/gtest.h>

TEST(BundledData, ReadsItsFields_AndNamesTheFaultyOne) {
    const BundledData data("Game data", R"({"on":true,"name":"x","colour":"#ff0000","lines":["a"],
                                          "times":[1,2.5],"inner":{"name":"y"}})");
    EXPECT_TRUE(data.Flag("on"));
    EXPECT_EQ(data.Text("name"), QStringLiteral("x"));
    EXPECT_EQ(data.Colour("colour"), QColor(255, 0, 0));
    EXPECT_EQ(data.Texts("lines", true), QStringList{"a"});
    // Whole and fractional numbers both come back as doubles.
    EXPECT_EQ(data.PositiveNumbers("times"), (QList<double>{1, 2.5}));
    EXPECT_EQ(data.Object("inner").Text("name"), QStringLiteral("y"));

    // Each expected message is paired with the one read that should cause it.
    const std::pair<const char*, std::function<void(const BundledData&)>> faults[] = {
        {"Game data: \"gone\" is missing", [](const BundledData& d) { d.Text("gone"); }},
        {"Game data: \"on\" is not a text", [](const BundledData& d) { d.Text("on"); }},
        {"Game data: \"name\" is not a colour", [](const BundledData& d) { d.Colour("name"); }},
        {"Game data: \"empty\" is not a list of texts", [](const BundledData& d) { d.Texts("empty", true); }},
        {"Game data: \"bad\" holds a bad number", [](const BundledData& d) { d.PositiveNumbers("bad"); }},
    };
    // Constructing this object succeeds; a fault surfaces only when its field is read. In "bad"
    // the 1 is fine, but the 0 is not positive and spoils the list.
    const BundledData faulty("Game data", R"({"on":true,"name":"x","empty":[],"bad":[1,0]})");
    for (const auto& [message, read] : faults) {
        try {
            read(faulty);
            ADD_FAILURE() << "no error for " << message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
    // Valid JSON whose top level is an array is refused by the constructor itself.
    EXPECT_THROW(BundledData("Home data", "[1]"), std::runtime_error);
}
