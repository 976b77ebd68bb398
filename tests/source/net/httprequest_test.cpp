// Request bodies and the connection's bookkeeping, without the network.
#include <gtest/gtest.h>

#include "httptesting.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"
#include "source/net/imagecache.h"
#include "support/tempfolder.h"

#include <set>

namespace {

// Checks how HTTPRequest turns parameters, files and raw text into a body, content type and
// headers, and how HTTPConnection tracks requests without a network. Parameters and files are
// collected first; building then picks a form, multipart/form-data or multipart/related body, kept
// in memory or written to a file in the ImageCache folder. The connection tests follow reference
// counts and completion callbacks through Send, Finish, Cancel and CancelAll. Reference counts
// matter throughout, since a sent request belongs partly to the connection.
const std::string kBoundaryLine = "--------------0x0x0x0x0x0x0x0x\r\n";
const std::string kClosingLine = "--------------0x0x0x0x0x0x0x0x--\r\n";
// The boundary named here has 12 dashes. Delimiter lines in the body put "--" before it, hence 14
// dashes above, and the closing line adds "--" at the end as well.
const std::string kMultipartForm = "multipart/form-data; boundary=------------0x0x0x0x0x0x0x0x";
const std::string kFormType = "application/x-www-form-urlencoded; charset=UTF-8";

// A request with the creator's reference held by the test.
RefPtr<HTTPRequest> NewRequest(const std::string& url = "https://host.example/x", int get = 0, bool raw = false,
                               bool multipart = false)
{
    // Adopt takes over the reference that new gives. Adding another would leave one that nobody
    // drops.
    return RefPtr<HTTPRequest>::Adopt(new HTTPRequest(url, get, raw, multipart));
}

class BodyTest : public ::testing::Test {
protected:
    // Body files are created in the cache folder, so it is pointed at this test's own temporary
    // folder.
    void SetUp() override { ImageCache::Init(nullptr, folder.Path()); }
    // Runs before the folder member is destroyed, so the cache path is changed while that folder
    // object still exists.
    void TearDown() override { ImageCache::Init(nullptr, ""); }

