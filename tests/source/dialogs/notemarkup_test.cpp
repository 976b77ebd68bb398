// The notes' text made into HTML: addresses become links, everything else
// shows as written.
#include "source/dialogs/notemarkup.h"

#include <gtest/gtest.h>

namespace {

TEST(NoteMarkupTest, LinkifyMakesLinksOfAddressesAndEscapesTheRest)
{
    const struct {
        const char* text;
        const char* html;
    } cases[] = {
        {"a http://x.y/p?a=1&b=2.", "a <a href=\"http://x.y/p?a=1&b=2.\">http://x.y/p?a=1&b=2.</a>"},
        {"xhttp://x", "xhttp://x"},
        {"WWW.x.com", "<a href=\"https://WWW.x.com\">WWW.x.com</a>"},
        {"HTTPS://A.b/C ok", "<a href=\"HTTPS://A.b/C\">HTTPS://A.b/C</a> ok"},
        {"<b>&\"\r\n", "&lt;b&gt;&amp;&quot;<br>"},
        {"go https://x.tw/路", "go <a href=\"https://x.tw/\">https://x.tw/</a>路"},
        {"(www.a.b),http://c<d>", "(<a href=\"https://www.a.b\">www.a.b</a>),<a href=\"http://c\">http://c</a>&lt;d&gt;"},
        {"1www.a 2https://b", "1www.a 2https://b"},
        {"http://", "<a href=\"http://\">http://</a>"},
        {"", ""},
        {"plain\ntext", "plain<br>text"},
        {"a\"b http://q\"x", "a&quot;b <a href=\"http://q\">http://q</a>&quot;x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        LinkifyHtml(text);
        EXPECT_EQ(text, c.html);
    }
}

TEST(NoteMarkupTest, EscapeWorksInItsRangeAndAnswersItsNewEnd)
{
    // The range stops before its second number: 3 to 4 holds only the "&", which grows to five
    // characters, so the new end is 3 + 5 = 8. The next call can start from there without escaping
    // that "&amp;" again.
    std::string text = "<a>&<b>";
    EXPECT_EQ(EscapeHtml(text, 3, 4), 8u);
    EXPECT_EQ(text, "<a>&amp;<b>");
    // A range past the end is held to the text.
    const size_t end = EscapeHtml(text, 8, 100);
    EXPECT_EQ(text, "<a>&amp;&lt;b&gt;");
    EXPECT_EQ(end, text.size());
}

} // namespace
