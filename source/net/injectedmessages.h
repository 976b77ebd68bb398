#pragma once
#include <mutex>
#include <string>
#include <vector>

class KezStompClient;

// Messages handed to a feed client from outside its own tick (the data
// service's replies, completed on scheduler workers). The objects they fill
// are read by screens on the main thread without a lock, so a hand-over is
// only queued here and applied by the client's next tick.
class InjectedMessages {
public:
    struct Message {
        std::string id;
        std::string destination;
        std::string body;
    };

    // Any thread.
    void Push(std::string id, std::string destination, std::string body);
    // The tick: everything queued so far, in arrival order.
    std::vector<Message> Take();
    size_t Size();

    // Marks the calling thread as running the client's tick for the scope's
    // life; IsTicking tells OnMessage whether it may apply a message at once.
    class TickScope {
    public:
        explicit TickScope(const KezStompClient* client);
        ~TickScope();
        TickScope(const TickScope&) = delete;
        TickScope& operator=(const TickScope&) = delete;

    private:
        const KezStompClient* previous_;
    };
    static bool IsTicking(const KezStompClient* client);

private:
    std::mutex lock_;
    std::vector<Message> messages_;
};
