#pragma once
#include <atomic>
#include <string>

// The program's string table as the layers below it read it: the screen
// framework's own texts (an error code's message, the message box's title,
// the busy indicator's time-out) and the feeds' destinations. The table sits
// above them and puts its reader in here when it is first used. Before that
// the table is empty, and every text is empty as the table's would be.
class TableTexts {
public:
    virtual ~TableTexts() = default;

    // The text of a string id, formatted with the argument when one is given.
    virtual std::string Text(int id) const = 0;
    virtual std::string Text(int id, const std::string& argument) const = 0;
    // The text shared by error codes without one of their own, with the code.
    virtual std::string ErrorFallback(int code) const = 0;
    // The busy indicator's message when it waited too long.
    virtual std::string LoadingTimeOut() const = 0;

    // The reader in force, or null. The table's reader stays for the process.
    static const TableTexts* Get() { return Slot().load(std::memory_order_acquire); }
    static void Set(const TableTexts* texts) { Slot().store(texts, std::memory_order_release); }

    // The texts through the reader in force, empty without one.
    static std::string TextOf(int id)
    {
        const TableTexts* texts = Get();
        return texts ? texts->Text(id) : std::string();
    }
    static std::string TextOf(int id, const std::string& argument)
    {
        const TableTexts* texts = Get();
        return texts ? texts->Text(id, argument) : std::string();
    }
    static std::string ErrorFallbackOf(int code)
    {
        const TableTexts* texts = Get();
        return texts ? texts->ErrorFallback(code) : std::string();
    }
    static std::string LoadingTimeOutText()
    {
        const TableTexts* texts = Get();
        return texts ? texts->LoadingTimeOut() : std::string();
    }

private:
    static std::atomic<const TableTexts*>& Slot()
    {
        static std::atomic<const TableTexts*> slot{nullptr};
        return slot;
    }
};
