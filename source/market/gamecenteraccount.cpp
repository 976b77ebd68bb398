// Account and device operations: the sign-in chain, registration, password
// operations, the version check with its release notes, feedback mail and
// device binding.
#include "source/market/gamecenter.h"

#include "Vexo/base/chaintrace.h"
#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "platform/appnotification.h"
#include "platform/serverenvironment.h"
#include "source/frame/appconfig.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenterstate.h"
#include "source/market/markethelpers.h"
#include "source/market/stringpreset.h"
#include "source/net/httprequest.h"

namespace {

const char kLogin[] = "ZRT_O_01";
const char kCheckAccount[] = "ZRT_O_03";
const char kSignUp[] = "ZRT_O_04";
const char kSmsCode[] = "ZRT_O_05";
const char kMemberInfo[] = "ZRT_O_06";
const char kChangePassword[] = "ZRT_O_08";
const char kPasswordReset[] = "ZRT_O_09";
const char kVersion[] = "ZRT_O_10";
const char kFeedbackMail[] = "ZRT_O_22";
const char kBindDevice[] = "ZRT_O_28";

// The address with its host (and port) replaced by MORVANTESKA_HOST, as
// every service address is, so the release notes come from the same place.
std::string WithHostOverride(const std::string& url)
{
    if (ServerEnvironment::HostOverrideRefused())
        return {};
    std::string host = ServerEnvironment::HostOverride();
    if (host.empty())
        return url;
    size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    size_t start = scheme + 3;
    size_t end = url.find('/', start);
    return url.substr(0, start) + host + (end == std::string::npos ? std::string() : url.substr(end));
}

} // namespace

HTTPRequest* GameCenter::NewManagementRequest()
{
    return new HTTPRequest(AppConfig::GetManagementApiUrl(), 0, false, false);
}

bool GameCenter::SendManagement(HTTPRequest* request, const std::string& functionCode, bool showBusy)
{
    SetFunctionCode(request, functionCode);
    return SendOwned(request, showBusy);
}

void GameCenter::ReadMemberInfo(MarkupNode& reply)
{
    GameCenterShared& s = GameCenterShared::Get();
    std::lock_guard<std::mutex> guard(s.lock);
    MemberInfo& m = s.member;
    struct Field {
        const char* name;
        std::string MemberInfo::*text;
    };
    static const Field kFields[] = {
        {"memberId", &MemberInfo::memberId},       {"memberToken", &MemberInfo::memberToken},
        {"broker_account", &MemberInfo::broker_account}, {"broker", &MemberInfo::broker},
        {"account", &MemberInfo::account},         {"nickname", &MemberInfo::nickname},
        {"email", &MemberInfo::email},
    };
    for (const Field& field : kFields)
        if (MarkupNode* node = reply.FindChild(field.name))
            m.*field.text = node->Value();
    if (MarkupNode* node = reply.FindChild("push_status")) {
        int value = 0;
        ParseValue<int>(node->Value(), &value);
        m.push_status = value;
    }
}

void GameCenter::OnPlainManagement(HTTPRequest* request, int message)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    if (instance)
        instance->CheckManagementReply(request, reply, code);
    else
        Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    Post(request, message, code, 0);
}

// ---- sign-in chain ----

bool GameCenter::Login(const std::string& account, const std::string& password)
{
    if (account.empty() || password.empty())
        return false;
    HTTPRequest* request = NewManagementRequest();
    AddParam(request, "account", account, true);
    AddParam(request, "pwd", password, true);
    AddParam(request, "productId", AppConfig::GetProductId(), true);
    AddDeviceParams(request, true);
    request->SetCompletionCallback(&GameCenter::OnLogin);
    ChainTrace("signin.sent");
    return SendManagement(request, kLogin, true);
}

