/*
 * Keeps a journey's shots in memory and writes them out as a JSON array and an HTML page of
 * thumbnails. Constructing a report empties its folder; after that PicturePath hands out picture
 * names, Add stores copies of the shots, and findings may go into those copies until Write. Write
 * walks the entries once and fills both files side by side, passing text through the two escaping
 * helpers.
 */
#include "journeyreport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Double quotes are escaped too, because Write puts the result inside double-quoted attributes.
// Single quotes are not, so it does not suit a single-quoted one.
std::string Html(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace

JourneyReport::JourneyReport(std::string folder) : folder_(std::move(folder))
{
    std::error_code ignored;
    // Everything below the folder goes, so it must belong to this report alone.
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::create_directories(folder_, ignored);
}

std::string JourneyReport::PicturePath(const std::string& run, const std::string& name)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder_ + "/" + run, ignored);
    char prefix[16];
    // The counter runs on across all runs and does not restart for a new one: if the first run
    // took 001- and 002-, the next begins at 003-.
    std::snprintf(prefix, sizeof prefix, "%03d-", ++count_);
    return folder_ + "/" + run + "/" + prefix + name + ".png";
}

// The reference points into the vector, so the next Add may invalidate it; finish adding findings
// before keeping another shot.
JourneyShot& JourneyReport::Add(const std::string& run, const JourneyShot& shot)
{
    entries_.push_back({run, shot});
    return entries_.back().shot;
}

void JourneyReport::ForgetTexts()
{
    for (Entry& entry : entries_) {
        // Swapping with an empty temporary frees the storage as well; clear() would keep the
        // capacity.
        std::vector<ShapeDisplay::DrawnText>().swap(entry.shot.texts);
        std::vector<ShapeDisplay::DrawnRect>().swap(entry.shot.rects);
        std::vector<bool>().swap(entry.shot.covered);
    }
}

bool JourneyReport::Write() const
{
    std::ofstream json(folder_ + "/report.json");
    std::ofstream html(folder_ + "/report.html");
    if (!json || !html)
        return false;
    json << "[\n";
    html << "<!DOCTYPE html><meta charset=\"utf-8\"><title>Journey</title>\n"
            "<style>body{font-family:sans-serif}div.s{display:inline-block;vertical-align:top;width:420px;"
            "margin:6px}img{width:410px;border:1px solid #888}li{font-size:12px}.ok{color:#080}</style>\n";
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        // Links are relative to the folder that holds the page, so they still work when the whole
        // folder is moved.
        const std::string picture = std::filesystem::relative(e.shot.png, folder_).string();
        json << "  {\"run\": " << JsonString(e.run) << ", \"shot\": " << JsonString(e.shot.name)
             << ", \"screens\": " << JsonString(e.shot.screens) << ", \"png\": " << JsonString(picture)
             << ", \"width\": " << e.shot.width << ", \"height\": " << e.shot.height << ", \"findings\": [";
        html << "<div class=\"s\"><a href=\"" << Html(picture) << "\"><img src=\"" << Html(picture) << "\"></a><br><b>"
             << Html(e.run + " " + e.shot.name) << "</b> " << Html(e.shot.screens) << "<ul>";
        for (size_t j = 0; j < e.shot.findings.size(); ++j) {
            const JourneyFinding& f = e.shot.findings[j];
            json << (j ? ", " : "") << "{\"kind\": " << JsonString(f.kind) << ", \"detail\": " << JsonString(f.detail)
                 << ", \"where\": " << JsonString(f.where) << "}";
            html << "<li>" << Html(f.kind) << ": " << Html(f.detail) << " <small>" << Html(f.where) << "</small>";
        }
        if (e.shot.findings.empty())
            html << "<li class=\"ok\">no finding";
        // JSON allows no comma after the last element. Without entries the loop is skipped and the
        // file holds an empty array.
        json << "]}" << (i + 1 < entries_.size() ? "," : "") << "\n";
        html << "</ul></div>\n";
    }
    json << "]\n";
    return static_cast<bool>(json) && static_cast<bool>(html);
}
