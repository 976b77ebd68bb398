#include "platform/tlssocket.h"

#include "platform/serverenvironment.h"
#include "platform/tcpsocket.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/net_sockets.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// What the record layer reads and writes through: the descriptor, and the
// socket whose deadline bounds the blocking handshake.
struct TlsRecordLink {
    mbedtls_net_context* net = nullptr;
    const BaseSocket* owner = nullptr;
    bool blocking = true;
};

namespace {

// Debian's bundle of the system's trusted certificates, then the folder
// (other distributions keep one file per certificate).
const char* const kSystemBundles[] = {
    "/etc/ssl/certs/ca-certificates.crt",
    "/etc/pki/tls/certs/ca-bundle.crt",
};
const char* const kSystemFolder = "/etc/ssl/certs";

// The largest plaintext one record carries; a write is cut to it so that a
// record left half-sent is always retried with the same length.
constexpr int kMaxRecordPlaintext = 16384;

// Our own send and receive: send never raises SIGPIPE, and a blocking
// descriptor whose time-out runs out fails instead of asking for a retry
// that would wait forever.
int SendBytes(void* context, const unsigned char* bytes, size_t count)
{
    int fd = static_cast<TlsRecordLink*>(context)->net->fd;
    ssize_t sent = send(fd, bytes, count, MSG_NOSIGNAL);
    if (sent >= 0)
        return static_cast<int>(sent);
    bool nonBlocking = (fcntl(fd, F_GETFL, 0) & O_NONBLOCK) != 0;
    if (errno == EINTR || (nonBlocking && (errno == EAGAIN || errno == EWOULDBLOCK)))
        return MBEDTLS_ERR_SSL_WANT_WRITE;
    if (errno == EPIPE || errno == ECONNRESET)
        return MBEDTLS_ERR_NET_CONN_RESET;
    return MBEDTLS_ERR_NET_SEND_FAILED;
}

int ReceiveBytes(void* context, unsigned char* buffer, size_t capacity)
{
    const TlsRecordLink* link = static_cast<TlsRecordLink*>(context);
    int fd = link->net->fd;
    // Blocking (the handshake): a server whose records trickle in gets no
    // more time than the socket's deadline leaves.
    if (link->blocking) {
        if (BaseSocket::WaitFor(fd, POLLIN, link->owner->StepLimitMs()) == 0)
            return MBEDTLS_ERR_SSL_TIMEOUT;
    }
    ssize_t got = recv(fd, buffer, capacity, 0);
    if (got >= 0)
        return static_cast<int>(got);
    bool nonBlocking = (fcntl(fd, F_GETFL, 0) & O_NONBLOCK) != 0;
    if (errno == EINTR || (nonBlocking && (errno == EAGAIN || errno == EWOULDBLOCK)))
        return MBEDTLS_ERR_SSL_WANT_READ;
    if (errno == ECONNRESET)
        return MBEDTLS_ERR_NET_CONN_RESET;
    return MBEDTLS_ERR_NET_RECV_FAILED;
}

std::string ErrorText(const char* step, int code)
{
    char text[160];
    mbedtls_strerror(code, text, sizeof text);
    char line[256];
    std::snprintf(line, sizeof line, "%s: -0x%04x %s", step, static_cast<unsigned>(-code), text);
    return line;
}

// mbedTLS's reasons for refusing a certificate, one line each, joined.
std::string VerifyReasons(uint32_t flags)
{
    char text[1024];
    int length = mbedtls_x509_crt_verify_info(text, sizeof text, "", flags);
    std::string reasons;
    std::string all = length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        if (end > start)
            reasons += (reasons.empty() ? "" : "; ") + all.substr(start, end - start);
        start = end + 1;
    }
    return reasons.empty() ? "not trusted" : reasons;
}

}  // namespace

struct TLSSocket::Contexts {
    mbedtls_net_context net;
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context random;
    mbedtls_x509_crt trusted;
    TlsRecordLink link;

    Contexts()
    {
        mbedtls_net_init(&net);
        mbedtls_ssl_init(&ssl);
        mbedtls_ssl_config_init(&config);
        mbedtls_ctr_drbg_init(&random);
        mbedtls_entropy_init(&entropy);
        mbedtls_x509_crt_init(&trusted);
    }
    ~Contexts()
    {
        mbedtls_net_free(&net);
        mbedtls_ssl_free(&ssl);
        mbedtls_ssl_config_free(&config);
        mbedtls_ctr_drbg_free(&random);
        mbedtls_entropy_free(&entropy);
        mbedtls_x509_crt_free(&trusted);
    }
};

TLSSocket::TLSSocket() : tls_(std::make_unique<Contexts>()) {}

TLSSocket::~TLSSocket()
{
    connected_ = false;
}