void GameCenter::OnLogin(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    if (!instance || !instance->CheckManagementReply(request, reply, code)) {
        Post(request, kMsgLogin, code, 0);
        return;
    }
    ReadMemberInfo(reply);
    {
        GameCenterShared& s = GameCenterShared::Get();
        std::lock_guard<std::mutex> guard(s.lock);
        s.loginState = 1;
    }
    instance->RequestMemberInfo();
}

bool GameCenter::RequestMemberInfo()
{
    HTTPRequest* request = NewManagementRequest();
    AddMemberToken(request, true);
    AddParam(request, "productId", AppConfig::GetProductId(), true);
    AddDeviceParams(request, true);
    request->SetCompletionCallback(&GameCenter::OnMemberInfo);
    return SendManagement(request, kMemberInfo, true);
}

void GameCenter::OnMemberInfo(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    if (!instance || !instance->CheckManagementReply(request, reply, code))
        return;
    ReadMemberInfo(reply);
    GameCenterShared& s = GameCenterShared::Get();
    std::lock_guard<std::mutex> guard(s.lock);
    s.loginState = 2;
    ChainTrace("signin.member-info-read");
}

// ---- registration and passwords ----

bool GameCenter::SignUp(const std::string& account, const std::string& mobile, const std::string& password,
                        const std::string& passwordAgain, const std::string& code)
{
    HTTPRequest* request = NewManagementRequest();
    AddParam(request, "account", account, true);
    AddParam(request, "mobile", mobile, true);
    AddParam(request, "pwd1", password, true);
    AddParam(request, "pwd2", passwordAgain, true);
    AddParam(request, "code", code, true);
    AddParam(request, "name", "test", true);
    AddParam(request, "productId", AppConfig::GetProductId(), true);
    AddDeviceParams(request, true);
    request->SetCompletionCallback(&GameCenter::OnSignUp);
    return SendManagement(request, kSignUp, true);
}

void GameCenter::OnSignUp(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    if (instance && instance->CheckManagementReply(request, reply, code)) {
        // The account (first triple) and the first password (third triple).
        const std::vector<std::string>& params = request->userValues;
        if (params.size() >= 9)
            instance->Login(params[1], params[7]);
    } else if (!instance) {
        Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    }
    Post(request, kMsgSignUp, code, 0);
}

bool GameCenter::CheckAccount(const std::string& account)
{
    HTTPRequest* request = NewManagementRequest();
    AddParam(request, "account", account, true);
    AddParam(request, "productId", AppConfig::GetProductId(), true);
    AddDeviceParams(request, true);
    request->SetCompletionCallback([](HTTPRequest* r) { OnPlainManagement(r, kMsgCheckAccount); });
    return SendManagement(request, kCheckAccount, true);
}

bool GameCenter::RequestSmsCode(const std::string& mobile, int type)
{
    HTTPRequest* request = NewManagementRequest();
    AddParam(request, "mobile", mobile, true);
    AddIntParam(request, "type", type, true);
    AddDeviceParams(request, true);
    request->SetCompletionCallback([](HTTPRequest* r) { OnPlainManagement(r, kMsgSmsCode); });
    return SendManagement(request, kSmsCode, true);
}

bool GameCenter::ChangePassword(const std::string& newPassword, const std::string& newPasswordAgain)
{
    HTTPRequest* request = NewManagementRequest();
    AddMemberToken(request, true);
    AddParam(request, "pwd1", newPassword, true);
    AddParam(request, "pwd2", newPasswordAgain, true);
    AddParam(request, "productId", AppConfig::GetProductId(), true);
    AddDeviceParams(request, true);
    request->SetCompletionCallback([](HTTPRequest* r) { OnPlainManagement(r, kMsgChangePassword); });
    return SendManagement(request, kChangePassword, true);
}

bool GameCenter::RequestPasswordReset(const std::string& account)
{
    HTTPRequest* request = NewManagementRequest();
    AddParam(request, "account", account, true);
    AddParam(request, "productId", AppConfig::GetProductId(), true);
    AddDeviceParams(request, true);
    request->SetCompletionCallback([](HTTPRequest* r) { OnPlainManagement(r, kMsgPasswordReset); });
    return SendManagement(request, kPasswordReset, true);
}

