// Puts a data service in place for the page frames while a test runs and
// gives the frames back the one they had when it ends, however it ends.
#pragma once

#include "source/lists/viewpageframeui.h"

class DataServiceInPlace {
public:
    explicit DataServiceInPlace(ViewPageframeUI::DataService* service) : previous_(ViewPageframeUI::GetDataService())
    {
        ViewPageframeUI::SetDataService(service);
    }
    ~DataServiceInPlace() { ViewPageframeUI::SetDataService(previous_); }
    DataServiceInPlace(const DataServiceInPlace&) = delete;
    DataServiceInPlace& operator=(const DataServiceInPlace&) = delete;

private:
    ViewPageframeUI::DataService* const previous_;
};
