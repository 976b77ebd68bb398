// STOMP frames: what the feed client sends, and reading by the STOMP 1.2 grammar.
#include <gtest/gtest.h>

#include "source/net/stompframe.h"

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Headers = std::vector<std::string>;

// Header text is escaped by command. CONNECT keeps the colon in "tok:en" as it is, while SUBSCRIBE
// writes a colon as backslash and c, and a backslash as two. Each backslash is doubled again in
// these C++ literals.
TEST(StompFrameTest, SerializesTheClientsFrames)
{
    StompFrame connect;
    connect.command = "CONNECT";
    connect.AddHeader("accept-version", "1.1,1.0");
    connect.AddHeader("Bearer", "tok:en");
    EXPECT_EQ(connect.Serialize(), "CONNECT\naccept-version:1.1,1.0\nBearer:tok:en\n\n");

    StompFrame subscribe;
    subscribe.command = "SUBSCRIBE";
    subscribe.AddHeader("id", "sub-2330");
    subscribe.AddHeader("destination", "/topic/a:b\\c");
    EXPECT_EQ(subscribe.Serialize(), "SUBSCRIBE\nid:sub-2330\ndestination:/topic/a\\cb\\\\c\n\n");

    StompFrame bare;
    bare.command = "DISCONNECT";
    // A frame without headers still gets the blank line that ends the header block. Serialize adds
    // no zero byte after it.
    EXPECT_EQ(bare.Serialize(), "DISCONNECT\n\n");

    // What is written reads back the same.
    StompFrame back;
    // The written text has no zero byte at its end, and Parse accepts the end of the text in its
    // place.
    ASSERT_TRUE(back.Parse(subscribe.Serialize()));
    EXPECT_EQ(back.command, "SUBSCRIBE");
    // Headers are one flat list in which names and values take turns, so two headers make four
    // strings.
    EXPECT_EQ(back.headers, (Headers{"id", "sub-2330", "destination", "/topic/a:b\\c"}));
}