// ---- versions ----

bool GameCenter::CheckVersion()
{
    HTTPRequest* request = NewManagementRequest();
    AddParam(request, "productId", AppConfig::GetProductId(), true);
    AddDeviceParams(request, true);
    request->SetCompletionCallback(&GameCenter::OnVersion);
    return SendManagement(request, kVersion, true);
}

void GameCenter::OnVersion(HTTPRequest* request)
{
    auto instance = InstanceOf(request);
    int code = kErrorNoResult;
    MarkupNode reply;
    intptr_t flags = 0;
    if (instance && instance->CheckManagementReply(request, reply, code)) {
        if (MarkupNode* current = reply.FindChild("currentVersion")) {
            std::string version = current->Value();
            if (IsNewerVersion(version))
                flags |= 1;
            instance->FetchVersionNotes(version);
        }
        if (MarkupNode* update = reply.FindChild("updateVersion"))
            if (IsNewerVersion(update->Value()))
                flags |= 2;
    } else if (!instance) {
        Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    }
    Post(request, kMsgCheckVersion, code, flags);
}

bool GameCenter::FetchVersionNotes(const std::string& version)
{
    // The version comes from the service: one path segment, escaped.
    std::string url = StringPreset::GetString(StringId::kReleaseNotesUrl, PathSegment(version));
    if (url.empty())
        return false;
    auto* request = new HTTPRequest(WithHostOverride(url), 1, false, false);
    request->SetCompletionCallback(&GameCenter::OnVersionNotes);
    return SendOwned(request, true);
}

void GameCenter::OnVersionNotes(HTTPRequest* request)
{
    Post(request, kMsgBusy, 0, reinterpret_cast<intptr_t>(request));
    auto instance = InstanceOf(request);
    if (request->state.load() == HTTPRequest::kDone && instance) {
        {
            std::lock_guard<std::mutex> guard(instance->textLock_);
            instance->versionNotes_ = request->ResultText();
        }
        Post(request, kMsgVersionNotes, 0, 0);
        return;
    }
    Post(request, kMsgVersionNotes, -1, 0);
}

// ---- mail and device ----

bool GameCenter::SendFeedbackMail(int type, const std::string& content, const std::string& receiver,
                                  const std::string& subject)
{
    std::string model;
    std::string os;
    GameCenterShared::Notification().GetPlatformName(model);
    GameCenterShared::Notification().GetOSVersion(os);
    HTTPRequest* request = NewManagementRequest();
    AddMemberToken(request, true);
    AddParam(request, "productId", AppConfig::GetProductId(), true);
    AddIntParam(request, "type", type, true);
    AddParam(request, "content", content, true);
    AddParam(request, "model", model, true);
    AddParam(request, "currentVersion", AppConfig::GetVersion(), true);
    AddParam(request, "os", os, true);
    AddParam(request, "receiver", receiver, true);
    AddParam(request, "subject", subject, true);
    AddDeviceParams(request, true);
    request->SetCompletionCallback([](HTTPRequest* r) { OnPlainManagement(r, kMsgFeedbackMail); });
    return SendManagement(request, kFeedbackMail, true);
}

bool GameCenter::BindDevice(const std::string& mobile)
{
    std::string deviceId;
    GameCenterShared::Notification().GetDeviceId(deviceId);
    HTTPRequest* request = NewManagementRequest();
    AddParam(request, "mobile", mobile, true);
    AddParam(request, "deviceType", "A", true);
    AddParam(request, "deviceUUID", deviceId, true);
    request->SetCompletionCallback([](HTTPRequest* r) { OnPlainManagement(r, kMsgBindDevice); });
    return SendManagement(request, kBindDevice, true);
}
