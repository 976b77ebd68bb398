#!/usr/bin/python3
"""Writes the layouts of the warrant list page and its filter dialog:

    media/warrantlistui.xml     the analysis page (anchor BgPanel, 1480 x 914)
    media/warrantfilterui.xml   the dialog: a list of 3 columns x 7 rows

  tools/media/make_warrant_layouts.py [MEDIA_FOLDER]
"""
import os
import sys
from xml.sax.saxutils import escape

FONT = "<Font><Name>Noto Sans CJK TC</Name><Size>%d</Size><Color>%s</Color><Flags>%d</Flags></Font>"
TYPES = {"Button": 0, "Panel": 3, "ScrollBar": 6, "ListBox": 8, "Label": 10, "HTMLViewer": 17}


def obj(name, kind, left, top, width, height, **props):
    lines = ["    <Object>", "      <Name>%s</Name>" % name, "      <Type>%d</Type>" % TYPES[kind],
             "      <Property>",
             "        <Left>%d</Left>" % left, "        <Top>%d</Top>" % top,
             "        <Width>%d</Width>" % width, "        <Height>%d</Height>" % height]
    font = props.pop("font", None)
    for key, value in props.items():
        if isinstance(value, bool):
            value = "true" if value else "false"
        lines.append("        <%s>%s</%s>" % (key, escape(str(value)), key))
    if font:
        lines.append("        " + FONT % font)
    lines += ["      </Property>", "    </Object>"]
    return "\n".join(lines)


def project(objects):
    return "<?xml version='1.0'?>\n<YRProject>\n  <Objects>\n" + "\n".join(objects) + "\n  </Objects>\n</YRProject>\n"


WHITE = "ffffffff"
GREY = "ff9a9a9a"
ROW_TOP = 100
ROW_H = 60
HALF = ROW_H // 2
# Header columns: (caption, left, width); the header labels and the cells
# share them.
COLUMNS = [("權證名稱", 10, 320), ("成交價", 330, 150), ("成交量", 480, 110), ("買/賣價", 590, 130),
           ("履約價", 720, 110), ("損益平衡", 830, 110), ("價內外", 940, 150), ("行使比例", 1090, 100),
           ("槓桿", 1190, 100), ("剩餘天數", 1290, 120)]


