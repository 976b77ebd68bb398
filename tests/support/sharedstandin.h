#pragma once
// A suite's fixture on any base fixture, sharing one stand-in server that
// starts before the suite's first test and stops after its last (for suites
// whose base is not StandinFixture's, such as a window context's).
#include <gtest/gtest.h>

#include "support/standinserver.h"

template <class Base>
class SharedStandin : public Base {
protected:
    static void SetUpTestSuite()
    {
        Base::SetUpTestSuite();
        services = new StandinServer;
        ASSERT_TRUE(services->Start()) << services->Log();
    }
    static void TearDownTestSuite()
    {
        delete services;
        services = nullptr;
        Base::TearDownTestSuite();
    }

    static inline StandinServer* services = nullptr;
};
