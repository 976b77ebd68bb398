#pragma once
#include <string>
#include <vector>

class HTMLDocument;
class HTMLViewer;

// Captions a flow page keeps in documents of its own and shows through one
// hidden HTML viewer: the viewer is lent each document in turn, and always
// gets its own back, so one control renders many captions a frame.
class FlowCaption {
public:
    // Parses the lines into document through the viewer.
    static void Load(HTMLViewer* viewer, HTMLDocument* document, const std::vector<std::string>& lines);
    // Paints document with the viewer placed at top (screen pixels); the
    // viewer's position is put back.
    static void Paint(HTMLViewer* viewer, HTMLDocument* document, int top);
};