def warrant_list():
    o = [obj("BgPanel", "Panel", 0, 0, 1480, 914, Color="ff1c1814", BevelStyle="BEVEL_NONE")]
    tab = dict(Color="ff3a3028", Selectable=True, font=(22, WHITE, 320))
    o.append(obj("BuyButton", "Button", 10, 6, 110, 40, Caption="認購", Down=True, **tab))
    o.append(obj("SellButton", "Button", 130, 6, 110, 40, Caption="認售", **tab))
    o.append(obj("SelectButton", "Button", 260, 6, 180, 40, Caption="全部券商", Color="ff1c1814",
                 font=(20, WHITE, 320)))
    o.append(obj("SelectOpenButton", "Button", 440, 6, 40, 40, Caption="▼", Color="ff1c1814", Selectable=True,
                 font=(16, WHITE, 320)))
    o.append(obj("FilterButton", "Button", 500, 6, 120, 40, Caption="篩選", Color="ff3a3028", font=(20, WHITE, 320)))
    o.append(obj("PresidentButton", "Button", 630, 6, 180, 40, Caption="近價長天期", Down=True, Selectable=True,
                 Color="ff3a3028", font=(20, WHITE, 320)))
    o.append(obj("FlowLabel1", "Label", 840, 6, 220, 40, Caption="權證資金淨流入", font=(20, GREY, 320)))
    o.append(obj("FlowLabel2", "Label", 1060, 6, 220, 40, Caption="", font=(20, WHITE, 320)))
    for i, (caption, left, width) in enumerate(COLUMNS):
        o.append(obj("Label%d" % i, "Label", left, 56, width - 18, 40, Caption=caption, font=(18, GREY, 320)))
        o.append(obj("ArrowLabel%d" % i, "Label", left + width - 18, 56, 16, 40, Caption="3", font=(13, GREY, 320)))
    o.append(obj("ItemListPanel", "Panel", 0, ROW_TOP, 1440, 814, Color="00000000", BevelStyle="BEVEL_NONE"))
    o.append(obj("ScrollBar", "ScrollBar", 1450, ROW_TOP, 16, 814, Orientation="VERTICAL", Max=0, Position=0,
                 Color="ff2a201c"))
    cell = dict(font=(20, WHITE, 320))
    o.append(obj("NameLabel1", "Label", 10, ROW_TOP, 320, HALF, Caption="", **cell))
    o.append(obj("NameLabel2", "Label", 10, ROW_TOP + HALF, 320, HALF, Caption="", **cell))
    o.append(obj("PriceLabel1", "Label", 330, ROW_TOP, 150, HALF, Caption="", **cell))
    o.append(obj("PriceLabel2", "Label", 330, ROW_TOP + HALF, 150, HALF, Caption="", **cell))
    o.append(obj("VolumeLabel", "Label", 480, ROW_TOP, 110, ROW_H, Caption="", **cell))
    o.append(obj("FirstLabel1", "Label", 610, ROW_TOP, 110, HALF, Caption="", **cell))
    o.append(obj("FirstLabel2", "Label", 610, ROW_TOP + HALF, 110, HALF, Caption="", **cell))
    for name, column in (("ExecPriceLabel", 4), ("RealPriceLabel", 5), ("InOutPriceLabel", 6),
                         ("ExecRatioLabel", 7), ("LeverageLabel", 8), ("RestDayLabel", 9)):
        _, left, width = COLUMNS[column]
        o.append(obj(name, "Label", left, ROW_TOP, width, ROW_H, Caption="", **cell))
    o.append(obj("LinePanel", "Panel", 0, ROW_TOP + ROW_H - 1, 1440, 1, Color="ff3a3028", BevelStyle="BEVEL_NONE"))
    o.append(obj("NoDataPanel", "Panel", 0, ROW_TOP, 1440, 814, Color="ff1c1814", BevelStyle="BEVEL_NONE"))
    o.append(obj("NoDataLabel", "Label", 570, 400, 300, 60, Caption="查無權證資料", font=(24, GREY, 320)))
    o.append(obj("SelectListBox", "ListBox", 260, 46, 220, 0, Color="ff2a2018", Visible=False,
                 BevelStyle="BEVEL_NONE", ItemHeight=40, AutoItemHeight=False, ItemWidth=220, ShowHeader=False,
                 Selectable=True, TextPadding=4, GridColor="00000000", Items="", font=(20, WHITE, 320)))
    return project(o)


FILTER_TITLES = [
    ("價內外不限", "溢價不限", "天數不限"),
    ("價外20%以上", "溢價20%以上", "150天以上"),
    ("價外10~20%", "溢價10~20%", "120~150天"),
    ("價外0~10%", "溢價0~10%", "90~119天"),
    ("價內0~10%", "折價0~10%", "60~89天"),
    ("價內10~20%", "折價10~20%", "30~59天"),
    ("價內20%以上", "折價20%以上", "30天以下"),
]


def warrant_filter():
    items = "\n".join(title for row in FILTER_TITLES for title in row)
    o = [obj("BasePanel", "Panel", 0, 0, 1920, 1024, Color="7f000000", BevelStyle="BEVEL_NONE"),
         obj("BgPanel", "Panel", 560, 180, 800, 640, Color="ff2e241c", BevelStyle="BEVEL_NONE"),
         obj("ListBox", "ListBox", 590, 220, 740, 7 * 64, Color="ff2a2018", BevelStyle="BEVEL_NONE",
             ItemHeight=64, AutoItemHeight=False, ItemWidth=246, ShowHeader=False, Selectable=False,
             TextPadding=4, GridColor="00000000", Headers="價內外\n溢價\n天數", Items=items,
             font=(22, WHITE, 320)),
         obj("CancelButton", "Button", 640, 710, 260, 64, Caption="取消", Color="ff6a5848", font=(24, WHITE, 320)),
         obj("OkButton", "Button", 1020, 710, 260, 64, Caption="確定", Color="ff6a5848", font=(24, WHITE, 320))]
    return project(o)


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                         "media")
    for name, text in (("warrantlistui.xml", warrant_list()), ("warrantfilterui.xml", warrant_filter())):
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
