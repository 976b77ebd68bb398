#include "platform/crashreport.h"

#include "Vexo/base/clock.h"
#include "platform/privatefolder.h"
#include "platform/userdirs.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Everything the handler needs is prepared by Install: inside the handler only
// async-signal-safe calls are made (no allocation, no stdio, no locks).
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
const size_t kPathCapacity = 4096;
const size_t kNameReserve = 96;  // room for the file name after the folder
const size_t kAboutCapacity = 256;
const size_t kAltStackSize = 256 * 1024;
const int kMaxFrames = 64;

char g_folder[kPathCapacity];
size_t g_folderLength = 0;
char g_about[kAboutCapacity];
size_t g_aboutLength = 0;
long g_utcOffset = 0;
bool g_installed = false;
struct sigaction g_previous[kSignalCount];
stack_t g_previousStack{};
std::unique_ptr<char[]> g_altStack;
volatile sig_atomic_t g_handling = 0;

// A fixed buffer that the handler appends to.
struct SignalText {
    char* data;
    size_t capacity;
    size_t length;
};

void Append(SignalText& text, const char* bytes, size_t count)
{
    for (size_t i = 0; i < count && text.length + 1 < text.capacity; ++i)
        text.data[text.length++] = bytes[i];
    text.data[text.length] = '\0';
}

void Append(SignalText& text, const char* zeroTerminated) { Append(text, zeroTerminated, strlen(zeroTerminated)); }

void AppendNumber(SignalText& text, uint64_t value, int minDigits)
{
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 24);
    while (count < minDigits && count < 24)
        digits[count++] = '0';
    while (count > 0)
        Append(text, &digits[--count], 1);
}

void AppendHex(SignalText& text, uintptr_t value)
{
    static const char kHex[] = "0123456789abcdef";
    char digits[2 * sizeof value];
    int count = 0;
    do {
        digits[count++] = kHex[value & 0xf];
        value >>= 4;
    } while (value != 0);
    Append(text, "0x");
    while (count > 0)
        Append(text, &digits[--count], 1);
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t dayOfEra = days - era * 146097;
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    int64_t shifted = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

void WriteAll(int fd, const char* bytes, size_t count)
{
    while (count > 0) {
        ssize_t done = write(fd, bytes, count);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return;
        bytes += done;
        count -= static_cast<size_t>(done);
    }
}

void WriteReport(int signal, const siginfo_t* info)
{
    // The offset was taken at Install: the zone database cannot be read here.
    int64_t local = Clock::UtcSeconds() + g_utcOffset;
    int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    int64_t secondOfDay = local - days * 86400;
    int year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    long pid = static_cast<long>(getpid());
    long tid = static_cast<long>(syscall(SYS_gettid));

    char path[kPathCapacity + kNameReserve];
    SignalText name{path, sizeof path, 0};
    Append(name, g_folder, g_folderLength);
    Append(name, "/Morvanteska-");
    AppendNumber(name, static_cast<uint64_t>(year), 4);
    AppendNumber(name, static_cast<uint64_t>(month), 2);
    AppendNumber(name, static_cast<uint64_t>(day), 2);
    Append(name, "-");
    AppendNumber(name, static_cast<uint64_t>(secondOfDay / 3600), 2);
    AppendNumber(name, static_cast<uint64_t>(secondOfDay / 60 % 60), 2);
    AppendNumber(name, static_cast<uint64_t>(secondOfDay % 60), 2);
    Append(name, "-");
    AppendNumber(name, static_cast<uint64_t>(pid), 1);
    Append(name, "-");
    AppendNumber(name, static_cast<uint64_t>(tid), 1);
    Append(name, ".dmp");

    // A fresh file only: whatever already has this name is neither followed nor overwritten.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    char lines[1024];
    SignalText text{lines, sizeof lines, 0};
    Append(text, "Morvanteska crash report\n");
    if (g_aboutLength > 0) {
        Append(text, g_about, g_aboutLength);
        Append(text, "\n");
    }
    Append(text, "signal: ");
    AppendNumber(text, static_cast<uint64_t>(signal), 1);
    Append(text, " ");
    Append(text, SignalName(signal));
    Append(text, "\ncode: ");
    int code = info ? info->si_code : 0;
    if (code < 0) {
        Append(text, "-");
        code = -code;
    }
    AppendNumber(text, static_cast<uint64_t>(code), 1);
    Append(text, "\naddress: ");
    AppendHex(text, reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr));
    Append(text, "\nprocess: ");
    AppendNumber(text, static_cast<uint64_t>(pid), 1);
    Append(text, "\nthread: ");
    AppendNumber(text, static_cast<uint64_t>(tid), 1);
    Append(text, "\nbacktrace:\n");
    WriteAll(fd, text.data, text.length);

    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    close(fd);
}

