/*
 * Checks how named members of a parsed JSON object are read into caller variables and written back
 * as text. Input goes through Reply, which turns the object's members into child nodes in order.
 * The read tests start each target at a marker value, so that a target left alone can be told from
 * one that was set; the write test looks at the children by index.
 */
#include "Vexo/markup/nodefields.h"

#include "Vexo/markup/jsondocument.h"

#include <gtest/gtest.h>

#include <string>

namespace {

MarkupNode Reply(const std::string& json)
{
    MarkupNode root;
    // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function that
    // returns a value.
    EXPECT_TRUE(JsonDocument(&root).Parse(json)) << json;
    return root;
}

// A missing member leaves the field as it was; a present one replaces it,
// even with an empty text.
TEST(NodeFields, TextKeepsTheFieldWhenTheMemberIsMissing)
{
    struct Case {
        const char* json;
        const char* name;
        const char* alternative;  // null: one name only
        bool found;
        const char* result;
    };
    // The first name wins when both members exist, and names match by case, so "ID" is not "id".
    const Case cases[] = {
        {R"({"id":"7"})", "id", nullptr, true, "7"},
        {R"({"id":""})", "id", nullptr, true, ""},
        {R"({"other":"7"})", "id", nullptr, false, "before"},
        {R"({"id":"7","stockNo":"2330"})", "id", "stockNo", true, "7"},
        {R"({"stockNo":"2330"})", "id", "stockNo", true, "2330"},
        {R"({"ID":"7"})", "id", "stockNo", false, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        MarkupNode node = Reply(c.json);
        std::string field = "before";
        const bool found = c.alternative ? NodeFields::ReadText(node, c.name, c.alternative, field)
                                         : NodeFields::ReadText(node, c.name, field);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(field, c.result);
    }
}

// A member that is present counts as found even when its text is no number; the marker 99 survives
// only when the member is missing. Reading -3.5 as an int drops the fraction and gives -3.
TEST(NodeFields, ValuesReadAsTheirTypeAndUnreadableTextGivesZero)
{
    struct Case {
        const char* json;
        bool found;
        int number;
        float decimal;
    };
    const Case cases[] = {
        {R"({"v":"42"})", true, 42, 42.0f},
        {R"({"v":-3.5})", true, -3, -3.5f},
        {R"({"v":"abc"})", true, 0, 0.0f},
        {R"({"w":"1"})", false, 99, 99.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        MarkupNode node = Reply(c.json);
        int number = 99;
        float decimal = 99.0f;
        EXPECT_EQ(NodeFields::ReadValue(node, "v", number), c.found);
        EXPECT_EQ(NodeFields::ReadValue(node, "v", decimal), c.found);
        EXPECT_EQ(number, c.number);
        EXPECT_FLOAT_EQ(decimal, c.decimal);
    }
}

TEST(NodeFields, SetTextReplacesTheFirstMemberOrAddsOne)
{
    MarkupNode node = Reply(R"({"a":"1","b":"2"})");
    NodeFields::SetText(node, "b", "3");
    NodeFields::SetText(node, "c", "4");
    // Stops here on a wrong count, since the checks below index up to child 2.
    ASSERT_EQ(node.ChildCount(), 3u);
    EXPECT_EQ(node.ChildAt(1).Value(), "3");
    EXPECT_EQ(node.ChildAt(2).Name(), "c");
    EXPECT_EQ(node.ChildAt(2).Value(), "4");
}

}  // namespace
