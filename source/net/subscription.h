#pragma once
#include <string>
#include <vector>

// The data behind one real-time feed key. A feed client creates one object
// per key on the key's first message, hands it every message body and
// broadcasts its data event; screens look the object up again each time they
// read it. An object has no lock of its own: it is parsed during its client's
// tick (under the client's socket lock) and read on the main thread.
class Subscription {
public:
    Subscription() = default;
    virtual ~Subscription() = default;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // True until data has arrived.
    virtual bool IsEmpty() const = 0;
    // Empties the raw payload; subclasses also their parsed fields.
    virtual void Reset();
    virtual void ClearHistory();
    // A message body of the form {"content": "..."}: a non-empty content is
    // handed to ParseBody; a body that is not JSON changes nothing.
    virtual void ParseContent(const std::string& body);
    virtual bool IsRawEmpty() const { return raw_.empty(); }
    // Turns the raw payload (Base64 of zlib or gzip data holding a JSON array
    // of arrays) into rows of comma-separated values without quotes. An
    // undecodable payload stays in place and leaves rows untouched.
    virtual void DecodeRows(std::vector<std::string>& rows);
    // The subclass's parser of one payload.
    virtual bool ParseBody(const std::string& text) = 0;

    void SetKey(const std::string& key) { key_ = key; }
    const std::string& Key() const { return key_; }
    bool Parse(const std::string& text) { return ParseBody(text); }
    bool Parsed() const { return parsed_; }
    const std::string& Raw() const { return raw_; }
    void SetRaw(std::string raw) { raw_ = std::move(raw); }
    const std::vector<std::string>& PendingRows() const { return pendingRows_; }

protected:
    std::string key_;
    std::string raw_;
    std::vector<std::string> pendingRows_;
    bool parsed_ = false;
};
