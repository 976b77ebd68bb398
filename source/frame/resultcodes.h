#pragma once

// The result codes the program reacts to by number, whoever reports them:
// the services' answers and the transport failures the service clients
// report themselves. An error code is also the id of the text that
// explains it (StringId::kErrorTransport, ...).
namespace ResultCode {

// The service asks for a new token (HTTP 401); the caller signs in again.
constexpr int kUnauthorized = 401;
// The management services' forced sign-outs: the member signed in
// elsewhere, or the session ended.
constexpr int kSignedOutElsewhere = 912;
constexpr int kSessionEnded = 943;
// The request did not reach the service or its answer was lost.
constexpr int kTransport = 9038;
// The service refused the connection.
constexpr int kRefused = 9050;

}  // namespace ResultCode
