#include "platform/machineid.h"

#include "platform/privatefolder.h"
#include "platform/userdirs.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/random.h>
#include <unistd.h>

namespace {

const char kSystemFile[] = "/etc/machine-id";
const char kKeptName[] = "machine-id";
const size_t kMaxRead = 256;

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The first line of a small file, without its line end; "" when unreadable.
// The system's file is root's; the one kept in the per-user folder must be
// this user's own (see PrivateFolder::OpenToRead).
std::string ReadFirstLine(const std::string& path, bool ownFile)
{
    int fd = ownFile ? PrivateFolder::OpenToRead(path) : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[kMaxRead];
    ssize_t got = read(fd, buffer, sizeof buffer);
    close(fd);
    if (got <= 0)
        return {};
    std::string text(buffer, static_cast<size_t>(got));
    size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    return text;
}

bool FillRandom(unsigned char* bytes, size_t count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t got = getrandom(bytes + done, count - done, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Writes the id under a private name and links it into place, so two starts
// racing each other end with one id: the loser reads the winner's.
// Both names are taken inside the folder opened once and checked as private;
// the private name is made fresh and never through a link.
std::string KeepNewId(const std::string& folderPath, const std::string& name)
{
    std::string id = MachineId::NewUuid();
    if (id.empty())
        return {};
    PrivateFolder folder;
    if (!folder.OpenExisting(folderPath))
        return {};
    std::string temporary = "." + name + ".new." + std::to_string(getpid());
    unlinkat(folder.Fd(), temporary.c_str(), 0);
    int fd = openat(folder.Fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return {};
    std::string line = id + "\n";
    bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    written = fsync(fd) == 0 && written;
    written = close(fd) == 0 && written;
    if (!written) {
        unlinkat(folder.Fd(), temporary.c_str(), 0);
        return {};
    }
    bool linked = linkat(folder.Fd(), temporary.c_str(), folder.Fd(), name.c_str(), 0) == 0;
    unlinkat(folder.Fd(), temporary.c_str(), 0);
    if (linked)
        fsync(folder.Fd());
    return linked ? id : std::string();
}

}  // namespace

std::string MachineId::Get(const std::string& folder) { return Read(kSystemFile, folder); }

std::string MachineId::Read(const std::string& systemFile, const std::string& folder)
{
    std::string system = ReadFirstLine(systemFile, false);
    if (IsSystemId(system))
        return system;
    if (folder.empty())
        return {};
    // Requests on several workers may ask at once; only one makes the id.
    static std::mutex making;
    std::lock_guard<std::mutex> hold(making);
    std::string path = UserDirs::Join(folder, kKeptName);
    std::string kept = ReadFirstLine(path, true);
    if (IsUuid(kept))
        return kept;
    // Missing or damaged: make a new one. A concurrent start may have won the race.
    unlink(path.c_str());
    std::string made = KeepNewId(folder, kKeptName);
    std::string now = ReadFirstLine(path, true);
    return IsUuid(now) ? now : made;
}

std::string MachineId::NewUuid()
{
    unsigned char bytes[16];
    if (!FillRandom(bytes, sizeof bytes))
        return {};
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7],
                  bytes[8], bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

bool MachineId::IsSystemId(const std::string& text)
{
    if (text.size() != 32)
        return false;
    bool allZero = true;
    for (char c : text) {
        if (!IsHex(c))
            return false;
        allZero = allZero && c == '0';
    }
    return !allZero;
}

bool MachineId::IsUuid(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHex(text[i]))
            return false;
    }
    return true;
}
