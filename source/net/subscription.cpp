/*
 * Unwraps message bodies for the subclass parsers and unpacks the compressed history they store in
 * raw_. ParseContent passes the content text to the virtual ParseBody, which may set raw_ and then
 * call DecodeRows. A non-empty raw_ therefore means a payload still waiting to be decoded.
 */
#include "source/net/subscription.h"

#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/gzip.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

void AppendRow(std::vector<std::string>& rows, const std::string& text, size_t from, size_t to)
{
    std::string row = text.substr(from, to - from);
    row.erase(std::remove(row.begin(), row.end(), '"'), row.end());
    rows.push_back(std::move(row));
}

}  // namespace

void Subscription::Reset()
{
    raw_.clear();
}

void Subscription::ClearHistory()
{
    raw_.clear();
}

void Subscription::ParseContent(const std::string& body)
{
    MarkupNode root;
    if (!JsonDocument(&root).Parse(body))
        return;
    MarkupNode* content = root.FindChild("content");
    if (!content || content->Value().empty())
        return;
    // Holds the result of the last content handed over; bodies dropped above leave it as it was.
    parsed_ = ParseBody(content->Value());
}

void Subscription::DecodeRows(std::vector<std::string>& rows)
{
    if (raw_.empty())
        return;
    std::string bytes = Base64Decode(raw_);
    if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
        return;
    std::vector<uint8_t> inflated;
    // A stream broken in the middle still gives the rows inflated before it.
    GzipDecompress(bytes.data(), static_cast<uint32_t>(bytes.size()), inflated);
    if (inflated.empty())
        return;
    std::string text(inflated.begin(), inflated.end());
    size_t n = text.size();
    rows.clear();
    // Skips the opening "[[". In [["a",1],["b",2]] the separator is found at 7, giving a,1; the
    // next row starts at 10 and ends before the final "]]", giving b,2.
    size_t start = 2;
    size_t p = n > start ? text.find("],[", start) : std::string::npos;
    while (p != std::string::npos) {
        if (p != start)
            AppendRow(rows, text, start, p);
        start = p + 3;
        p = start + 3 <= n ? text.find("],[", start) : std::string::npos;
    }
    if (start < n) {
        size_t end = n - start >= 2 ? n - 2 : n;
        AppendRow(rows, text, start, end);
    }
    // Emptied only on success, which tells callers that the rows are current.
    raw_.clear();
}
