#!/usr/bin/python3
"""Writes the libFuzzer dictionaries of the text formats into dict/ next to
this script: JSON, XML, HTML (tags, attributes, style properties), STOMP
(commands, headers, escapes) and layout projects (widget types, property
names). tools/fuzz and the CI runs pass dict/TARGET.dict to TARGET when it
exists. Run it again after changing it; its output is checked in.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "dict")


def quoted(word):
    out = []
    for b in word.encode("utf-8"):
        c = chr(b)
        if c in '\\"':
            out.append("\\" + c)
        elif 0x20 <= b < 0x7F:
            out.append(c)
        else:
            out.append("\\x%02X" % b)
    return '"' + "".join(out) + '"'


def write(name, header, words):
    seen = []
    for w in words:
        if w not in seen:
            seen.append(w)
    with open(os.path.join(OUT, name), "w") as f:
        f.write("# " + header + " Written by make_dicts.py.\n")
        for w in seen:
            f.write(quoted(w) + "\n")


JSON = ["{", "}", "[", "]", ":", ",", '"', '\\"', "\\\\", "\\/", "\\b", "\\f", "\\n", "\\r", "\\t", "\\u",
        "\\u0000", "\\ud83d", "\\ude00", "\\uD800\\uDC00", "true", "false", "null", "0", "-1", "1e10", "612.5",
        '""', "{}", "[]", "[[", "]]", '{"', '":"', '","', '"Data":', '"Status":0', '"Msg":']

XML = ["<", ">", "</", "/>", "<?xml version='1.0'?>", "<!--", "-->", "<![CDATA[", "]]>", "&lt;", "&gt;", "&amp;",
       "&quot;", "&apos;", "&#", '="', "'", "\ufeff", "<Project>", "</Project>", "<Object>", "</Object>", "<Name>",
       "<Type>", "<Objects>"]

HTML_TAGS = ["a", "b", "body", "br", "center", "em", "font", "h1", "h2", "h3", "h4", "h5", "h6", "head", "html",
             "i", "img", "input", "li", "ol", "p", "pf", "span", "strong", "textarea", "title", "ul"]
HTML_ATTRIBUTES = ["align", "alink", "background", "bgcolor", "color", "cols", "face", "height", "href", "link",
                   "name", "rows", "size", "src", "style", "type", "value", "width"]
STYLE_PROPERTIES = ["font-family", "font-size", "font-style", "line-height", "list-style-type", "text-align",
                    "text-decoration", "color", "width", "height"]
HTML_VALUES = ["checkbox", "hidden", "submit", "text", "left", "right", "center", "top", "bottom", "italic",
               "underline", "none", "disc", "circle", "square", "decimal", "decimal-leading-zero", "lower-alpha",
               "lower-latin", "lower-roman", "upper-alpha", "upper-roman", "red", "blue", "#ff0000", "12px", "10pt",
               "pic.bmp", "99999999"]
HTML = ([w for t in HTML_TAGS for w in ("<" + t + ">", "</" + t + ">", "<" + t + " ")]
        + [a + '="' for a in HTML_ATTRIBUTES] + [p + ":" for p in STYLE_PROPERTIES] + HTML_VALUES
        + ["&nbsp;", "&lt;", "&gt;", "&amp;", "&quot;", "<!--", "-->", "/>", '">', ";"])

STOMP = ["CONNECT", "CONNECTED", "SEND", "SUBSCRIBE", "UNSUBSCRIBE", "ACK", "NACK", "BEGIN", "COMMIT", "ABORT",
         "DISCONNECT", "MESSAGE", "RECEIPT", "ERROR", "STOMP", "accept-version:", "host:", "login:", "passcode:",
         "heart-beat:", "version:", "session:", "server:", "destination:", "id:", "ack:", "subscription:",
         "message-id:", "receipt:", "receipt-id:", "content-type:", "content-length:", "transaction:", "1.2",
         "0,0", "10000,10000", "\\n", "\\c", "\\r", "\\\\", "\n\n", "\x00", "\r\n", "/topic/", "/queue/"]

PROPERTIES = ["Left", "Top", "Width", "Height", "Caption", "Visible", "Enabled", "Font", "Color", "Hint", "Text",
              "Name", "Type", "Items", "Headers", "Picture", "Animation", "AllowPaste", "AutoItemHeight",
              "AutoItemWidth", "AutoScroll", "AutoSize", "BevelStyle", "CaptionAutoScale", "CaptionAutoWrap",
              "CaretBlinkTime", "CaretColor", "Down", "DownFont", "Draggable", "FitCaptionPadding", "Flat",
              "FollowLabelName", "FollowPadding", "FreezeColumns", "GridColor", "GroupId", "HeaderColor",
              "HeaderFont", "HeaderHeight", "HighlightColor", "HotSpotColor", "InputType", "ItemHeight", "ItemWidth",
              "MaxLength", "PasswordChar", "Pickable", "RowIndex", "ScrollType", "Selectable", "ShowCaret",
              "ShowHeader", "ShowHint", "ShowHintWhenEmpty", "SoundName", "TextPadding", "TruncateType",
              "UseDownFont", "Cursor"]
TYPES = ["Button", "BitButton", "BitCheckBox", "BitLabel", "BitPanel", "CheckBox", "Edit", "HTMLViewer", "Label",
         "ListBox", "Marquee", "Memo", "Panel", "PopupMenu", "RichEdit", "ScrollBar", "TrackBar", "YR_Button",
         "Desktop", "YRProject", "Objects", "Object"]
LAYOUT = (["<" + p + ">" for p in PROPERTIES] + ["</" + p + ">" for p in PROPERTIES[:12]]
          + ["<Type>" + t + "</Type>" for t in TYPES] + TYPES
          + ["<?xml version='1.0'?>", "<YRProject>", "<Object>", "</Object>", "-1", "0", "1", "255,0,0", "#FF0000"])


def main():
    os.makedirs(OUT, exist_ok=True)
    write("fuzz_json.dict", "JSON tokens, escapes and reply members.", JSON)
    write("fuzz_xml.dict", "XML markup as the document tree reads it.", XML)
    for target in ("fuzz_html", "fuzz_htmlform"):
        write(target + ".dict", "HTML tags, attributes and style properties the page reader knows.", HTML)
    write("fuzz_stompframe.dict", "STOMP commands, headers and escapes.", STOMP)
    for target in ("fuzz_yrproject_xml", "fuzz_screens", "fuzz_statefile"):
        write(target + ".dict", "Layout project elements: widget types and property names.", LAYOUT)


if __name__ == "__main__":
    main()
