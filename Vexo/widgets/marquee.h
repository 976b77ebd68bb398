#pragma once
#include <cstdint>
#include <string>

#include "Vexo/files/stringlist.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/textstyle.h"

// Animated text lines (layout type 16), in one of four ways:
//   DEFAULT  each line runs through from right to left, one after another;
//   NEWS     as DEFAULT, but each line stops centred before it runs out;
//   STARWAR  all lines crawl upward together;
//   RPG      the lines are typed out page by page.
// Speed is in character widths (DEFAULT, NEWS), lines (STARWAR) or bytes
// (RPG) per second, timed with Clock::TickMs. After RepeatCount passes (0:
// without end) the marquee is finished: Update does nothing and Paint keeps
// showing the last state.
//
// A new marquee is finished until Reset (ApplyProperties resets it):
//
//     marquee->Lines.Add("TAIEX 17,935 +0.8%");
//     marquee->MarqueeType = Marquee::NEWS;
//     marquee->Reset();
//
// A character width or line height below 1 counts as 1 in the timing, and
// a page always holds at least one line.
class Marquee : public Control {
public:
    enum { DEFAULT = 0, NEWS = 1, STARWAR = 2, RPG = 3 };

    Marquee();

    // Starts over: measures "W" in Font (AutoLineHeight: LineHeight = its
    // height x 1.1, rounded), first line, first page, no repeats. Call it
    // after changing Lines or the size.
    void Reset();
    void Pause() { paused_ = true; }
    // Goes on after a pause; the paused time does not count. An RPG
    // marquee paused at the end of a page moves on to the next.
    void Resume();
    void AddOffset(float delta) { offset_ += delta; }
    // Splits Lines to the width in Font.
    void WrapLines();

    bool IsPaused() const { return paused_; }
    bool IsFinished() const { return finished_; }
    // The running position: character widths, lines or bytes by type.
    float GetOffset() const { return offset_; }
    int GetCurrentLine() const { return currentLine_; }
    int GetPageStart() const { return pageStart_; }
    int GetLinesPerPage() const { return linesPerPage_; }
    int GetCharWidth() const { return charWidth_; }
    int GetRepeatsDone() const { return repeatsDone_; }

    // The base's properties, then "Lines", "Font", "LineHeight",
    // "AutoLineHeight", "MarqueeType", "Speed", "RepeatCount", "AutoPause";
    // then Reset.
    void ApplyProperties(YRObject& object, const std::string& prefix) override;
    void RegisterProperties(YRObject& object, const std::string& prefix) override;
    // Advances the running position by the time since the last frame.
    void Update() override;
    // The current state in Font; children are not painted.
    void Paint() override;

    StringList Lines;
    TextStyle Font;
    int32_t LineHeight = 10;
    bool AutoLineHeight = false;
    int32_t MarqueeType = DEFAULT;
    float Speed = 1.0f;
    // Passes before the marquee finishes; 0 repeats without end.
    int32_t RepeatCount = 0;
    // RPG: rest at the end of every full page until Resume.
    bool AutoPause = false;

protected:
    ~Marquee() override;

private:
    void MeasureCurrentLine();
    // Counts a finished pass; true when that was the last one.
    bool CountPass();
    void UpdateTicker();
    void UpdateCrawl();
    void UpdatePages();
    void PaintTicker();
    void PaintCrawl();
    void PaintPage();
    int StepWidth() const { return charWidth_ > 0 ? charWidth_ : 1; }

    bool paused_ = false;
    bool finished_ = true;
    int32_t pageStart_ = 0;
    int32_t linesPerPage_ = 1;
    int32_t charWidth_ = 8;
    int32_t currentLine_ = 0;
    int32_t currentLineWidth_ = 0;
    int32_t repeatsDone_ = 0;
    uint32_t lastTime_ = 0;
    float offset_ = 0.0f;
    // An RPG pass already counted while resting on its last page.
    bool passCounted_ = false;
};
