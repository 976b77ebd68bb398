#pragma once
#include <cstdint>
#include <string>

// The signed-in member, as the sign-in chain read it from the management
// service. One process-wide copy lives in GameCenter, published under a lock;
// callers get copies.
struct MemberInfo {
    std::string memberId;
    std::string memberToken;
    std::string broker_account;
    std::string broker;
    std::string account;
    std::string nickname;
    std::string email;
    int32_t push_status = 0;
};
