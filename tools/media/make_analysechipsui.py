#!/usr/bin/python3
"""Writes media/analysechipsui.xml, the chips page's layout, and the seven donut
pictures it names (media/flow/chipscircle0.png .. chipscircle6.png): three rising
rings (red shades, one per institution), one neutral grey ring and three falling
rings (green shades). The page cuts a ring into a slice and its remainder.

Colours are alpha, blue, green, red. Run from the repository root:
  /usr/bin/python3 tools/media/make_analysechipsui.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
MEDIA = os.path.join(os.path.dirname(os.path.dirname(HERE)), "media")
FONT = '<Font><Name>Noto Sans CJK TC</Name><Size>{size}</Size><Color>{color}</Color><Flags>{flags}</Flags></Font>'
RING = 120
RING_COLOURS = [(0xff, 0x3e, 0x27), (0xff, 0x6a, 0x4f), (0xe0, 0x30, 0x60), (0x70, 0x70, 0x70),
                (0x31, 0xa9, 0x31), (0x4f, 0xc9, 0x6a), (0x20, 0x90, 0x80)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def ring_png(colour):
    """A ring of outer radius RING/2 and inner radius RING/4 with smoothed edges."""
    rows = bytearray()
    outer, inner, samples = RING / 2.0, RING / 4.0, 4
    for y in range(RING):
        rows.append(0)
        for x in range(RING):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    d = math.hypot(x + (sx + 0.5) / samples - outer, y + (sy + 0.5) / samples - outer)
                    hits += inner <= d <= outer
            alpha = round(255 * hits / (samples * samples))
            rows += bytes(colour + (alpha,)) if alpha else bytes((0, 0, 0, 0))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", RING, RING, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def obj(name, kind, left, top, width, height, extra=""):
    return ("    <Object>\n      <Name>%s</Name>\n      <Type>%d</Type>\n      <Property>\n"
            "        <Left>%d</Left>\n        <Top>%d</Top>\n        <Width>%d</Width>\n        <Height>%d</Height>\n"
            "%s      </Property>\n    </Object>\n") % (name, kind, left, top, width, height, extra)


def panel(name, left, top, width, height, color="00000000", pickable=True):
    return obj(name, 2, left, top, width, height,
               "        <Color>%s</Color>\n        <BevelStyle>BEVEL_NONE</BevelStyle>\n%s" %
               (color, "" if pickable else "        <Pickable>false</Pickable>\n"))


def picture(name, left, top, width, height, bitmap):
    return obj(name, 3, left, top, width, height,
               "        <Color>00000000</Color>\n        <Pickable>false</Pickable>\n"
               "        <Glyph><Bitmap>%s</Bitmap><UV>0 0 1 1</UV><Stretch>1</Stretch></Glyph>\n" % bitmap)


def label(name, left, top, width, height, size=18, color="ffffffff", flags="320", hint=None, caption=""):
    extra = "        <Caption>%s</Caption>\n        %s\n" % (caption, FONT.format(size=size, color=color, flags=flags))
    if hint is not None:
        extra += "        <Hint>%s</Hint>\n" % hint
    return obj(name, 10, left, top, width, height, extra)


def button(name, left, top, width, height, caption, hint=None):
    extra = ("        <Caption>%s</Caption>\n        <Color>ff46342c</Color>\n"
             "        <BevelStyle>BEVEL_NONE</BevelStyle>\n        %s\n"
             % (caption, FONT.format(size=18, color="ffffffff", flags="320")))
    if hint is not None:
        extra += "        <Hint>%s</Hint>\n" % hint
    return obj(name, 0, left, top, width, height, extra)


def viewer(name, left, top, width, height):
    # A read-out of a line: it never scrolls (a bar would stand beside it).
    return obj(name, 17, left, top, width, height,
               "        <Color>ff261c1b</Color>\n        %s\n        <AutoScroll>false</AutoScroll>\n"
               % FONT.format(size=18, color="ffffffff", flags="320"))


def listbox(name, left, top, width, height, headers, item_height=30, show_header=True):
    """The headers also give the number of columns; a list without a header row
    still names them."""
    columns = len(headers)
    show = "true" if show_header else "false"
    return obj(name, 8, left, top, width, height,
               "        <Color>ff1a1210</Color>\n        <BevelStyle>BEVEL_NONE</BevelStyle>\n"
               "        <Headers>%s</Headers>\n        <ShowHeader>%s</ShowHeader>\n"
               "        <HeaderColor>ff2a201c</HeaderColor>\n"
               "        <HeaderHeight>%d</HeaderHeight>\n        <ItemHeight>%d</ItemHeight>\n"
               "        <ItemWidth>%d</ItemWidth>\n        <AutoItemHeight>false</AutoItemHeight>\n"
               "        <AutoItemWidth>false</AutoItemWidth>\n        <Selectable>true</Selectable>\n"
               "        <TextPadding>4</TextPadding>\n        <GridColor>00000000</GridColor>\n"
               "        %s\n        <HeaderFont><Name>Noto Sans CJK TC</Name><Size>16</Size><Color>ffbdbdbd</Color>"
               "<Flags>320</Flags></HeaderFont>\n"
               % ("\n".join(headers), show, 30 if show == "true" else 0, item_height, width // columns,
                  FONT.format(size=16, color="ffffffff", flags="300")))


def layout():
    out = []
    W, H = 1480, 914
    out.append(panel("BgPanel", 0, 0, W, H, "ff261c1b", False))
    out.append(panel("LeftBasePanel", 0, 44, 740, H - 44, "ff231a17", False))
    out.append(panel("RightBasePanel", 740, 44, 740, H - 44, "ff231a17", False))
    for i, caption in enumerate(["籌碼分析", "分點明細", "主力買超", "主力賣超", "買方分點", "賣方分點"]):
        out.append(button("FuncButton%d" % i, 4 + 114 * i, 4, 110, 36, caption))
    for i, days in enumerate([1, 2, 3, 4, 5, 10, 20, 60, 100]):
        out.append(button("DateTimeButton%d" % i, 700 + 64 * i, 4, 60, 36, str(days)))
    out.append(button("InfoButton", 1290, 4, 36, 36, "?", hint="8185"))
    out.append(button("TimerButton", 1436, 4, 40, 36, "區間"))
    out.append(label("LeftNameLabel", 10, 46, 200, 30, 20))
    out.append(label("RightNameLabel", 750, 46, 200, 30, 20))
    # Chips function, left column: the institutions and the top-15 tables.
    out.append(viewer("TitleViewer", 10, 80, 420, 28))
    out.append(label("UpdateLabel", 440, 80, 290, 26, 16, "ffbdbdbd", hint="資料日期 %s"))
    out.append(panel("BoardPanel", 10, 110, 420, 160, "ff1a1210"))
    for k in range(3):
        out.append(picture("CirclePanel%d" % k, 20 + 140 * k, 114, 120, 120, "flow/chipscircle%d.png" % k))
    out.append(picture("CirclePanel3", 20, 114, 120, 120, "flow/chipscircle3.png"))
    for k in range(3):
        out.append(picture("CirclePanel%d" % (4 + k), 20 + 140 * k, 114, 120, 120,
                           "flow/chipscircle%d.png" % (4 + k)))
    for k, (title, name) in enumerate([("投信", "Credit"), ("外資", "Foreign"), ("自營商", "Self")]):
        # The title stands in the ring's hole, the figure under the ring.
        out.append(label("%sTitleLabel" % name, 50 + 140 * k, 160, 60, 28, 16, flags="320", caption=title))
        out.append(label("%sLabel" % name, 20 + 140 * k, 240, 120, 26, 16))
    out.append(listbox("ChipsViewer", 440, 110, 290, 160, ["summary"], 32, False))
    out.append(panel("LeftSeperatePanel0", 0, 276, 740, 2, "ff4c4c4c"))
    out.append(panel("LeftSeperatePanel1", 738, 44, 2, H - 44, "ff4c4c4c"))
    # Each top-15 table titled over its own width by its side; the tables'
    # own headers name the columns, so labels 2 and 3 stay empty.
    for i, caption in enumerate(["買超券商", "賣超券商"]):
        out.append(label("TopLabel%d" % i, 10 + 365 * i, 280, 360, 26, 16, "ffbdbdbd", caption=caption))
    for i in (2, 3):
        out.append(label("TopLabel%d" % i, 10 + 365 * (i - 2), 280, 0, 26, 16, "ffbdbdbd", caption=""))
    out.append(listbox("Top15BuyListBox", 10, 310, 360, H - 310, ["券商", "買超", "比例", "均價"]))
    out.append(listbox("Top15SellListBox", 375, 310, 360, H - 310, ["券商", "賣超", "比例", "均價"]))
    # Chips function, right column: the charts, the strength bar and the shares.
    out.append(viewer("PriceViewer", 960, 46, 510, 30))
    out.append(panel("RightChartPanel", 800, 80, 660, 300, "ff1a1210"))
    out.append(panel("RightVolumePanel", 800, 400, 660, 110, "ff1a1210"))
    out.append(panel("RightSeperatePanel0", 740, 520, 740, 2, "ff4c4c4c"))
    out.append(panel("RightSeperatePanel1", 742, 44, 2, H - 44, "ff4c4c4c"))
    out.append(button("BuyTitleButton", 750, 530, 100, 30, "買方"))
    out.append(button("SellTitleButton", 1370, 530, 100, 30, "賣方"))
    out.append(panel("TopPanel", 860, 535, 500, 20, "ff1a1210"))
    out.append(label("BuyLabel", 860, 535, 100, 20, 14, flags="320"))
    out.append(label("SellLabel", 1260, 535, 100, 20, 14, flags="300"))
    out.append(panel("PkSeperatePanel", 1108, 565, 2, H - 565, "ff4c4c4c"))
    out.append(listbox("PkBuyListBox", 750, 565, 355, H - 565, ["比重", "", "券商"], 30, False))
    out.append(listbox("PkSellListBox", 1112, 565, 358, H - 565, ["比重", "", "券商"], 30, False))
    # Broker function: the charts on the left, the branch list under them and
    # the chosen broker on the right.
    out.append(panel("LeftChartPanel", 70, 80, 660, 300, "ff1a1210"))
    out.append(panel("LeftVolumePanel", 70, 400, 660, 110, "ff1a1210"))
    out.append(button("TopButton0", 10, 520, 100, 30, "買方"))
    out.append(button("TopButton1", 120, 520, 100, 30, "賣方"))
    out.append(panel("FromToPanel0", 230, 520, 200, 30, "ff1a1210"))
    out.append(panel("FromToPanel1", 440, 520, 290, 30, "ff1a1210"))
    out.append(label("FromToLabel", 240, 520, 180, 30, 16))
    out.append(listbox("BranchListBox", 10, 555, 700, 30, ["券商", "買進(均價)", "賣出(均價)", "買賣超"], 30))
    out.append(panel("BranchListPanel", 10, 585, 700, H - 585, "ff1a1210"))
    out.append(obj("ScrollBar", 6, 712, 585, 20, H - 585,
                   "        <Orientation>VERTICAL</Orientation>\n        <Max>0</Max>\n"
                   "        <Position>0</Position>\n        <PageSize>1</PageSize>\n"))
    out.append(label("NameLabel", 10, 585, 160, 24, 16))
    out.append(label("BuyAvgLabel", 170, 585, 190, 24, 16))
    out.append(label("SellAvgLabel", 360, 585, 190, 24, 16))
    out.append(label("NetLabel", 550, 585, 160, 24, 16, flags="300"))
    out.append(panel("LinePanel", 10, 609, 700, 6, "00000000"))
    out.append(panel("DetailTitlePanel0", 750, 520, 720, 30, "ff1a1210"))
    out.append(label("DetailNameLabel", 760, 520, 200, 30, 18))
    out.append(panel("DetailNetPanel", 800, 560, 660, 110, "ff1a1210"))
    out.append(panel("DetailTitlePanel1", 750, 680, 720, 30, "ff1a1210"))
    out.append(viewer("StateViewer", 750, 680, 720, 30))
    out.append(listbox("DetailListBox", 750, 715, 720, H - 715, ["日期", "買進(均價)", "賣出(均價)", "買賣超"]))
    # Stamps of the charts.
    out.append(picture("TrianglePanel", 0, 0, 14, 10, "flow/flowtriangle.png"))
    out.append(label("DateLabel", 0, 0, 40, 18, 14))
    out.append(label("NumLabel", 0, 0, 60, 18, 14, flags="300"))
    out.append(label("MarkLabel", 0, 0, 70, 20, 14, flags="320"))
    return "<?xml version='1.0'?>\n<YRProject>\n  <Objects>\n" + "".join(out) + "  </Objects>\n</YRProject>\n"


def main():
    with open(os.path.join(MEDIA, "analysechipsui.xml"), "w", encoding="utf-8") as f:
        f.write(layout())
    os.makedirs(os.path.join(MEDIA, "flow"), exist_ok=True)
    for i, colour in enumerate(RING_COLOURS):
        with open(os.path.join(MEDIA, "flow", "chipscircle%d.png" % i), "wb") as f:
            f.write(ring_png(colour))


if __name__ == "__main__":
    main()