    TempFolder folder;
};

TEST(UrlEncodeTest, EncodesByteByByte)
{
    // The flag only decides how a space is written; other bytes outside letters, digits and "~.-_"
    // become %XX in upper case. A two-byte UTF-8 character gives two escapes. The string with a
    // NUL byte needs its explicit length, or it would end before the first byte.
    struct Case {
        std::string in;
        bool percent20;
        std::string out;
    } cases[] = {
        {"a b", false, "a+b"},
        {"a b", true, "a%20b"},
        {"1&2", false, "1%262"},
        {"\xC3\xA9", false, "%C3%A9"},
        {"~.-_AZaz09", false, "~.-_AZaz09"},
        {"/?=+%", false, "%2F%3F%3D%2B%25"},
        {std::string("\0\xff", 2), false, "%00%FF"},
        {"", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HTTPRequest::UrlEncode(c.in, c.percent20), c.out) << c.in;
}

TEST_F(BodyTest, FormBodyJoinsEncodedPairs)
{
    auto r = NewRequest();
    r->AddParameter("q", "a b", false);
    r->AddParameter("x", "1&2", false);
    // GetBody builds the body on demand; no BuildBody call is needed first.
    EXPECT_EQ(r->GetBody(), "q=a+b&x=1%262");
    EXPECT_EQ(r->GetContentType(), kFormType);
    EXPECT_TRUE(r->bodyBuilt);
    EXPECT_EQ(r->isGet, 0);
}

TEST_F(BodyTest, NoParametersGiveAnEmptyFormBody)
{
    auto r = NewRequest("https://h/x", 1);
    EXPECT_EQ(r->GetBody(), "");
    EXPECT_EQ(r->GetContentType(), kFormType);
    // Building an empty form body leaves a GET a GET, while the JSON and multipart bodies below
    // clear the flag.
    EXPECT_EQ(r->isGet, 1);
}

TEST_F(BodyTest, ParametersReplaceOrRepeat)
{
    auto r = NewRequest();
    r->AddParameter("a", "1", false);
    r->AddParameter("a", "2", false);
    // The list is flat, name then value, so two strings are one pair. With false as the last
    // argument an existing name gets the new value; with true another pair is added.
    EXPECT_EQ(r->parameters, (std::vector<std::string>{"a", "2"}));
    r->AddParameter("a", "3", true);
    EXPECT_EQ(r->parameters, (std::vector<std::string>{"a", "2", "a", "3"}));

    std::string name, value;
    EXPECT_FALSE(r->GetParameter(-1, name, value));
    // The index counts pairs, not strings: the list holds four strings but only pairs 0 and 1.
    EXPECT_FALSE(r->GetParameter(2, name, value));
    ASSERT_TRUE(r->GetParameter(1, name, value));
    EXPECT_EQ(value, "3");
    // With repeated names the first pair wins, so this gives "2" and not "3". Names are matched
    // with case.
    ASSERT_TRUE(r->FindParameter("a", value));
    EXPECT_EQ(value, "2");
    EXPECT_FALSE(r->FindParameter("A", value));
}

TEST_F(BodyTest, JsonAndXmlBodiesLoseLineBreaks)
{
    auto r = NewRequest("https://h/x", 1);
    r->SetJsonBody("{\"a\":\"line\r\none\",\r\n\"b\":1}\n");
    // CR and LF are removed inside string values too, so "line" and "one" are joined without a
    // space.
    EXPECT_EQ(r->body, "{\"a\":\"lineone\",\"b\":1}");
    EXPECT_EQ(r->contentType, "application/json; charset=UTF-8");
    // The request was created as a GET; setting a body clears that flag.
    EXPECT_EQ(r->isGet, 0);
    EXPECT_TRUE(r->bodyBuilt);
    EXPECT_EQ(r->headers, "");

    // A second body replaces the first one and its content type instead of adding to it.
    r->SetXmlBody("<a>\r\n</a>");
    EXPECT_EQ(r->body, "<a></a>");
    EXPECT_EQ(r->contentType, "text/xml; charset=UTF-8");
}

TEST_F(BodyTest, AddFileMeasuresAndNamesThePart)
{
    auto r = NewRequest();
    std::string path = folder.Write("sub/Photo.JPG", "12345");
    HTTPRequest::FilePart part;
    // A file that cannot be found is refused and leaves no part in the list.
    EXPECT_FALSE(r->AddFile("f", folder / "missing.bin", false, &part));
    EXPECT_TRUE(r->files.empty());

    ASSERT_TRUE(r->AddFile("f", path, false, &part));
    EXPECT_EQ(part.fileName, "Photo.JPG");
    EXPECT_EQ(part.size, 5);
    EXPECT_EQ(part.localPath, path);
    std::string other = folder.Write("b.bin", "xy");
    // The same part name without the repeat flag replaces the earlier part, so the list still has
    // one entry. The true passed below adds a second.
    ASSERT_TRUE(r->AddFile("f", other, false));
    ASSERT_EQ(r->files.size(), 1u);
    EXPECT_EQ(r->files[0].fileName, "b.bin");
    ASSERT_TRUE(r->AddFile("f", other, true));
    EXPECT_EQ(r->files.size(), 2u);
}

TEST_F(BodyTest, FormDataWithAFileIsStreamedFromABodyFile)
{
    auto r = NewRequest();
    r->AddParameter("a", "1", false);
    ASSERT_TRUE(r->AddFile("f", folder.Write("x.bin", "AB"), false));
    r->headers = "Authorization:Bearer t";
    r->BuildBody();

    std::string expected = kBoundaryLine + "Content-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n" + kBoundaryLine +
                           "Content-Disposition: form-data; name=\"f\"; filename=\"x.bin\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\nAB\r\n" +
                           kClosingLine;
    ASSERT_EQ(expected.size(), 251u);
    ASSERT_FALSE(r->bodyFile.empty());
    // rfind with position 0 can only match at the start, so this checks the prefix of the path.
    EXPECT_EQ(r->bodyFile.rfind(folder.Path() + "/http_post_", 0), 0u) << r->bodyFile;
    EXPECT_EQ(ReadWholeFile(r->bodyFile), expected);
    // The content lives in the file alone; the in-memory body stays empty.
    EXPECT_EQ(r->body, "");
    // The new header is joined to the caller's own with CRLF, and no line break follows the last
    // one.
    EXPECT_EQ(r->headers, "Authorization:Bearer t\r\nContent-Length: 251");
    EXPECT_EQ(r->contentType, kMultipartForm);
    EXPECT_EQ(r->isGet, 0);
    std::remove(r->bodyFile.c_str());
}

TEST_F(BodyTest, OneUnnamedFileMakesARelatedBodyWithAJsonPart)
{
    auto r = NewRequest();
    r->AddParameter("k", "v", false);
    ASSERT_TRUE(r->AddFile("", folder.Write("d.bin", "Z"), false));
    r->BuildBody();
    // Exactly one file with an empty part name selects the related form. The parameters become one
    // JSON object in the first part, which ends with an extra blank line, and neither part has a
    // Content-Disposition.
    std::string expected = kBoundaryLine + "Content-Type: application/json; charset=UTF-8\r\n\r\n{\"k\":\"v\"}\r\n\r\n" +
                           kBoundaryLine + "Content-Type: application/octet-stream\r\n\r\nZ\r\n" + kClosingLine;
    EXPECT_EQ(ReadWholeFile(r->bodyFile), expected);
    EXPECT_EQ(r->contentType, "multipart/related; boundary=------------0x0x0x0x0x0x0x0x");
    std::remove(r->bodyFile.c_str());

    // The same with a part name is form-data.
    auto named = NewRequest();
    named->AddParameter("k", "v", false);
    // Uses the d.bin written for the first request; only the part name differs, and that alone
    // changes the content type.
    ASSERT_TRUE(named->AddFile("p", folder / "d.bin", false));
    named->BuildBody();
    EXPECT_EQ(named->contentType, kMultipartForm);
    std::remove(named->bodyFile.c_str());
}

TEST_F(BodyTest, TwoUnnamedFilesAreFormDataWithEmptyNames)
{
    auto r = NewRequest();
    // The repeat flag matters: both parts have the same empty name, so without it the second would
    // replace the first and leave a single unnamed file, the related case.
    ASSERT_TRUE(r->AddFile("", folder.Write("1.bin", "1"), true));
    ASSERT_TRUE(r->AddFile("", folder.Write("2.bin", "2"), true));
    r->BuildBody();
    std::string body = ReadWholeFile(r->bodyFile);
    EXPECT_NE(body.find("name=\"\"; filename=\"1.bin\""), std::string::npos);
    EXPECT_NE(body.find("name=\"\"; filename=\"2.bin\""), std::string::npos);
    EXPECT_EQ(r->contentType, kMultipartForm);
    std::remove(r->bodyFile.c_str());
}

TEST_F(BodyTest, MultipartFlagWithoutFilesStaysInMemory)
{
    // The multipart flag alone selects form-data. With no file to stream, the body stays in
    // memory, and the GET flag is still cleared.
    auto r = NewRequest("https://h/x", 1, false, true);
    r->AddParameter("a", "1", false);
    r->BuildBody();
    std::string expected = kBoundaryLine + "Content-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n" + kClosingLine;
    EXPECT_EQ(r->body, expected);
    EXPECT_TRUE(r->bodyFile.empty());
    // With no earlier headers the length stands alone, without a leading CRLF.
    EXPECT_EQ(r->headers, "Content-Length: " + std::to_string(expected.size()));
    EXPECT_EQ(r->contentType, kMultipartForm);
    EXPECT_EQ(r->isGet, 0);
}

TEST_F(BodyTest, BodyFileThatCannotBeMadeFallsBackToMemory)
{
    // The cache folder does not exist: the body is built in memory instead.
    ImageCache::Init(nullptr, folder / "missing/folder");
    auto r = NewRequest();
    ASSERT_TRUE(r->AddFile("f", folder.Write("x.bin", "AB"), false));
    r->BuildBody();
    EXPECT_TRUE(r->bodyFile.empty());
    // Part for part the same layout as the streamed body, only held in memory. There is no
    // parameter part because none was added.
    EXPECT_EQ(r->body, kBoundaryLine +
                           "Content-Disposition: form-data; name=\"f\"; filename=\"x.bin\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\nAB\r\n" +
                           kClosingLine);
}

TEST_F(BodyTest, PartHeadersCannotBeBrokenByNames)
{
    auto r = NewRequest("https://h/x", 0, false, true);
    // Written raw, the quote would end the name and the CRLF would start a header line of its own.
    // The quote, CR and LF become %22, %0D and %0A, while the colon and space stay as they are.
    r->AddParameter("a\"\r\nX-Evil: 1", "v", false);
    r->BuildBody();
    EXPECT_NE(r->body.find("name=\"a%22%0D%0AX-Evil: 1\""), std::string::npos) << r->body;

    auto related = NewRequest();
    related->AddParameter("k\"", "v\n", false);
    ASSERT_TRUE(related->AddFile("", folder.Write("z.bin", "Z"), false));
    related->BuildBody();
    // In the related form names and values go into JSON, so the quote and the line feed get JSON
    // escapes instead of percent codes.
    EXPECT_NE(ReadWholeFile(related->bodyFile).find("{\"k\\\"\":\"v\\n\"}"), std::string::npos);
    std::remove(related->bodyFile.c_str());
}

TEST(BodyFileNameTest, NamesRotateThroughTen)
{
    std::vector<std::string> names;
    // The counter is static and earlier tests may have advanced it, so the first number is not
    // assumed. Eleven names are enough to see one full turn, wherever it starts.
    for (int i = 0; i < 11; ++i)
        names.push_back(HTTPRequest::NextBodyFileName());
    EXPECT_EQ(names[10], names[0]);
    std::set<std::string> distinct(names.begin(), names.begin() + 10);
    EXPECT_EQ(distinct.size(), 10u);
    for (size_t i = 1; i < names.size(); ++i) {
        // The prefix "http_post_" is 10 characters long, so the two digits start at offset 10.
        // After 09 comes 00, which the modulo below allows for.
        int before = std::stoi(names[i - 1].substr(10, 2));
        int now = std::stoi(names[i].substr(10, 2));
        EXPECT_EQ(now, (before + 1) % 10) << names[i];
        EXPECT_EQ(names[i].substr(0, 10) + names[i].substr(12), "http_post_.body");
    }
}

TEST(RequestTest, NoCurrentContextLeavesItEmpty)
{
    auto r = NewRequest();
    EXPECT_FALSE(r->context);
    EXPECT_EQ(r->state.load(), HTTPRequest::kCreated);
    EXPECT_EQ(r->resultKind, HTTPRequest::kNoResult);
}

TEST(RequestTest, AppendBodyIgnoresNonPositiveCounts)
{
    auto r = NewRequest();
    // Without a count the whole text is added. A count of 1 takes only the "c" of "cd", which
    // gives "abc".
    r->AppendBody("ab");
    r->AppendBody("cd", 0);
    r->AppendBody("cd", -3);
    r->AppendBody("cd", 1);
    EXPECT_EQ(r->body, "abc");
}

// The connection's own part, with no transport behind it.
class ConnectionTest : public ::testing::Test {
protected:
    HTTPConnection connection;
    CompletionLog log;
};

TEST_F(ConnectionTest, ResultSetters)
{
    auto r = NewRequest();
    connection.SetResultText(r.Get(), "text");
    EXPECT_EQ(r->resultKind, HTTPRequest::kText);
    EXPECT_EQ(r->ResultText(), "text");
    // Four characters plus a closing NUL. The buffer is one byte longer than the text, so its size
    // must not be taken as the result's length.
    EXPECT_EQ(r->result.size(), 5u);
    EXPECT_EQ(r->result[4], 0);
    int32_t w = 0, h = 0;
    EXPECT_FALSE(r->GetImageSize(w, h));

    const uint8_t data[] = {1, 0, 2};
    connection.SetResultData(r.Get(), data, 3);
    EXPECT_EQ(r->resultKind, HTTPRequest::kData);
    // The zero in the middle does not end the data: the view goes by the stored length and gives 3
    // bytes, without the added NUL.
    EXPECT_EQ(r->ResultView(), std::string("\1\0\2", 3));
    EXPECT_EQ(r->result[3], 0) << "data is followed by a NUL too";
    EXPECT_FALSE(r->GetImageSize(w, h));

    const uint8_t pixels[2 * 3 * 4] = {};
    // With a pixel type other than kRgba the width and height are kept but no pixels are stored.
    // The text and data results above, in contrast, report no image size.
    connection.SetResultImage(r.Get(), pixels, 2, 3, 3);
    EXPECT_EQ(r->resultKind, HTTPRequest::kImage);
    EXPECT_EQ(r->resultSize, 0);
    EXPECT_TRUE(r->result.empty());
    ASSERT_TRUE(r->GetImageSize(w, h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    // 2 x 3 pixels at 4 bytes each give 24.
    connection.SetResultImage(r.Get(), pixels, 2, 3, HTTPRequest::kRgba);
    EXPECT_EQ(r->resultSize, 24);
    // 65536 x 65536 x 4 is 17179869184 bytes, whose low 32 bits are zero, so the size must be
    // worked out in a wider type. The source array has only 24 bytes, so the refusal has to come
    // before any copying.
    connection.SetResultImage(r.Get(), pixels, 0x10000, 0x10000, HTTPRequest::kRgba);
    EXPECT_EQ(r->resultSize, 0) << "a size past 2 GB makes no buffer";

    r->FreeResult();
    EXPECT_EQ(r->resultKind, 0);
    EXPECT_EQ(r->resultWidth, 0);
    EXPECT_EQ(r->pixelType, 0);
}

TEST_F(ConnectionTest, SendListsOnceAndTakesTheCreatorsReference)
{
    auto* r = new HTTPRequest("https://h/x", 1, false, false);
    // Needed to read the request after Finish, which drops both the creator's and the list's
    // reference.
    r->AddRef();    // the test's own
    ASSERT_TRUE(connection.Send(r));
    EXPECT_EQ(r->state.load(), HTTPRequest::kSent);
    // Sending a listed request again is refused and takes no reference, so the count below is
    // still 3.
    EXPECT_FALSE(connection.Send(r));
    EXPECT_EQ(connection.IndexOf(r), 0);
    EXPECT_EQ(r->RefCount(), 3);    // creator (taken over), list, test

    connection.Finish(r, HTTPRequest::kDone, 200);
    EXPECT_EQ(connection.IndexOf(r), -1);
    EXPECT_EQ(r->RefCount(), 1);
    // Finishing an unlisted request stores and calls back, dropping nothing.
    r->SetCompletionCallback(log.Callback());
    // The request is no longer listed, so the count stays at 1, yet the new state and status still
    // reach the callback.
    connection.Finish(r, HTTPRequest::kFailed, 404);
    EXPECT_EQ(r->RefCount(), 1);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.First().state, HTTPRequest::kFailed);
    EXPECT_EQ(log.First().status, 404);
    r->Release();
}

TEST_F(ConnectionTest, CancelEndsOnceWithStateFive)
{
    auto* r = new HTTPRequest("https://h/x", 1, false, false);
    r->SetCompletionCallback(log.Callback());
    ASSERT_TRUE(connection.Send(r));
    // Taken after Send, when the creator's reference already belongs to the connection, so this
    // adds one that outlives Cancel.
    RefPtr<HTTPRequest> keep(r);
    EXPECT_TRUE(connection.Cancel(r));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.First().state, HTTPRequest::kCancelled);
    EXPECT_EQ(log.First().status, 0);
    EXPECT_EQ(connection.IndexOf(r), -1);
    // The request left the list with the first Cancel. A second one returns false and must not
    // call back again.
    EXPECT_FALSE(connection.Cancel(r));
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(r->RefCount(), 1);
}

TEST_F(ConnectionTest, CancelAllDropsEverythingSilently)
{
    RefPtr<HTTPRequest> kept[3];
    for (auto& k : kept) {
        auto* r = new HTTPRequest("https://h/x", 1, false, false);
        r->SetCompletionCallback(log.Callback());
        ASSERT_TRUE(connection.Send(r));
        // Assigning the raw pointer adds a reference, which keeps the request readable once the
        // connection has let go.
        k = r;
    }
    // Unlike Cancel, this runs no callback and leaves the state at kSent, so code waiting for a
    // completion will not hear of it.
    connection.CancelAll();
    EXPECT_EQ(connection.LiveCount(), 0u);
    EXPECT_EQ(log.Count(), 0u);
    for (auto& k : kept) {
        EXPECT_EQ(k->RefCount(), 1);
        EXPECT_EQ(k->state.load(), HTTPRequest::kSent);
    }
}

TEST(UrlTest, HostSchemeAndReplacements)
{
    EXPECT_EQ(GetUrlHost("https://a.example:8443/x/y"), "a.example:8443");
    // The host, with its port if there is one, is only found between "://" and a following slash.
    // Without that slash or without a scheme the result is empty.
    EXPECT_EQ(GetUrlHost("https://a.example"), "");
    EXPECT_EQ(GetUrlHost("a.example/x"), "");
    EXPECT_EQ(GetUrlScheme("wss://a/b"), "wss");
    EXPECT_EQ(GetUrlScheme("a/b"), "");

    HTTPConnection connection;
    connection.AddUrlReplacement("https://old.example/", "https://new.example/");
    // A second entry for the same old prefix takes the place of the first.
    connection.AddUrlReplacement("https://old.example/", "https://newer.example/");
    std::string url = "https://old.example/a?b=https://old.example/";
    EXPECT_TRUE(connection.ApplyUrlReplacement(url));
    // Only the start of the address is replaced; the same text in the query stays.
    EXPECT_EQ(url, "https://newer.example/a?b=https://old.example/");
    std::string other = "https://else.example/";
    EXPECT_FALSE(connection.ApplyUrlReplacement(other));
    // Both sides of a replacement count: the new host and the one it stands in for.
    EXPECT_TRUE(connection.IsReplacementHost("https://newer.example/z"));
    EXPECT_TRUE(connection.IsReplacementHost("https://old.example/z"));
    EXPECT_FALSE(connection.IsReplacementHost("https://else.example/z"));

    auto* r = new HTTPRequest("https://old.example/q", 1, false, false);
    RefPtr<HTTPRequest> keep(r);
    ASSERT_TRUE(connection.Send(r));
    // Send rewrites the request's own url field, so callers reading it afterwards see the replaced
    // address.
    EXPECT_EQ(r->url, "https://newer.example/q");
    connection.CancelAll();
}

}  // namespace
