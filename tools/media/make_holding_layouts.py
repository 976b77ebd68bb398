#!/usr/bin/python3
"""Writes media/analyseshareholderui.xml and media/analysesupervisorui.xml,
the layouts of the shareholder-structure page and of the directors' holdings
page. The pie's disc is tools/media/make_holding_disc.py's picture.

Colours are alpha, blue, green, red. Run from the repository root."""
import os

from make_analysereportui import FONT, button, label, obj, panel

W, H = 1400, 900
LIST = ("        <Color>00000000</Color>\n        <BevelStyle>BEVEL_NONE</BevelStyle>\n        %s\n        %s\n"
        "        <ItemHeight>%d</ItemHeight>\n        <AutoItemHeight>false</AutoItemHeight>\n"
        "        <HeaderHeight>%d</HeaderHeight>\n        <ItemWidth>%d</ItemWidth>\n"
        "        <ShowHeader>%s</ShowHeader>\n        <Selectable>false</Selectable>\n"
        "        <GridColor>00000000</GridColor>\n        <HeaderColor>ff2a201c</HeaderColor>\n"
        "        <Headers>%s</Headers>\n%s"
        "        <VScrollBar.Color>ff2a1e1a</VScrollBar.Color>\n")


def viewer(name, left, top, width, height, size=20, margin=4, document=""):
    return obj(name, 17, left, top, width, height,
               "        <Color>00000000</Color>\n        <BevelStyle>BEVEL_NONE</BevelStyle>\n        %s\n"
               "        <Document>%s</Document>\n        <ClientMargin>%d</ClientMargin>\n"
               % (FONT.format(size=size, color="ffffffff", flags=300), document, margin))


