/*
 * Passes each request of the holding pages on to the process's GameCenter and hands back its
 * answer, or false when there is none. Callers go through Current(), which returns the built-in
 * object until SetCurrent() puts another in its place; as the methods are virtual, a substitute
 * can override just those it needs.
 */
#include "source/fundamentals/holdingrequests.h"

#include "source/market/gamecenter.h"

namespace {

HoldingRequests gDefault;
// Must not become null, since Current() dereferences it unchecked.
HoldingRequests* gCurrent = &gDefault;

} // namespace

HoldingRequests& HoldingRequests::Current() { return *gCurrent; }

// Only the pointer is kept, so the object passed in must outlive its use here; pass null before
// destroying it.
void HoldingRequests::SetCurrent(HoldingRequests* requests) { gCurrent = requests ? requests : &gDefault; }

bool HoldingRequests::RequestCandlesB(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestCandlesB(symbol, kRows, true, false);
}

bool HoldingRequests::RequestDistribution(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestShareHoldingDistribution(symbol, kRows, true);
}

bool HoldingRequests::RequestSupervisorData(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestSupervisorData(symbol, kRows, true);
}

bool HoldingRequests::RequestSupervisorDetails(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestSupervisorDetails(symbol, true);
}

bool HoldingRequests::RequestShareHoldersB(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestShareHoldersB(symbol, true);
}

bool HoldingRequests::RequestShareHoldersA(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestShareHoldersA(symbol, true);
}

bool HoldingRequests::RequestBasicData(const std::string& symbol)
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestBasicData(symbol, kBasicRows, true);
}

bool HoldingRequests::RequestToken()
{
    GameCenter* center = GameCenter::Get();
    return center && center->RequestToken(true);
}