void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    // The action was reset to the default on entry, so a fault inside this
    // handler, or the raise below, ends the process with the original signal.
    if (!g_handling) {
        g_handling = 1;
        WriteReport(signal, info);
    }
    raise(signal);
}

bool ReportNamePart(const std::string& name, size_t& at, size_t minDigits, size_t maxDigits)
{
    size_t start = at;
    while (at < name.size() && at - start < maxDigits && name[at] >= '0' && name[at] <= '9')
        ++at;
    return at - start >= minDigits;
}

bool Expect(const std::string& name, size_t& at, const char* literal)
{
    size_t length = strlen(literal);
    if (name.compare(at, length, literal) != 0)
        return false;
    at += length;
    return true;
}

}  // namespace

bool CrashReport::Install(const std::string& folder, const std::string& about)
{
    if (g_installed || folder.empty() || folder.size() >= kPathCapacity)
        return false;
    memcpy(g_folder, folder.data(), folder.size());
    g_folderLength = folder.size();
    while (g_folderLength > 1 && g_folder[g_folderLength - 1] == '/')
        --g_folderLength;
    g_folder[g_folderLength] = '\0';
    g_aboutLength = std::min(about.size(), kAboutCapacity - 1);
    memcpy(g_about, about.data(), g_aboutLength);
    for (size_t i = 0; i < g_aboutLength; ++i) {
        if (g_about[i] == '\n' || g_about[i] == '\r')
            g_about[i] = ' ';
    }

    time_t now = static_cast<time_t>(Clock::UtcSeconds());
    std::tm local{};
    if (localtime_r(&now, &local))
        g_utcOffset = local.tm_gmtoff;

    // backtrace loads its unwinder on first use, which allocates: do it now.
    void* warmUp[1];
    backtrace(warmUp, 1);

    g_altStack = std::make_unique<char[]>(kAltStackSize);
    stack_t stack{};
    stack.ss_sp = g_altStack.get();
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, &g_previousStack) != 0) {
        g_altStack.reset();
        return false;
    }
    struct sigaction action{};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    g_handling = 0;
    g_installed = true;
    return true;
}

void CrashReport::Uninstall()
{
    if (!g_installed)
        return;
    for (size_t i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    sigaltstack(&g_previousStack, nullptr);
    g_altStack.reset();
    g_installed = false;
}

bool CrashReport::IsInstalled() { return g_installed; }

std::string CrashReport::FileName(const std::tm& local, long pid, long tid)
{
    char name[kNameReserve];
    std::snprintf(name, sizeof name, "Morvanteska-%04d%02d%02d-%02d%02d%02d-%ld-%ld.dmp", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, pid, tid);
    return name;
}

bool CrashReport::IsReportName(const std::string& name)
{
    size_t at = 0;
    return Expect(name, at, "Morvanteska-") && ReportNamePart(name, at, 8, 8) && Expect(name, at, "-") &&
           ReportNamePart(name, at, 6, 6) && Expect(name, at, "-") && ReportNamePart(name, at, 1, 19) &&
           Expect(name, at, "-") && ReportNamePart(name, at, 1, 19) && Expect(name, at, ".dmp") &&
           at == name.size();
}

std::vector<std::string> CrashReport::FindPending(const std::string& folder)
{
    std::vector<std::string> found;
    if (folder.empty())
        return found;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return found;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!IsReportName(name))
            continue;
        // Only a report this user's program wrote: never what a link
        // points at, nor a FIFO that would hold the start.
        std::string path = UserDirs::Join(folder, name);
        int fd = PrivateFolder::OpenToRead(path);
        if (fd < 0)
            continue;
        close(fd);
        found.push_back(path);
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

int CrashReport::UploadPending(const std::string& folder,
                               const std::function<bool(const std::string& path)>& upload)
{
    if (!upload)
        return 0;
    int uploaded = 0;
    for (const std::string& path : FindPending(folder)) {
        if (!upload(path))
            continue;
        unlink(path.c_str());
        ++uploaded;
    }
    return uploaded;
}
