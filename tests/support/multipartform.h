#pragma once
// Reads back a multipart/form-data body as the server received it, so tests
// can check each part's name, file name and exact bytes.
#include <string>
#include <vector>

struct MultipartPart {
    std::string name;
    std::string fileName;
    std::string bytes;
};

// The value of a parameter (name="value") inside a part header; "" when absent.
inline std::string MultipartHeaderValue(const std::string& head, const std::string& key)
{
    std::string marker = key + "=\"";
    size_t at = 0;
    while ((at = head.find(marker, at)) != std::string::npos) {
        // "name=" must not match the tail of "filename=".
        if (at == 0 || head[at - 1] == ' ' || head[at - 1] == ';')
            break;
        at += marker.size();
    }
    if (at == std::string::npos)
        return {};
    size_t start = at + marker.size();
    size_t end = head.find('"', start);
    return end == std::string::npos ? std::string() : head.substr(start, end - start);
}

// The parts of body, split at the boundary the content type names; empty when
// the body is not a well-formed multipart body (no closing delimiter, say).
inline std::vector<MultipartPart> ParseMultipart(const std::string& body, const std::string& contentType)
{
    std::vector<MultipartPart> parts;
    size_t mark = contentType.find("boundary=");
    if (mark == std::string::npos)
        return parts;
    const std::string delimiter = "--" + contentType.substr(mark + 9);
    if (body.compare(0, delimiter.size() + 2, delimiter + "\r\n") != 0)
        return parts;
    size_t at = delimiter.size() + 2;
    for (;;) {
        size_t headEnd = body.find("\r\n\r\n", at);
        if (headEnd == std::string::npos)
            return {};
        size_t next = body.find("\r\n" + delimiter, headEnd + 4);
        if (next == std::string::npos)
            return {};
        std::string head = body.substr(at, headEnd - at);
        parts.push_back({MultipartHeaderValue(head, "name"), MultipartHeaderValue(head, "filename"),
                         body.substr(headEnd + 4, next - headEnd - 4)});
        at = next + 2 + delimiter.size();
        if (body.compare(at, 4, "--\r\n") == 0 && at + 4 == body.size())
            return parts;
        if (body.compare(at, 2, "\r\n") != 0)
            return {};
        at += 2;
    }
}

// The first part called name, or null.
inline const MultipartPart* FindMultipartPart(const std::vector<MultipartPart>& parts, const std::string& name)
{
    for (const MultipartPart& part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}
