#pragma once
// A test suite sharing one stand-in server, started before its first test
// and stopped after its last; each test starts with no recorded requests
// and no scripts.
#include <gtest/gtest.h>

#include "support/standinserver.h"

#include <memory>
#include <string>

class StandinFixture : public ::testing::Test {
protected:
    // filesDir: the folder served under /files/, or "".
    static void StartServer(const std::string& filesDir = std::string())
    {
        server = new StandinServer;
        ASSERT_TRUE(server->Start(filesDir)) << server->Log();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server && server->IsRunning());
        ASSERT_TRUE(server->Clear());
    }

    static inline StandinServer* server = nullptr;
};
