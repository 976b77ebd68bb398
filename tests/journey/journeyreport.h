#pragma once
// The journey's report for a person: every shot's picture and findings as
// report.json and an HTML page of thumbnails (report.html) in one folder.
#include "journeychecks.h"

#include <string>
#include <vector>

class JourneyReport {
public:
    explicit JourneyReport(std::string folder);
    const std::string& Folder() const { return folder_; }
    // A fresh file name for a shot's picture in the folder: "<run>/NN-name.png".
    std::string PicturePath(const std::string& run, const std::string& name);
    // Keeps the shot; answers the kept one, for findings added afterwards.
    JourneyShot& Add(const std::string& run, const JourneyShot& shot);
    // Drops the texts the kept shots were checked with; their findings stay.
    // A long walk's texts (thousands a shot on a big window) would otherwise
    // pile up in the process whose memory the walk reports.
    void ForgetTexts();
    // Writes report.json and report.html; false when they cannot be written.
    bool Write() const;

    struct Entry {
        std::string run;
        JourneyShot shot;
    };
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::string folder_;
    int count_ = 0;
    std::vector<Entry> entries_;
};
