#include "platform/serverenvironment.h"

#include <cstdlib>

namespace {

const size_t kMaxHostLength = 253;

bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// Why text is no port of 1 to 65535; "" when it is one.
std::string PortProblem(const std::string& text)
{
    if (text.empty())
        return "no port after the ':'";
    if (text.find(':') != std::string::npos)
        return "more than one port";
    if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return "the port is not a number from 1 to 65535";
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < 1 || value > 65535)
        return "the port is not a number from 1 to 65535";
    return {};
}

bool IsIpv6Literal(const std::string& text)
{
    if (text.size() < 2)
        return false;
    for (char c : text) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex && c != ':' && c != '.')
            return false;
    }
    return true;
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string ServerEnvironment::HostOverride()
{
    std::string value = Env("MORVANTESKA_HOST");
    return IsValidAuthority(value) ? value : std::string();
}

bool ServerEnvironment::HostOverrideRefused(std::string* why)
{
    std::string value = Env("MORVANTESKA_HOST");
    std::string problem = value.empty() ? std::string() : AuthorityProblem(value);
    if (why)
        *why = problem.empty() ? std::string() : "MORVANTESKA_HOST names no usable server: " + problem;
    return !problem.empty();
}

std::string ServerEnvironment::ExtraCaFile() { return Env("MORVANTESKA_CA_FILE"); }

bool ServerEnvironment::IsValidAuthority(const std::string& text) { return AuthorityProblem(text).empty(); }

std::string ServerEnvironment::AuthorityProblem(const std::string& text)
{
    if (text.empty())
        return "it is empty";
    // Looked at before anything else: the value itself is never part of the
    // answer, so a huge one or one with line breaks cannot flood a message.
    if (text.size() > kMaxHostLength + 2 + 6)
        return "it is longer than " + std::to_string(kMaxHostLength) + " characters and a port";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return "it holds a control character (a line break, a tab, ...)";
    }
    if (text.find('@') != std::string::npos)
        return "it holds user information (\"user@\"); give the host and port alone";
    if (text.find("://") != std::string::npos)
        return "it names a scheme; give the host and port alone";
    if (text[0] == '[') {
        size_t close = text.find(']');
        if (close == std::string::npos || !IsIpv6Literal(text.substr(1, close - 1)))
            return "it is no bracketed IPv6 address";
        std::string rest = text.substr(close + 1);
        if (rest.empty())
            return {};
        if (rest[0] != ':')
            return "a character other than ':' follows the IPv6 address";
        return PortProblem(rest.substr(1));
    }
    std::string host = text;
    size_t colon = text.find(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        std::string problem = PortProblem(text.substr(colon + 1));
        if (!problem.empty())
            return problem;
    }
    if (host.empty())
        return "no host before the ':'";
    if (host.size() > kMaxHostLength)
        return "the host is longer than " + std::to_string(kMaxHostLength) + " characters";
    for (char c : host) {
        if (!IsHostChar(c))
            return "a character that no host name holds (only letters, digits, '.', '-' and '_'; no scheme, "
                   "path or blank)";
    }
    return {};
}