def listbox(name, left, top, width, height, headers, item_height, header_height, show_header, items=None):
    extra = ""
    if items is not None:
        extra = "        <Items>%s</Items>\n" % "\n".join(items)
    return obj(name, 8, left, top, width, height,
               LIST % (FONT.format(size=20, color="ffffffff", flags=320),
                       FONT.format(size=18, color="ffbbbbbb", flags=300).replace("Font>", "HeaderFont>"),
                       item_height, header_height,
                       width // len(headers), "true" if show_header else "false", "\n".join(headers), extra))


def scrollbar(name, left, top, width, height, vertical):
    return obj(name, 6, left, top, width, height,
               "        <Color>ff2a1e1a</Color>\n        <Orientation>%s</Orientation>\n        <Max>0</Max>\n"
               "        <Position>0</Position>\n        <PageSize>%d</PageSize>\n"
               % ("VERTICAL" if vertical else "HORIZONTAL", 56 if vertical else 1))


def write(name, objects):
    with open(os.path.join("media", name), "w", encoding="utf-8") as f:
        f.write("<?xml version='1.0'?>\n<YRProject>\n  <Objects>\n%s  </Objects>\n</YRProject>\n" % "".join(objects))


def shareholder():
    out = [panel("BasePanel", 0, 0, W, H), panel("BgPanel", 0, 0, W, H, "ff1e1614")]
    for i, caption in enumerate(["持股分布", "大股東", "董監持股"]):
        out.append(button("PageButton%d" % i, 10 + 130 * i, 6, 120, 40, caption))
    chart_w, right = 900, 910
    out.append(panel("FuncPanel", 0, 52, chart_w, 48, "ff2a201c"))
    for i, caption in enumerate([100, 200, 400, 600, 800, 1000]):
        out.append(button("MajorButton%d" % i, 10 + 70 * i, 56, 64, 40, caption))
    for i, caption in enumerate([5, 10, 20, 30, 50, 100]):
        out.append(button("MinorButton%d" % i, 470 + 70 * i, 56, 64, 40, caption))
    out.append(panel("LinePanel0", 0, 100, chart_w, 2, "ff4c4c4c"))
    out.append(panel("LinePanel1", chart_w + 4, 52, 2, H - 52, "ff4c4c4c"))
    # The right-hand frames first: the summaries and lists lie on them.
    out.append(panel("RightBasePanel0", right, 52, W - right, 300, "ff231a17"))
    out.append(panel("RightBasePanel1", right, 360, W - right, H - 360, "ff231a17"))
    out.append(panel("RightBasePanel2", right, 52, W - right, H - 52, "ff231a17"))
    headers = ["大股東持股比例與股價", "大股東持股張數與增減", "散戶持股張數與增減"]
    for n in range(3):
        top = 104 + 260 * n
        out.append(panel("ChartBasePanel%d" % n, 0, top, chart_w, 250, "ff231a17"))
        out.append(label("TitleLabel%d" % n, 10, top, 60, 30, 18, "ffbbbbbb"))
        out.append(viewer("HTMLViewer%d" % n, 70, top, 760, 30, 18, 4, "&lt;b&gt;%s&lt;/b&gt;" % headers[n]))
        out.append(viewer("Description%d" % n, right + 10, 60 + 100 * n, 470, 96, 18))
        out.append(viewer("HintViewer%d" % n, 0, 0, 300, 60, 18))
    chart_h = 250 - 30 - 24
    for n, name in enumerate(["RatioPanel", "DistributionPanel", "InnerPanel"]):
        out.append(panel(name, 70, 134 + 260 * n, 760, chart_h))
    for n in range(3):
        out.append(panel("PieceBasePanel%d" % n, 0, 52 + 280 * n, chart_w, 270, "ff231a17"))
    out.append(viewer("Top10Viewer", 10, 56, chart_w - 20, 260, 20, 8))
    out.append(viewer("HTMLViewer3", 70, 332, 760, 30, 18, 4, "&lt;b&gt;每人平均持股&lt;/b&gt;"))
    out.append(viewer("HTMLViewer4", 70, 612, 760, 30, 18, 4, "&lt;b&gt;股東人數與股價&lt;/b&gt;"))
    out.append(viewer("HintViewer3", 0, 0, 300, 60, 18))
    out.append(viewer("HintViewer4", 0, 0, 300, 60, 18))
    out.append(panel("PiecePanel", 70, 362, 760, 216))
    out.append(panel("HolderPanel", 70, 642, 760, 216))
    out.append(listbox("DistribListBox", right, 360, W - right, H - 360,
                       ["週別", "大股東\\n持股%", "大股東\\n增減", "扣董監\\n持股%", "扣董監\\n增減", "散戶\\n持股%"],
                       36, 56, True))
    names, cells = 140, 85
    out.append(listbox("ListTitle", right, 52, names + 4 * cells, 56,
                       ["股東名稱", "持股\\n張數", "持股\\n比例", "B\\n增減", "A\\n增減"], 56, 56, False,
                       ["職稱", "姓名", "持股\\n(比例)", "質押\\n(比例)", "增減\\n質押增減"]))
    out.append(panel("ListPanel", right, 108, names + 4 * cells, H - 108))
    out.append(scrollbar("ScrollBar0", W - 10, 108, 10, H - 108, True))
    out.append(panel("ListLinePanel", right, 108, names + 4 * cells, 1, "ff4c4c4c"))
    out.append(viewer("NameViewer", right, 108, names, 56, 20, 4))
    out.append(label("ItemLabel0", right, 108, cells, 56, 20))
    for i in range(1, 5):
        out.append(label("ItemLabel%d" % i, right + names + (i - 1) * cells, 108, cells, 56, 18))
    out.append(label("NumLabel", 0, 0, 60, 20, 16))
    out.append(label("DateLabel", 0, 0, 60, 22, 16, "ffbbbbbb"))
    out.append(label("XLabel", 0, 0, 90, 22, 16))
    out.append(label("LNumLabel", 0, 0, 66, 20, 16))
    out.append(label("RNumLabel", 834, 0, 66, 20, 16))
    out.append(panel("XPanel", 0, 0, 90, 24, "ff46342c"))
    out.append(scrollbar("ScrollBar", 70, H - 20, 760, 20, False))
    write("analyseshareholderui.xml", out)


def supervisor():
    left_w = 560
    out = [panel("BasePanel", 0, 0, W, H), panel("BgPanel", 0, 0, W, H, "ff1e1614"),
           panel("LeftBasePanel", 0, 0, left_w, H, "ff231a17"),
           panel("RightBasePanel", left_w + 10, 0, W - left_w - 10, H, "ff231a17"),
           label("SharesTitleLabel", 20, 20, 200, 40, 24, "ffbbbbbb"), label("SharesLabel", 220, 20, 320, 40, 24)]
    out[-2] = out[-2].replace("<Caption></Caption>", "<Caption>總股數</Caption>")
    out.append(panel("PiePanel", 130, 80, 300, 300))
    out.append(obj("ColorPanel", 3, 130, 80, 300, 300,
                   "        <Color>00000000</Color>\n        <BevelStyle>BEVEL_NONE</BevelStyle>\n"
                   "        <Pickable>false</Pickable>\n"
                   "        <Glyph><Bitmap>fundamentals/holdingdisc.png</Bitmap><UV>0 0 1 1</UV>"
                   "<Stretch>1</Stretch></Glyph>\n"))
    # The stamp of the slices' names beside the pie.
    out.append(label("SliceNameLabel", 0, 0, 120, 28, 20, flags=320))
    out.append(listbox("DistribListBox", 10, H - 300, left_w - 20, 300, ["類別", "股數", "比例"], 60, 0, False))
    right = left_w + 20
    out.append(panel("DataListPanel", right, 10, W - right - 10, H - 20))
    out.append(obj("LinePanel", 2, right, 10, W - right - 10, 2,
                   "        <Color>ff4c4c4c</Color>\n        <BevelStyle>BEVEL_NONE</BevelStyle>\n"
                   "        <Pickable>false</Pickable>\n"))
    out.append(label("TitleLabel", right + 10, 10, 200, 60, 22, "ffbbbbbb"))
    out.append(label("ContentLabel", right + 220, 10, W - right - 240, 60, 22))
    out.append(viewer("ContentViewer", right + 220, 10, W - right - 240, 60, 22, 8))
    write("analysesupervisorui.xml", out)


def main():
    shareholder()
    supervisor()


if __name__ == "__main__":
    main()
