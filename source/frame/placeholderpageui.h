#pragma once
#include "source/frame/customui.h"
#include "source/frame/pageoperations.h"

#include <memory>
#include <string>
#include <vector>

class Label;

// Stands in for a page class that is not in the program yet: it answers to
// that class's name, shows the name, and records the page calls it gets
// (one line each, the last one shown under the name).
class PlaceholderPageUI : public CustomUI, public PageOperations {
public:
    explicit PlaceholderPageUI(std::string className, int argument = 0);

    const char* GetClassName() const override { return className_.c_str(); }
    std::unique_ptr<UI> CreateInstance() const override;
    std::string GetLayoutFile() const override { return "placeholderpageui.xml"; }

    int GetArgument() const { return argument_; }
    const std::vector<std::string>& GetCalls() const { return calls_; }
    // The caption of the name label ("" before the layout is loaded).
    std::string GetCaption() const;
    // What GetChosenLine answers (a stand-in search dialog).
    void SetChosenLine(const std::string& line) { chosenLine_ = line; }

    void OnCreate(CreateContext* context) override;
    void Relayout() override;
    void OnSize(int width, int height) override;

    void SelectStock(const std::string& code) override;
    void ShowStock(const std::string& code) override;
    void SetBrowseList(const std::vector<std::string>& codes) override;
    void SetPage(int tab) override;
    void ShowPage(int tab, bool reset) override;
    void SelectGroupById(int id) override;
    void SelectGroupByName(const std::string& name) override;
    void Expand(bool expand) override;
    void SubscribePools() override;
    void SetStock(const std::string& code) override;
    void SetStocks(const std::vector<std::string>& codes) override;
    std::string GetChosenLine() const override { return chosenLine_; }

private:
    void Record(const std::string& call);

    std::string className_;
    int argument_ = 0;
    std::vector<std::string> calls_;
    std::string chosenLine_;
    Label* nameLabel_ = nullptr;
    Label* callLabel_ = nullptr;
};
