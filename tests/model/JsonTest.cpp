// The core's JSON: the text the writer gives (every byte of it: scripts and the animation files
// written by extract depend on it), and the reader's values and refusals.
#include <gtest/gtest.h>

#include "model/Json.h"
#include "model/JsonReader.h"
#include "model/ToolError.h"

namespace spriteloom::model {
namespace {

// Members are set in the order given, which Members() keeps, so a test can hand in keys unsorted
// and see the writer sort them.
JsonValue Obj(std::initializer_list<std::pair<const char*, JsonValue>> members) {
    JsonValue object = JsonValue::Object();
    for (const auto& [key, value] : members) object.Set(key, value);
    return object;
}

// Arr({}) is an empty array, not an array holding one null.
JsonValue Arr(std::initializer_list<JsonValue> items) {
    JsonValue array = JsonValue::Array();
    for (const JsonValue& item : items) array.Append(item);
    return array;
}

TEST(JsonWriter, WritesEachKindAsTheReportAndAnimationFilesHaveIt) {
    // The two 64-bit extremes must come out digit for digit, which a detour through a double would
    // spoil. The smallest one is written as a subtraction because its magnitude alone does not fit
    // a signed 64-bit literal.
    const std::pair<JsonValue, const char*> cases[] = {
        {JsonValue(), "null"},
        {JsonValue(true), "true"},
        {JsonValue(false), "false"},
        {JsonValue(0), "0"},
        {JsonValue(-12), "-12"},
        {JsonValue(std::uint64_t{18446744073709551615u}), "18446744073709551615"},
        {JsonValue(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
        {JsonValue("plain"), "\"plain\""},
        {JsonValue::Array(), "[]"},
        {JsonValue::Object(), "{}"},
        // Every element of an array on a line of its own, however short.
        {Arr({1, "a"}), "[\n  1,\n  \"a\"\n]"},
        // An object or array that is a member's value starts on the line after its key; an
        // element's starts on the element's line; empty ones stay on the key's line.
        {Obj({{"b", Arr({Obj({{"x", 1}}), Arr({})})}, {"a", JsonValue::Object()}}),
         "{\n  \"a\" : {},\n  \"b\" : \n  [\n    {\n      \"x\" : 1\n    },\n    []\n  ]\n}"},
        {Obj({{"o", Obj({{"k", JsonValue()}})}}), "{\n  \"o\" : \n  {\n    \"k\" : null\n  }\n}"},
        {Arr({Arr({true})}), "[\n  [\n    true\n  ]\n]"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(WriteJson(value), text);
    }
}

TEST(JsonWriter, SortsKeysByTheirBytesAndKeepsTheLastValueSetForAKey) {
    // By bytes, the empty key comes first, "B" (0x42) goes before "a" (0x61), "a" before the
    // longer "a b", and the two-byte key starting with 0xC3 comes last.
    JsonValue object = Obj({{"b", 1}, {"\xC3\xA9", 2}, {"B", 3}, {"a b", 4}, {"a", 5}, {"", 6}});
    // Setting a key again replaces its value in place: there are still six members, and "b" is
    // still the first.
    object.Set("b", 7);
    EXPECT_EQ(WriteJson(object),
              "{\n  \"\" : 6,\n  \"B\" : 3,\n  \"a\" : 5,\n  \"a b\" : 4,\n  \"b\" : 7,\n  \"\xC3\xA9\" : 2\n}");
    // The members themselves keep the order they were set in.
    ASSERT_EQ(object.Members().size(), 6u);
    EXPECT_EQ(object.Members().front().key, "b");
    EXPECT_EQ(object.Members().back().key, "");
}

TEST(JsonWriter, EscapesQuotesBackslashesAndControlCharactersOnly) {
    // The text with the NUL needs its length given, 5 bytes, since a plain literal would end at
    // the NUL. The slash and 0x7F are written as they are.
    const std::pair<std::string, const char*> cases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\frames\\a.png", R"("C:\\frames\\a.png")"},
        {"a/b", R"("a/b")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x01\x1f", R"("\u0001\u001f")"},
        {"\x7f", "\"\x7f\""},
        // UTF-8 as it stands, and any other byte too (callers make their texts UTF-8).
        {"\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
        {"\xFF", "\"\xFF\""},
    };
    for (const auto& [text, written] : cases) {
        SCOPED_TRACE(written);
        EXPECT_EQ(WriteJson(JsonValue(text)), written);
        // In a key too.
        JsonValue object = JsonValue::Object();
        // Keys must be escaped just as values are, or a key with a quote in it would break the
        // file.
        object.Set(text, 1);
        EXPECT_EQ(WriteJson(object), "{\n  " + std::string(written) + " : 1\n}");
    }
}

TEST(JsonReader, ReadsValuesWithCommentsAndTrailingCommas) {
    // Covers what the reader takes beyond strict JSON: both kinds of comment, one of them across
    // two lines, and a comma after the last item or member.
    const JsonValue value = ParseJson(
        "// the frames\n{\"b\": [1, -0, 2.5e-3, true, false, null,], /* two\nlines */ \"a\": {\"x\": \"\\u00e9\\ud83d\\ude00\\/\",},}\n",
        "v.json");
    ASSERT_TRUE(value.IsObject());
    ASSERT_EQ(value.Members().size(), 2u);
    EXPECT_EQ(value.Members()[0].key, "b");  // in file order
    const JsonValue& b = *value.Find("b");
    // The comma after null closes the last item and adds none, hence six.
    ASSERT_EQ(b.Items().size(), 6u);
    EXPECT_TRUE(b.Items()[0].IsNumber());
    // A number keeps the text it was written with; nothing is rounded on reading.
    EXPECT_EQ(b.Items()[2].Text(), "2.5e-3");
    EXPECT_TRUE(b.Items()[3].AsBool());
    EXPECT_TRUE(b.Items()[4].IsBool() && !b.Items()[4].AsBool());
    EXPECT_TRUE(b.Items()[5].IsNull());
    // The surrogate pair d83d de00 joins into one character of four UTF-8 bytes, and the escaped
    // slash becomes a plain one.
    EXPECT_EQ(value.Find("a")->Find("x")->Text(), "\xC3\xA9\xF0\x9F\x98\x80/");
    // Find answers null both for a key that is absent and for a value that is no object, so it can
    // be asked of a value of another kind.
    EXPECT_EQ(value.Find("c"), nullptr);
    EXPECT_EQ(JsonValue(3).Find("a"), nullptr);
    // What the writer writes reads back as it was (its keys sorted: an object is the same
    // whatever the order of its members).
    EXPECT_EQ(ParseJson(WriteJson(value), "again.json"), value);
    // Equality looks at each value, at the number of members and at the kind: the number 1 and the
    // text "1" differ although their characters are the same.
    EXPECT_FALSE(ParseJson(R"({"a": 1, "b": 2})", "v.json") == ParseJson(R"({"a": 1, "b": 3})", "v.json"));
    EXPECT_FALSE(ParseJson(R"({"a": 1})", "v.json") == ParseJson(R"({"a": 1, "b": 1})", "v.json"));
    EXPECT_FALSE(ParseJson("1", "v.json") == ParseJson("\"1\"", "v.json"));
    EXPECT_EQ(ParseJson(" \"x\" ", "v.json"), JsonValue("x"));
}

TEST(JsonReader, RefusesWhatIsNoJsonNamingTheLineAndColumn) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "line 1, column 1: the text ends where a value is expected"},
        {"{\"a\": 1\n \"b\": 2}", "line 2, column 2: expected ',' or '}'"},
        {"[1, 2] x", "line 1, column 8: text follows the JSON value"},
        {"{} {}", "line 1, column 4: text follows the JSON value"},
        {"{\"a\": 1,\n\"a\": 2}", "line 2: the key \"a\" is given twice in one object"},
        {"{a: 1}", "line 1, column 2: expected a key in double quotes"},
        {"['a']", "line 1, column 2: expected a value"},
        {"[tru]", "line 1, column 2: expected a value"},
        {"[01.]", "line 1, column 5: a number has no digits after its point"},
        {"[-]", "line 1, column 3: a number has no digits"},
        {"[1e]", "line 1, column 4: a number has no digits in its exponent"},
        {"\"a\tb\"", "line 1, column 3: a control character stands in a text (write it as an escape)"},
        {"\"\\x\"", "line 1, column 2: unknown escape \\x"},
        {"\"\\ud800\"", "line 1, column 8: a \\u escape is a high surrogate without its low one"},
        {"\"\\udc00\"", "line 1, column 8: a \\u escape is a lone low surrogate"},
        {"\"\\u12\"", "line 1, column 4: a \\u escape has fewer than 4 hex digits"},
        {"\"abc", "line 1, column 5: a text is not closed"},
        {"[1] /* open", "line 1, column 5: a comment is not closed"},
        {"\"\xC3\"", "line 1, column 2: the text is not valid UTF-8 (byte 0xC3)"},
        {"\"\xC0\xAF\"", "line 1, column 2: the text is not valid UTF-8 (byte 0xC0)"},
        {"\"\xED\xA0\x80\"", "line 1, column 2: the text is not valid UTF-8 (byte 0xED)"},
        {"\xEF\xBB\xBF{}", "line 1, column 1: expected a value"},
        {std::string(201, '[') + std::string(201, ']'), "its values are nested more than 200 deep"},
    };
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(text);
        try {
            // The third argument is put before the message as it stands; the name given for the
            // text goes into the error's detail and not into the message.
            ParseJson(text, "bad.json", "Sheet: ");
            ADD_FAILURE() << "read";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), std::string("Sheet: ") + why);
            EXPECT_EQ(e.detail(), "bad.json");
        }
    }
    // The limit itself is allowed: 200 levels read, 201 do not.
    EXPECT_NO_THROW(ParseJson(std::string(200, '[') + std::string(200, ']'), "deep.json"));
}

