#pragma once
// A raw TCP server on a loopback port for replies the stand-in cannot send:
// each connection's request head is read, then the same bytes are written
// (in pieces, for as long as the client reads) and the connection is closed;
// or, with `hang`, it stays open and silent until the client gives up; or a
// handler of the test's own plays the server on each connection. With
// `pauseMs` the reply trickles out a byte at a time, that long apart.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

class RawServer {
public:
    // Runs on the server's thread with the accepted connection (closed
    // after it returns); stop turns true when the server is being destroyed.
    using Handler = std::function<void(int client, const std::atomic<bool>& stop)>;

    explicit RawServer(std::string reply, bool hang = false, int pauseMs = 0)
        : reply_(std::move(reply)), hang_(hang), pauseMs_(pauseMs)
    {
        Open();
    }
    explicit RawServer(Handler handler) : handler_(std::move(handler)) { Open(); }

    // The request head (up to its empty line) read a byte at a time.
    static std::string ReadHead(int client)
    {
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && recv(client, &c, 1, 0) == 1)
            head += c;
        return head;
    }
    // Writes all of bytes; false when the client has gone.
    static bool SendAll(int client, const std::string& bytes)
    {
        for (size_t at = 0; at < bytes.size();) {
            ssize_t sent = send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            at += static_cast<size_t>(sent);
        }
        return true;
    }

private:
    void Open()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 8);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

public:
    ~RawServer()
    {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // Connections accepted so far.
    int Connections() const { return connections_.load(); }

private:
    void Serve()
    {
        while (!stop_) {
            int client = accept(fd_, nullptr, nullptr);
            if (client < 0)
                return;
            ++connections_;
            if (handler_) {
                handler_(client, stop_);
                close(client);
                continue;
            }
            std::string head;
            char c;
            while (head.find("\r\n\r\n") == std::string::npos && recv(client, &c, 1, 0) == 1)
                head += c;
            if (hang_) {
                // Keeps the connection open and silent until the client gives up.
                while (!stop_ && recv(client, &c, 1, 0) == 1) {
                }
            } else {
                for (size_t at = 0; at < reply_.size() && !stop_;) {
                    size_t piece = pauseMs_ > 0 ? 1 : reply_.size() - at;
                    ssize_t sent = send(client, reply_.data() + at, piece, MSG_NOSIGNAL);
                    if (sent <= 0)
                        break;
                    at += static_cast<size_t>(sent);
                    if (pauseMs_ > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
                }
            }
            close(client);
        }
    }

    std::string reply_;
    bool hang_ = false;
    Handler handler_;
    int pauseMs_ = 0;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};
