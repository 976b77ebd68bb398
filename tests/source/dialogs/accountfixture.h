#pragma once
// The account and settings dialogs against the local services: the sign-in
// fixture's window context and data service, plus the fields of the
// management calls as the service decoded them, scripted results, the
// visible message box's text and tag, and a signed-in member on request.
#include "source/shell/signinfixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/customui.h"

#include <string>

class AccountDialogsTest : public SignInTest {
protected:
    // The field of the latest call of the function code, as the service
    // decoded it; "<absent>" when the call or the field is missing.
    std::string Field(const std::string& txid, const std::string& key)
    {
        MarkupNode root;
        JsonDocument(&root).Parse(Management("log", "", "GET"));
        std::string plain;
        for (MarkupNode* call = root.FindChild("calls"); call; call = root.FindNextChild()) {
            MarkupNode* code = call->FindChild("txid");
            MarkupNode* text = call->FindChild("plain");
            if (code && text && code->Value() == txid)
                plain = text->Value();
        }
        MarkupNode fields;
        if (plain.empty() || !JsonDocument(&fields).Parse(plain))
            return "<absent>";
        MarkupNode* field = fields.FindChild(key);
        return field ? field->Value() : "<absent>";
    }

    // The service's next answer to the function code carries this result.
    void Queue(const std::string& txid, int result)
    {
        Management("queue", R"({"txid":")" + txid + R"(","reply":{"result":)" + std::to_string(result) + "}}");
    }

    // Waits for the call of the function code to be answered.
    bool WaitForCall(const std::string& txid, size_t count = 1)
    {
        return PumpUntil([&] {
            size_t seen = 0;
            for (const std::string& call : ManagementCalls())
                seen += call == txid;
            return seen >= count;
        });
    }

    // Waits until every request has finished, then delivers what they posted.
    bool Settle()
    {
        const bool done = PumpUntil([&] { return connection->LiveCount() == 0; });
        Frame();
        Frame();
        return done;
    }

    // The text the visible box shows (the line between its centring tags).
    static std::string BoxText(UI* ui)
    {
        CMessageBoxUI* box = VisibleBox(ui);
        HTMLViewer* viewer = box ? box->GetTextViewer() : nullptr;
        if (!viewer || viewer->Document.Count() < 2)
            return "<no box>";
        return viewer->Document[1];
    }
    static std::string BoxTag(UI* ui)
    {
        CMessageBoxUI* box = VisibleBox(ui);
        return box ? box->GetRequest().tag : "<no box>";
    }

    // Signs demo01 in (member token and e-mail on record).
    void SignIn()
    {
        ASSERT_TRUE(center->Login("demo01", "secret88"));
        ASSERT_TRUE(PumpUntil([] { return GameCenter::GetLoginState() == 2; }));
        Run(0.1f);
    }

    template <class T>
    T* OpenShown()
    {
        auto* screen = new T;
        EXPECT_TRUE(screen->Open(true));
        screen->SetVisible(true);
        return screen;
    }
};