TEST(StompFrameTest, ReadsFrames)
{
    // The texts are std::string because many contain zero bytes. The s suffix keeps the full
    // length of such a literal, where a plain one would be cut at its first zero byte.
    struct Case {
        const char* name;
        std::string text;
        std::string command;
        Headers headers;
        std::string body;
    } cases[] = {
        {"message", "MESSAGE\nsubscription:sub-1\ndestination:/t\n\n{\"a\":1}\0"s, "MESSAGE",
         {"subscription", "sub-1", "destination", "/t"}, "{\"a\":1}"},
        {"lone LF (heart-beat)", "\n", "", {}, ""},
        {"CR LF heart-beats", "\r\n\r\n", "", {}, ""},
        {"empty", "", "", {}, ""},
        {"CR LF frame", "CONNECTED\r\nversion:1.1\r\nheart-beat:10000,10000\r\n\r\n\0"s, "CONNECTED",
         {"version", "1.1", "heart-beat", "10000,10000"}, ""},
        {"colons in values", "MESSAGE\ndestination:/a:b:c\ntime::09:00\n\nx\0"s, "MESSAGE",
         {"destination", "/a:b:c", "time", ":09:00"}, "x"},
        {"escapes", "MESSAGE\nk\\cey:a\\nb\\\\c\\rd\\q\n\n\0"s, "MESSAGE",
         {"k:ey", "a\nb\\c\rd\\q"}, ""},
        {"no escapes in CONNECTED", "CONNECTED\nserver:a\\cb\n\n\0"s, "CONNECTED",
         {"server", "a\\cb"}, ""},
        {"body lines kept", "MESSAGE\n\nline1\nline2\r\nline3\0"s, "MESSAGE", {},
         "line1\nline2\r\nline3"},
        {"content-length with zero bytes", "MESSAGE\ncontent-length:5\n\na\0b\0c\0\n"s, "MESSAGE",
         {"content-length", "5"}, "a\0b\0c"s},
        {"no terminator", "MESSAGE\n\nbody", "MESSAGE", {}, "body"},
        // A content-length reaching exactly the end of the text, with or without its zero byte.
        {"content-length to the end", "MESSAGE\ncontent-length:4\n\nbody"s, "MESSAGE", {"content-length", "4"}, "body"},
        {"content-length to the zero byte", "MESSAGE\ncontent-length:4\n\nbody\0"s, "MESSAGE",
         {"content-length", "4"}, "body"},
        {"leading heart-beats", "\n\nRECEIPT\nreceipt-id:7\n\n\0\n"s, "RECEIPT", {"receipt-id", "7"},
         ""},
        {"header without colon", "ERROR\nmessage\n\n\0"s, "ERROR", {"message", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StompFrame frame;
        size_t position = 0;
        // Heart-beats and empty text also parse with success. They leave the command empty, which
        // is how a caller can tell them from a real frame.
        EXPECT_TRUE(frame.Parse(c.text, &position));
        EXPECT_EQ(frame.command, c.command);
        EXPECT_EQ(frame.headers, c.headers);
        // With a content-length the body is taken by count, so zero bytes inside it are kept: "a",
        // zero, "b", zero, "c" is 5 bytes. Without one the body ends at the first zero byte or at
        // the end of the text.
        EXPECT_EQ(frame.body, c.body);
        // Parse moves the position past the frame, its zero byte and the line ends that follow, so
        // nothing is left over to be read as another frame.
        EXPECT_EQ(position, c.text.size());
    }
}

TEST(StompFrameTest, RepeatedHeadersAndLookups)
{
    StompFrame frame;
    ASSERT_TRUE(frame.Parse("MESSAGE\nsubscription:first\nsubscription:second\n\n\0"s));
    bool found = false;
    // When a header is repeated, the first one counts, as STOMP lays down.
    EXPECT_EQ(frame.Header("subscription", &found), "first");
    EXPECT_TRUE(found);
    // A missing header gives empty text. The flag is still true from the lookup before, so this
    // also shows that a miss sets it to false.
    EXPECT_EQ(frame.Header("destination", &found), "");
    EXPECT_FALSE(found);
}

// A lookup reads names only: a value that spells a header's name is neither
// taken for that header nor makes the header after it its value.
TEST(StompFrameTest, ALookupMatchesNamesNeverValues)
{
    // In the flat list the first case reads subscription, destination, destination, /t. A search
    // through all the strings would stop at the second and return the third, where the right
    // answer is the fourth.
    struct Case {
        const char* name;
        std::string text;
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"a value naming the next header", "MESSAGE\nsubscription:destination\ndestination:/t\n\n\0"s, "destination",
         true, "/t"},
        {"a value naming a header that is not there", "MESSAGE\nid:receipt\nack:auto\n\n\0"s, "receipt", false, ""},
        {"a value naming an earlier header", "MESSAGE\nack:auto\nid:ack\nx:y\n\n\0"s, "ack", true, "auto"},
        {"a value spelling content-length", "MESSAGE\nmessage:content-length\nx:4\n\nbody\0"s, "content-length",
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StompFrame frame;
        ASSERT_TRUE(frame.Parse(c.text));
        // The flag starts as the opposite of what is expected, so the check passes only if Header
        // writes it.
        bool found = !c.found;
        EXPECT_EQ(frame.Header(c.key, &found), c.value);
        EXPECT_EQ(found, c.found);
    }
}

TEST(StompFrameTest, TwoFramesInOneMessage)
{
    // The first frame takes 28 bytes with its zero byte, and a line end follows it. The second has
    // a content-length, so both ways of finding the end of a body are used in one text.
    std::string text = "MESSAGE\ndestination:/a\n\none\0\n"s +
                       "MESSAGE\ndestination:/b\ncontent-length:3\n\ntwo\0"s;
    StompFrame frame;
    size_t position = 0;
    ASSERT_TRUE(frame.Parse(text, &position));
    EXPECT_EQ(frame.Header("destination"), "/a");
    EXPECT_EQ(frame.body, "one");
    // A position short of the end tells the caller that there is more to read. Passing it back in
    // continues from there.
    ASSERT_LT(position, text.size());
    ASSERT_TRUE(frame.Parse(text, &position));
    // The same frame object is used again. As the first match counts in a lookup, "/b" shows that
    // the headers of the frame before were dropped.
    EXPECT_EQ(frame.Header("destination"), "/b");
    EXPECT_EQ(frame.body, "two");
    EXPECT_EQ(position, text.size());
}

TEST(StompFrameTest, BrokenFramesFailWithoutHanging)
{
    // Three texts end before the blank line that closes the headers. The other two promise more
    // body than there is: "short" has 5 bytes, so even a content-length of 6 is too long.
    for (const std::string& text :
         {std::string("MESSAGE"), std::string("MESSAGE\ndestination:/a"), std::string("MESSAGE\ncontent-length:50\n\nshort"),
          std::string("MESSAGE\ncontent-length:6\n\nshort"),
          std::string("MESSAGE\nkey:value\n")}) {
        SCOPED_TRACE(text);
        StompFrame frame;
        size_t position = 0;
        EXPECT_FALSE(frame.Parse(text, &position));
        // The position moves to the end on failure too, so a caller that reads until the text is
        // used up does not loop on a broken frame.
        EXPECT_EQ(position, text.size());
    }
    // A content-length that is not a number falls back to the zero byte.
    StompFrame frame;
    ASSERT_TRUE(frame.Parse("MESSAGE\ncontent-length:-1\n\nab\0"s));
    EXPECT_EQ(frame.body, "ab");
}

}  // namespace
