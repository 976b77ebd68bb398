#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// A small settings file of "name=value" lines, in place of a registry key. Each
// operation reads (and a setter rewrites) the whole file, so several
// RegistryKey objects on one file always agree.
class RegistryKey {
public:
    // The main window's settings: ConfigHome()/Quintavelorix/Morvantes; "" when
    // there is no absolute configuration folder.
    static std::string DefaultPath();

    // Makes the file's folder (mode 0700) and remembers path. On failure prints
    // one line to standard output and answers false; every other operation then
    // answers false too.
    bool Open(const std::string& path);
    bool IsOpen() const;
    const std::string& Path() const;

    // A number stored as decimal text; a negative one comes back as its 32-bit
    // two's complement. value is written only on success. A setter leaves
    // the file as it is when it already holds that value.
    bool GetDword(const std::string& name, uint32_t& value) const;
    bool SetDword(const std::string& name, uint32_t value);
    // Several numbers in one write of the file (all names valid, or none is
    // stored).
    bool SetDwords(std::initializer_list<std::pair<const char*, uint32_t>> values);
    // Text of at most 2048 bytes; text is emptied first.
    bool GetString(const std::string& name, std::string& text) const;
    bool SetString(const std::string& name, const std::string& text);

private:
    bool Lookup(const std::string& name, std::string& value) const;
    bool Store(const std::string& name, const std::string& value);
    bool Store(const std::vector<std::pair<std::string, std::string>>& changes);

    std::string path_;
};
