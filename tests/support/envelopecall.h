#pragma once
// One call of the services' encrypted envelope as the stand-in's log gives
// it (management/log, school/log): the function code, the decoded fields in
// the order sent, and what the stand-in made of them.
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

#include <string>
#include <utility>
#include <vector>

struct EnvelopeCall {
    std::string txid;
    std::vector<std::pair<std::string, std::string>> params;
    bool checksumOk = false;
    // The School's fixed field order (always false in the management log).
    bool orderOk = false;
    std::string plain;
    std::string error;

    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const auto& p : params)
            keys.push_back(p.first);
        return keys;
    }
    std::string Value(const std::string& key) const
    {
        for (const auto& p : params)
            if (p.first == key)
                return p.second;
        return "<absent>";
    }
};

// The calls of a log reply ({"calls": [...]}), oldest first.
inline std::vector<EnvelopeCall> ReadEnvelopeCalls(const std::string& log)
{
    MarkupNode root;
    JsonDocument(&root).Parse(log);
    std::vector<EnvelopeCall> calls;
    for (MarkupNode* c = root.FindChild("calls"); c; c = root.FindNextChild()) {
        EnvelopeCall call;
        call.txid = c->Child("txid")->Value();
        call.checksumOk = c->Child("checksum_ok")->Value() == "true";
        if (MarkupNode* order = c->FindChild("order_ok"))
            call.orderOk = order->Value() == "true";
        if (MarkupNode* plain = c->FindChild("plain"))
            call.plain = plain->Value();
        if (MarkupNode* e = c->FindChild("error"))
            call.error = e->Value();
        for (MarkupNode* p = c->FindChild("params"); p; p = c->FindNextChild())
            if (p->ChildCount() == 2)
                call.params.emplace_back(p->ChildAt(0).Value(), p->ChildAt(1).Value());
        calls.push_back(call);
    }
    return calls;
}
