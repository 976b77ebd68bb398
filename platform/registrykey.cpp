#include "platform/registrykey.h"

#include "platform/privatefolder.h"
#include "platform/userdirs.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {

const size_t kMaxFileSize = 64 * 1024;
const size_t kMaxStringBytes = 2048;

bool IsValidName(const std::string& name)
{
    if (name.empty() || name.size() > 256)
        return false;
    for (char c : name) {
        if (c == '=' || c == '\n' || c == '\r' || c == '\\')
            return false;
    }
    return true;
}

// Line ends and backslashes are escaped so that any text fits on one line.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// False when the file is there but cannot be used (refused or unreadable);
// a missing file reads as empty.
bool ReadFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    bool missing = false;
    int fd = PrivateFolder::OpenToRead(path, &missing);
    if (fd < 0)
        return missing;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0 && bytes.size() <= kMaxFileSize)
        bytes.append(buffer, static_cast<size_t>(got));
    close(fd);
    return got == 0;
}

// A damaged or oversized file reads as empty rather than as half its lines.
std::map<std::string, std::string> Parse(const std::string& bytes)
{
    std::map<std::string, std::string> values;
    if (bytes.size() > kMaxFileSize)
        return values;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        if (IsValidName(name))
            values[name] = Unescape(line.substr(equals + 1));
    }
    return values;
}

// Writes beside the file (never through a link), syncs and renames over it,
// so a crash or a power cut never leaves half a file.
bool WriteFile(const std::string& path, const std::string& bytes)
{
    return PrivateFolder::WriteFileAt(path, bytes.data(), bytes.size(), 0600);
}

bool ParseDword(const std::string& text, uint32_t& value)
{
    size_t at = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (negative)
        at = 1;
    if (at >= text.size() || text.size() - at > 10)
        return false;
    uint64_t number = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        number = number * 10 + static_cast<uint64_t>(text[at] - '0');
    }
    if (number > (negative ? 0x80000000ull : 0xffffffffull))
        return false;
    value = negative ? static_cast<uint32_t>(0 - number) : static_cast<uint32_t>(number);
    return true;
}

}  // namespace

std::string RegistryKey::DefaultPath()
{
    std::string config = UserDirs::ConfigHome();
    if (config.empty())
        return {};
    return UserDirs::Join(UserDirs::Join(config, "Quintavelorix"), "Morvantes");
}

bool RegistryKey::Open(const std::string& path)
{
    size_t slash = path.rfind('/');
    bool ok = slash != std::string::npos && slash > 0 && slash + 1 < path.size() &&
              UserDirs::MakePrivateFolder(path.substr(0, slash));
    if (!ok) {
        std::printf("Error opening or creating key.\n");
        return false;
    }
    path_ = path;
    return true;
}

bool RegistryKey::IsOpen() const { return !path_.empty(); }

const std::string& RegistryKey::Path() const { return path_; }

bool RegistryKey::GetDword(const std::string& name, uint32_t& value) const
{
    std::string text;
    uint32_t number = 0;
    if (!Lookup(name, text) || !ParseDword(text, number))
        return false;
    value = number;
    return true;
}

bool RegistryKey::SetDword(const std::string& name, uint32_t value) { return Store(name, std::to_string(value)); }

bool RegistryKey::GetString(const std::string& name, std::string& text) const
{
    text.clear();
    std::string value;
    if (!Lookup(name, value) || value.size() > kMaxStringBytes)
        return false;
    text = value;
    return true;
}

bool RegistryKey::SetString(const std::string& name, const std::string& text)
{
    if (text.size() > kMaxStringBytes)
        return false;
    return Store(name, text);
}

bool RegistryKey::Lookup(const std::string& name, std::string& value) const
{
    std::string bytes;
    if (!IsOpen() || !IsValidName(name) || !ReadFile(path_, bytes))
        return false;
    auto values = Parse(bytes);
    auto found = values.find(name);
    if (found == values.end())
        return false;
    value = found->second;
    return true;
}

bool RegistryKey::SetDwords(std::initializer_list<std::pair<const char*, uint32_t>> values)
{
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& value : values)
        texts.emplace_back(value.first, std::to_string(value.second));
    return Store(texts);
}

bool RegistryKey::Store(const std::string& name, const std::string& value) { return Store({{name, value}}); }

bool RegistryKey::Store(const std::vector<std::pair<std::string, std::string>>& changes)
{
    std::string bytes;
    if (!IsOpen())
        return false;
    for (const auto& change : changes)
        if (!IsValidName(change.first))
            return false;
    // An unreadable file is replaced rather than left blocking every later write.
    const bool read = ReadFile(path_, bytes);
    auto values = Parse(bytes);
    // Values already stored as they stand are not written again: the main
    // window stores its size as it opens, and each write is a synced one
    // that would come before the first picture.
    bool changed = !read;
    for (const auto& change : changes) {
        auto stored = values.find(change.first);
        if (stored == values.end() || stored->second != change.second) {
            values[change.first] = change.second;
            changed = true;
        }
    }
    if (!changed)
        return true;
    std::string out;
    for (const auto& entry : values)
        out += entry.first + "=" + Escape(entry.second) + "\n";
    return WriteFile(path_, out);
}
