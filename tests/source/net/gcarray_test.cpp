// The result list: the two-reference rule, key lookups, loads with and
// without merge, copies and the JSON form.
#include "source/net/gcarray.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// Exercises a reference-counted list through Row, a small record whose constructor and destructor
// move g_live, so a leak or a double release shows up as a wrong count. The fixture zeroes the
// counter before a test, then clears its two lists and expects zero again. Loads run from JSON
// text through Parse into a MarkupNode, then through LoadFromJson into rows. Keys turns a list
// into "key=value" strings, so content and order are compared in one step.
std::atomic<int> g_live{0};

// A record with a key and one value; counts the live ones.
struct Row : public RefCountable {
    Row() { ++g_live; }
    ~Row() override { --g_live; }
    const std::string& Key() const { return key; }
    // A field missing from the node keeps its old value, so reading into a filled record changes
    // only what the node carries.
    void FromJson(MarkupNode& node)
    {
        ++reads;
        if (MarkupNode* k = node.FindChild("k"))
            key = k->Value();
        if (MarkupNode* v = node.FindChild("v"))
            value = v->Value();
    }
    void ToJson(MarkupNode& node) const
    {
        node.AddChild("k", key);
        node.AddChild("v", value);
    }
    std::string key;
    std::string value;
    int reads = 0;
};

// The raw pointer carries the creator's reference. Append and Insert take it over, so callers must
// not release it themselves.
Row* NewRow(const std::string& key, const std::string& value = "")
{
    Row* row = new Row;
    row->key = key;
    row->value = value;
    return row;
}

// EXPECT is needed here because the ASSERT macros only work in functions returning void; after a
// parse failure the test goes on with whatever the node holds.
MarkupNode Parse(const std::string& json)
{
    MarkupNode node;
    EXPECT_TRUE(JsonDocument(&node).Parse(json)) << json;
    return node;
}

// Stops at the first null from Get instead of asking Count. Each row is held only for its own
// turn, so reference counts checked afterwards are not raised by this walk.
std::vector<std::string> Keys(const GCArray<Row>& list)
{
    std::vector<std::string> keys;
    for (uint32_t i = 0;; ++i) {
        RefPtr<Row> row = list.Get(i);
        if (!row)
            break;
        keys.push_back(row->key + "=" + row->value);
    }
    return keys;
}

class GCArrayTest : public ::testing::Test {
protected:
    void SetUp() override { g_live = 0; }
    // The lists are members and outlive TearDown, so they must be cleared here before counting.
    // RefPtrs local to a test body are already gone by now.
    void TearDown() override
    {
        list.Clear();
        other.Clear();
        EXPECT_EQ(g_live.load(), 0) << "a record leaked or was freed twice";
    }
    GCArray<Row> list;
    GCArray<Row> other;
    GCArray<Row>::Allocator allocator;
};

TEST_F(GCArrayTest, AnItemHeldByOneListHasTwoReferencesAndGoesWithClear)
{
    list.Append(NewRow("a"));
    RefPtr<Row> a = list.Get(0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->RefCount(), 3);  // slot, list reference, ours
    list.Clear();
    EXPECT_EQ(a->RefCount(), 1) << "a reader's record outlives Clear";
    EXPECT_EQ(g_live.load(), 1);
    a.Reset();
    EXPECT_EQ(g_live.load(), 0);
}

TEST_F(GCArrayTest, GetOutOfRangeGivesNull)
{
    EXPECT_FALSE(list.Get(0));
    list.Append(NewRow("a"));
    EXPECT_FALSE(list.Get(1));
    // As uint32_t, -1 becomes 4294967295. A range check done on signed values would see -1, below
    // the count of 1, and let it through.
    int negative = -1;
    EXPECT_FALSE(list.Get(uint32_t(negative)));
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(GCArrayTest, FindByKeyIsExactAndTakesTheFirst)
{
    EXPECT_FALSE(list.FindByKey("a"));
    // Append does not look for duplicates: both "a" rows stay and the search returns the earlier
    // one. The misses below differ in case, by a trailing space, or are empty.
    list.Append(NewRow("a", "1"));
    list.Append(NewRow("a", "2"));
    list.Append(NewRow("B", "3"));
    EXPECT_EQ(list.FindByKey("a")->value, "1");
    EXPECT_FALSE(list.FindByKey("b"));
    EXPECT_FALSE(list.FindByKey("a "));
    EXPECT_FALSE(list.FindByKey(""));
}

TEST_F(GCArrayTest, RemoveByKeyHandsTheListReferenceToTheCaller)
{
    for (const char* k : {"a", "b", "c"})
        list.Append(NewRow(k));
    EXPECT_FALSE(list.RemoveByKey("x"));
    EXPECT_EQ(list.Count(), 3);
    RefPtr<Row> b = list.RemoveByKey("b");
    ASSERT_TRUE(b);
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"a=", "c="}));
    EXPECT_EQ(b->RefCount(), 2);  // returned + handed-over list reference
    // Without this release the count would stop at 1 after b.Reset() and the row would stay alive.
    GCArray<Row>::ReleaseListReference(b);
    EXPECT_EQ(g_live.load(), 3);
    b.Reset();
    EXPECT_EQ(g_live.load(), 2);
}