TEST(JsonReader, TellsWholeNumbersInRange) {
    // What counts is the value, not the way it is written: 655350e-1 and 0.00065535e8 are both
    // exactly 65535. A nonzero fraction, a negative value or one above the limit gives nullopt. A
    // zero stays 0 whatever its sign or exponent, even an exponent too long for a 64-bit integer.
    // As a double, 1e-400 would become 0 and 1.0000000000000000001 would become 1, and both would
    // pass wrongly.
    const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"65535", 65535},
        {"65536", std::nullopt},
        {"12.0", 12},
        {"1.2e1", 12},
        {"1E2", 100},
        {"-0.0", 0},
        {"-1", std::nullopt},
        {"0.5", std::nullopt},
        {"1e400", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        // Worked out exactly, not as the nearest double.
        {"1e-400", std::nullopt},
        {"1.0000000000000000001", std::nullopt},
        {"65535.00000000000000001", std::nullopt},
        {"6553.5e1", 65535},
        {"655350e-1", 65535},
        {"0.00065535e8", 65535},
        {"100e-2", 1},
        {"0e99999999999999999999999", 0},
        {"1e99999999999999999999999", std::nullopt},
        {"-1e-400", std::nullopt},
    };
    for (const auto& [number, whole] : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(JsonWholeNumber(number, 65535), whole);
    }
    // With the largest 64-bit value as the limit, one more must be refused and not wrap round to
    // 0, in the plain form and in the exponent form alike.
    EXPECT_EQ(JsonWholeNumber("18446744073709551615", ~std::uint64_t{0}), ~std::uint64_t{0});
    EXPECT_EQ(JsonWholeNumber("18446744073709551616", ~std::uint64_t{0}), std::nullopt);
    EXPECT_EQ(JsonWholeNumber("1.8446744073709551616e19", ~std::uint64_t{0}), std::nullopt);
    EXPECT_EQ(JsonWholeNumber("1.8446744073709551615e19", ~std::uint64_t{0}), ~std::uint64_t{0});
    EXPECT_EQ(JsonWholeNumber("184467440737095516150e-1", ~std::uint64_t{0}), ~std::uint64_t{0});
    // This is 2^53 + 1, the first whole number a double cannot hold: a conversion through one
    // would give 9007199254740992.
    EXPECT_EQ(JsonWholeNumber("9007199254740993", ~std::uint64_t{0}), 9007199254740993u);
    EXPECT_EQ(JsonWholeNumber("9007199254740993.0", ~std::uint64_t{0}), 9007199254740993u);
}