bool TLSSocket::Connect(const std::string& host, int port)
{
    if (connected_)
        return true;
    lastError_.clear();
    auto fail = [this](std::string why) {
        lastError_ = std::move(why);
        Close();
        return false;
    };
    if (tls_->net.fd >= 0)
        return fail("a socket connects once");

    // Trust: the system's certificates and our extra file. A bundle with a
    // few unparsable entries still loads the rest (a positive result).
    bool loaded = false;
    for (const char* bundle : kSystemBundles)
        if (access(bundle, R_OK) == 0 && mbedtls_x509_crt_parse_file(&tls_->trusted, bundle) >= 0)
            loaded = true;
    if (!loaded)
        mbedtls_x509_crt_parse_path(&tls_->trusted, kSystemFolder);
    std::string extra = ServerEnvironment::ExtraCaFile();
    if (!extra.empty()) {
        int parsed = mbedtls_x509_crt_parse_file(&tls_->trusted, extra.c_str());
        if (parsed < 0)
            return fail(ErrorText("extra CA file", parsed));
    }

    if (DeadlinePassed())
        return fail("no time left to connect");
    if (BlockingStepsAbandoned())
        return fail("connecting was abandoned");
    int limit = StepLimitMs();
    int fd = TCPSocket::OpenStream(host, port, limit < 0 ? 0 : std::max(limit, 1));
    if (fd < 0)
        return fail("no connection");
    tls_->net.fd = fd;

    int result = mbedtls_ctr_drbg_seed(&tls_->random, mbedtls_entropy_func, &tls_->entropy, nullptr, 0);
    if (result != 0)
        return fail(ErrorText("random seed", result));
    result = mbedtls_ssl_config_defaults(&tls_->config, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM,
                                         MBEDTLS_SSL_PRESET_DEFAULT);
    if (result != 0)
        return fail(ErrorText("configuration", result));
    // TLS 1.2 or later, as on the HTTPS side: a server that offers only
    // 1.0 or 1.1 is refused in its hello.
    mbedtls_ssl_conf_min_version(&tls_->config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
    mbedtls_ssl_conf_authmode(&tls_->config, MBEDTLS_SSL_VERIFY_REQUIRED);
    mbedtls_ssl_conf_ca_chain(&tls_->config, &tls_->trusted, nullptr);
    mbedtls_ssl_conf_rng(&tls_->config, mbedtls_ctr_drbg_random, &tls_->random);
    result = mbedtls_ssl_setup(&tls_->ssl, &tls_->config);
    if (result != 0)
        return fail(ErrorText("setup", result));
    result = mbedtls_ssl_set_hostname(&tls_->ssl, host.c_str());
    if (result != 0)
        return fail(ErrorText("host name", result));
    tls_->link.net = &tls_->net;
    tls_->link.owner = this;
    mbedtls_ssl_set_bio(&tls_->ssl, &tls_->link, SendBytes, ReceiveBytes, nullptr);

    // The descriptor blocks with a time-out, so each step either progresses
    // or fails; the retries only cover interrupted calls.
    do {
        result = mbedtls_ssl_handshake(&tls_->ssl);
    } while ((result == MBEDTLS_ERR_SSL_WANT_READ || result == MBEDTLS_ERR_SSL_WANT_WRITE) && !DeadlinePassed() &&
             !BlockingStepsAbandoned());
    // A refused certificate says why (not signed by a trusted CA, another
    // host's name, expired), in the error and in the log, so a user's report
    // tells a wrong CA file from a wrong server.
    uint32_t flags = mbedtls_ssl_get_verify_result(&tls_->ssl);
    if (flags != 0 && flags != uint32_t(-1)) {
        std::string why = "certificate refused: " + VerifyReasons(flags);
        std::fprintf(stderr, "TLSSocket: %s:%d %s\n", host.c_str(), port, why.c_str());
        return fail(why);
    }
    if (result != 0)
        return fail(ErrorText("handshake", result));
    connected_ = true;
    return true;
}

void TLSSocket::Close()
{
    connected_ = false;
}

int TLSSocket::SetNonBlocking()
{
    tls_->link.blocking = false;
    return mbedtls_net_set_nonblock(&tls_->net);
}

int TLSSocket::Write(const void* bytes, int count)
{
    wouldBlock_ = false;
    if (!connected_)
        return -1;
    // mbedTLS wants a half-sent record retried with the same length.
    int length = pendingWrite_ > 0 ? pendingWrite_ : std::min(count, kMaxRecordPlaintext);
    if (length > count)
        return -1;
    int written = mbedtls_ssl_write(&tls_->ssl, static_cast<const unsigned char*>(bytes), static_cast<size_t>(length));
    if (written == MBEDTLS_ERR_SSL_WANT_WRITE || written == MBEDTLS_ERR_SSL_WANT_READ) {
        pendingWrite_ = length;
        wouldBlock_ = true;
        return -1;
    }
    pendingWrite_ = 0;
    return written;
}

int TLSSocket::Descriptor() const { return connected_ && tls_ ? tls_->net.fd : -1; }

int TLSSocket::Read(void* buffer, int capacity)
{
    wouldBlock_ = false;
    if (!connected_)
        return -1;
    int got = mbedtls_ssl_read(&tls_->ssl, static_cast<unsigned char*>(buffer), static_cast<size_t>(capacity));
    if (got == MBEDTLS_ERR_SSL_WANT_READ || got == MBEDTLS_ERR_SSL_WANT_WRITE) {
        wouldBlock_ = true;
        return -1;
    }
    if (got == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY)
        return 0;
    return got;
}