TEST_F(GCArrayTest, LoadWithoutMergeKeepsEveryRowInOrder)
{
    list.Append(NewRow("old"));
    MarkupNode reply = Parse(R"({"Data":[{"k":"x","v":"1"},{"k":"y","v":"2"},{"k":"x","v":"3"}],"other":[{"k":"z"}]})");
    list.LoadFromJson(reply, "Data", false, allocator);
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"x=1", "y=2", "x=3"}));
    EXPECT_EQ(list.Get(0)->RefCount(), 3);
    // Without merge the old rows go even when the reply has no such array.
    list.LoadFromJson(reply, "missing", false, allocator);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(GCArrayTest, MergeUpdatesInPlaceAppendsNewKeysAndKeepsTheRest)
{
    list.Append(NewRow("a", "1"));
    list.Append(NewRow("b", "2"));
    RefPtr<Row> a = list.Get(0);
    // "n" comes twice: the first adds a row with 4, the second finds that row and sets it to 5.
    // "b" is not in the reply and stays.
    MarkupNode reply = Parse(R"({"d":[{"k":"a","v":"9"},{"k":"n","v":"4"},{"k":"n","v":"5"}]})");
    list.LoadFromJson(reply, "d", true, allocator);
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"a=9", "b=2", "n=5"}));
    EXPECT_EQ(list.Get(0), a) << "same object, same place";
    // With merge, a reply lacking the array leaves the list as it was, unlike a plain load.
    MarkupNode none = Parse(R"({"x":"1"})");
    list.LoadFromJson(none, "d", true, allocator);
    EXPECT_EQ(list.Count(), 3);
}

TEST_F(GCArrayTest, CopyFromSharesTheRecordsAndReleasesTheOldOnes)
{
    list.Append(NewRow("a"));
    list.Append(NewRow("b"));
    other.Append(NewRow("gone"));
    other.CopyFrom(list);
    EXPECT_EQ(g_live.load(), 2);
    EXPECT_EQ(other.Get(1), list.Get(1));
    EXPECT_EQ(list.Get(0)->RefCount(), 5);  // two per list, one ours
    // Copying a list onto itself must not empty it, which releasing the target's rows before
    // reading the source would do.
    list.CopyFrom(list);
    EXPECT_EQ(Keys(list), (std::vector<std::string>{"a=", "b="}));
    list.Clear();
    EXPECT_EQ(Keys(other), (std::vector<std::string>{"a=", "b="}));
}

TEST_F(GCArrayTest, ToJsonWritesAnArrayEvenForOneItemAndNothingWhenEmpty)
{
    MarkupNode root;
    list.ToJson(root, "rows");
    EXPECT_EQ(root.ChildCount(), 0u);
    // The empty list left no "rows" child behind, so the same root can be used again.
    list.Append(NewRow("a", "1"));
    list.ToJson(root, "rows");
    std::string text;
    JsonDocument(&root).Write(text);
    EXPECT_NE(text.find(R"("rows":[{"k":"a","v":"1"}])"), std::string::npos) << text;
}

} // namespace

namespace {

TEST_F(GCArrayTest, InsertPlacesANewRecordBeforeTheIndexOrAtTheEnd)
{
    struct Case {
        uint32_t index;
        std::vector<std::string> keys;
    } cases[] = {
        {0, {"n=", "a=", "b="}},
        {1, {"a=", "n=", "b="}},
        {2, {"a=", "b=", "n="}},
        {7, {"a=", "b=", "n="}},
        {0xFFFFFFFFu, {"a=", "b=", "n="}},  // a negative int made unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        {
            GCArray<Row> local;
            local.Append(NewRow("a"));
            local.Append(NewRow("b"));
            // No RefPtr is taken, so the count read below is the list's own two references.
            Row* inserted = NewRow("n");
            local.Insert(c.index, inserted);
            // A null record must be ignored. Stored at index 0, it would end the walk in Keys at
            // once and give an empty result.
            local.Insert(0, nullptr);
            EXPECT_EQ(Keys(local), c.keys);
            // The same two references as an appended record.
            EXPECT_EQ(inserted->RefCount(), 2);
        }
        EXPECT_EQ(g_live.load(), 0);
    }
}

} // namespace
