#pragma once
#include <string>

// Server settings taken from the environment, so that one local server can
// stand in for every service:
//   MORVANTESKA_HOST     "host" or "host:port" put in place of the host (and
//                        port) of every service address;
//   MORVANTESKA_CA_FILE  a PEM file of extra trusted certificates for HTTPS and WSS.
class ServerEnvironment {
public:
    // MORVANTESKA_HOST when it is a well-formed authority, else "" (a malformed
    // value is never pasted into addresses; see HostOverrideRefused).
    static std::string HostOverride();
    // Whether MORVANTESKA_HOST is set, not empty, and refused: the user named
    // a server that cannot be used, and no other may be used in its place.
    // why, when given, says so in a line for the user ("" when not refused).
    static bool HostOverrideRefused(std::string* why = nullptr);
    // MORVANTESKA_CA_FILE, or "" when unset.
    static std::string ExtraCaFile();

    // "host" or "host:port": a host of letters, digits, '.', '-' and '_' or a
    // bracketed IPv6 literal; a port of 1 to 65535.
    static bool IsValidAuthority(const std::string& text);
    // Why text is no such authority, in a few words that never repeat the
    // text; "" when it is one.
    static std::string AuthorityProblem(const std::string& text);
};
