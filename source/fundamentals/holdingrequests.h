#pragma once
#include <string>

// The data-service requests the holding pages send, in one place so that a
// test can record them instead of reaching a server. The default sends each
// through the data service of the process (false when there is none, or when
// the service refuses: no token, no symbol).
class HoldingRequests {
public:
    virtual ~HoldingRequests() = default;

    virtual bool RequestCandlesB(const std::string& symbol);
    virtual bool RequestDistribution(const std::string& symbol);
    virtual bool RequestSupervisorData(const std::string& symbol);
    virtual bool RequestSupervisorDetails(const std::string& symbol);
    virtual bool RequestShareHoldersB(const std::string& symbol);
    virtual bool RequestShareHoldersA(const std::string& symbol);
    virtual bool RequestBasicData(const std::string& symbol);
    virtual bool RequestToken();

    // The requests in force; null puts the data service's back.
    static HoldingRequests& Current();
    static void SetCurrent(HoldingRequests* requests);

    // Rows asked of the lists that take a count.
    static constexpr int kRows = 999;
    static constexpr int kBasicRows = 1;
};
