#!/usr/bin/python3
"""Writes the browse page's layout, media/viewbrowseui.xml (1920 x 1000):

six groups in three rows of two on the left (title, caption, a header strip
of five columns, the rows' panel and its scroll bar), the stamps the rows and
the sort arrow are painted with (ItemLabel at the top of GroupListPanel0),
and on the right the buttons, the description and the chart's place.

  tools/media/make_viewbrowse_layout.py [MEDIA_FOLDER]
"""
import os
import sys

from make_warrant_layouts import obj, project, WHITE, GREY

WIDTH, HEIGHT = 1920, 1000
GROUP_W = 480
THIRD = HEIGHT // 3
LABEL_H = 36
HEADER_H = 30
ROW_H = 30
BAR_W = 12
COLUMN_W = (GROUP_W - BAR_W) // 5
TITLES = ["同類股", "同集團", "認購權證", "認售權證", "股票期貨", "可轉債"]
# The money-flow prefixes of the warrant groups' captions.
HINTS = {2: "認購資金 ", 3: "認售資金 "}
HEADERS = "名稱\n成交價\n漲跌幅\n成交量\n參考價"


def browse():
    o = [obj("BgPanel", "Panel", 0, 0, WIDTH, HEIGHT, Color="ff1c1814", BevelStyle="BEVEL_NONE")]
    for i, title in enumerate(TITLES):
        x = (i % 2) * GROUP_W
        y = (i // 2) * THIRD
        list_top = y + LABEL_H + HEADER_H
        list_h = THIRD - LABEL_H - HEADER_H
        o.append(obj("GroupPanel%d" % i, "Panel", x, y, GROUP_W, THIRD, Color="ff201a16", BevelStyle="BEVEL_NONE"))
        o.append(obj("GroupLabel%d" % i, "Label", x + 6, y, 140, LABEL_H, Caption=title, font=(20, WHITE, 320)))
        name = dict(Caption="", font=(18, GREY, 320))
        if i in HINTS:
            name["Hint"] = HINTS[i]
        o.append(obj("GroupNameLabel%d" % i, "Label", x + 150, y, GROUP_W - 160, LABEL_H, **name))
        o.append(obj("GroupListBox%d" % i, "ListBox", x, y + LABEL_H, GROUP_W - BAR_W, HEADER_H, Color="ff2a2018",
                     BevelStyle="BEVEL_NONE", ItemHeight=HEADER_H, AutoItemHeight=False, ItemWidth=COLUMN_W,
                     ShowHeader=False, Selectable=False, TextPadding=2, GridColor="00000000", AutoScroll=False,
                     Headers=HEADERS, Items=HEADERS, font=(16, GREY, 320)))
        o.append(obj("GroupListPanel%d" % i, "Panel", x, list_top, GROUP_W - BAR_W, list_h, Color="00000000",
                     BevelStyle="BEVEL_NONE"))
        o.append(obj("ScrollBar%d" % i, "ScrollBar", x + GROUP_W - BAR_W, list_top, BAR_W, list_h,
                     Orientation="VERTICAL", Max=0, Position=0, Color="ff2a201c"))
    o.append(obj("VSeperatePanel", "Panel", 2 * GROUP_W, 0, 4, HEIGHT, Color="ff3a3028", BevelStyle="BEVEL_NONE"))
    o.append(obj("VLinePanel", "Panel", GROUP_W - 1, 0, 1, HEIGHT, Color="ff3a3028", BevelStyle="BEVEL_NONE"))
    right = 2 * GROUP_W + 10
    o.append(obj("PrevButton", "Button", right, 6, 100, 40, Caption="上一檔", Color="ff3a3028",
                 font=(20, WHITE, 320)))
    o.append(obj("NextButton", "Button", right + 110, 6, 100, 40, Caption="下一檔", Color="ff3a3028",
                 font=(20, WHITE, 320)))
    o.append(obj("IndustryButton", "Button", right + 220, 6, 120, 40, Caption="產業", Color="ff3a3028",
                 font=(20, WHITE, 320)))
    # The stock browsed: its code, name and quote, on one line beside the buttons.
    o.append(obj("DescriptionViewer", "HTMLViewer", right + 350, 6, WIDTH - right - 360, 44, Color="00000000",
                 BevelStyle="BEVEL_NONE", AutoScroll=False, font=(20, WHITE, 300)))
    o.append(obj("BgBasePanel", "Panel", right, 56, WIDTH - right, HEIGHT - 56, Color="ff181410",
                 BevelStyle="BEVEL_NONE"))
    # Stamps: hidden, painted by the page.
    o.append(obj("ItemLabel", "Label", 0, LABEL_H + HEADER_H, COLUMN_W, ROW_H, Caption="", Visible=False,
                 font=(16, WHITE, 320)))
    o.append(obj("NoDataLabel", "Label", 0, 0, GROUP_W, 60, Caption="無資料", Visible=False,
                 font=(18, GREY, 320)))
    o.append(obj("ArrawButton", "Button", 0, 0, 14, 14, Caption="▼", Visible=False, Selectable=True,
                 Color="00000000", font=(12, GREY, 320)))
    return project(o)


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                         "media")
    with open(os.path.join(folder, "viewbrowseui.xml"), "w", encoding="utf-8", newline="\n") as f:
        f.write(browse())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