TEST(JsonReader, ReadsAnObjectOfManyMembersInItsOrder) {
    // Each member is appended as read (a look for each key before it took time that grew with
    // the square of the members: minutes for these).
    constexpr int kMembers = 300'000;
    std::string text = "{";
    // Key and value share the number i, so any member can be checked from its position alone.
    for (int i = 0; i < kMembers; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
    text += "}";
    // Nothing here is timed: a slower way of appending members would show only in how long the
    // test runs. Repeated keys must still be refused, so that check has to stay cheap for large
    // objects as well.
    const JsonValue value = ParseJson(text, "many.json");
    ASSERT_EQ(value.Members().size(), static_cast<std::size_t>(kMembers));
    EXPECT_EQ(value.Members()[0].key, "k0");
    EXPECT_EQ(value.Members()[kMembers - 1].key, "k" + std::to_string(kMembers - 1));
    EXPECT_EQ(value.Members()[12345].value.Text(), "12345");
}

TEST(JsonReader, KeepsOnlyThePartsAShapeNamesButChecksTheWholeText) {
    // A shape lists the members to keep, each with the shape of its value; the last field is the
    // shape of an array's elements. A null shape keeps a plain value as it is, but an object
    // without its members. Shapes refer to each other by address, so the inner ones must outlive
    // the parse.
    const JsonShape point{{{"x", nullptr}, {"y", nullptr}}};
    const JsonShape points{{}, nullptr, &point};
    const JsonShape shape{{{"points", &points}, {"name", nullptr}, {"box", nullptr}}, nullptr, nullptr};
    const JsonValue value = ParseJson(
        R"({"points": [{"x": 1, "y": 2, "z": [3, 4]}, {"x": 5}], "name": "n", "box": {"w": 1}, "other": [1, 2, 3]})",
        "s.json", "Sheet: ", shape);
    // "z" and "other" are gone because no shape names them. "box" is named with a null shape, so
    // it stays as an empty object and its "w" is dropped.
    const JsonValue expected = Obj({{"points", Arr({Obj({{"x", 1}, {"y", 2}}), Obj({{"x", 5}})})},
                                    {"name", "n"},
                                    {"box", JsonValue::Object()}});
    EXPECT_EQ(value, expected);
    // kWholeJson keeps everything, the same as giving no shape.
    EXPECT_EQ(ParseJson(R"({"a": {"b": [1, {"c": null}]}})", "w.json", "", kWholeJson),
              ParseJson(R"({"a": {"b": [1, {"c": null}]}})", "w.json"));
    // What is skipped is read as strictly as what is kept.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"other": {"a": 1, "a": 2}})", "line 1: the key \"a\" is given twice in one object"},
        {"{\"other\": [\"\xFF\"]}", "line 1, column 13: the text is not valid UTF-8 (byte 0xFF)"},
        {R"({"points": [{"z": "\ud800"}]})", "line 1, column 26: a \\u escape is a high surrogate without its low one"},
        {"{\"other\": " + std::string(300, '[') + std::string(300, ']') + "}", "its values are nested more than 200 deep"},
        {R"({"other": [1 2]})", "line 1, column 14: expected ',' or ']'"},
    };
    // In each case the error sits in a part the shape drops, under "other" or in a point's "z", so
    // a reader that skipped without checking would accept all of them.
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(text);
        try {
            ParseJson(text, "bad.json", "Sheet: ", shape);
            ADD_FAILURE() << "read";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.text(), std::string("Sheet: ") + why);
            EXPECT_EQ(e.detail(), "bad.json");
        }
    }
}

}  // namespace
}  // namespace spriteloom::model
