#pragma once
#include "Vexo/base/asynctask.h"
#include "Vexo/base/refcountable.h"

#include <cstdint>
#include <string>

class HTTPConnection;
class HTTPConnectionImp;
class HTTPRequest;

// Performs one request on a worker: builds its body, runs the exchange,
// turns the reply into a text, image or data result and finishes the request
// through its connection. Runs once; the scheduler drops it afterwards.
class HTTPRequestTask : public AsyncTask {
public:
    HTTPRequestTask(HTTPConnectionImp* connection, HTTPRequest* request);
    ~HTTPRequestTask() override;

    // Always true; the request ends in state 2 (status 200), 3 or, when a
    // cancel came first, is left to whoever cancelled it.
    bool Run() override;

    // Picture type of an image content type: 5 jpeg, 4 png, 3 gif, 1 bmp, 0 other.
    static int ImageTypeOfContent(const std::string& contentType);
    // Whether a status-200 reply of this content type is a text result.
    static bool IsTextContent(const std::string& contentType);
    // Turns the bytes of a status-200 reply into the request's result
    // through the connection's setters: data when raw, text for "text...",
    // pixels (top row first) for jpeg, png, gif and bmp pictures, data for
    // anything else; nothing for other picture types, pictures that do not
    // decode, or no bytes where data would be stored.
    static void StoreReply(HTTPConnection& connection, HTTPRequest* request, const std::string& contentType,
                           const uint8_t* bytes, size_t size);

private:
    static void StoreImage(HTTPConnection& connection, HTTPRequest* request, int type, const uint8_t* bytes,
                           size_t size);

    HTTPConnectionImp* connection_ = nullptr;
    RefPtr<HTTPRequest> request_;
};
