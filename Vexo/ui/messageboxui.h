#pragma once
#include "Vexo/ui/messageboxrequest.h"
#include "Vexo/ui/ui.h"

// The base of a screen's message box: it holds the request it shows and,
// when shown, lays out the buttons of the request's mode (centred, with the
// button spacing between them). The application derives its concrete box
// (layout, texts, class name, factory) and binds its Ok, Cancel, Yes and No
// buttons in OnCreate.
class MessageBoxUI : public UI {
public:
    static constexpr const char* kName = "MessageBox";

    MessageBoxUI();
    ~MessageBoxUI() override;

    // The request being shown.
    const MessageBoxRequest& GetRequest() const { return request_; }
    void SetRequest(const MessageBoxRequest& request) { request_ = request; }
    int GetButtonSpacing() const { return spacing_; }
    void SetButtonSpacing(int pixels) { spacing_ = pixels; }

    // Places and shows the buttons of the mode; any other button stays hidden.
    void OnVisibleChanged(bool visible) override;

private:
    MessageBoxRequest request_;
    int spacing_ = 16;
};
