#!/usr/bin/python3
"""Writes media/analysereportui.xml, the financial-report page's layout.

Colours are alpha, blue, green, red. Run from the repository root."""
import os

FONT = '<Font><Name>Noto Sans CJK TC</Name><Size>{size}</Size><Color>{color}</Color><Flags>{flags}</Flags></Font>'
HEADERS = {
    "IncomeListBox": ["年/月", "月營收\\n(億)", "年增率", "去年同月\\n(億)", "累計\\n年增率"],
    "EpsListBox": ["年度", "季別", "EPS", "累計EPS", "年增率"],
    "YearDividListBox": ["年度", "現金", "股票", "合計", "殖利率", "配發率"],
    "SeasonDividListBox": ["季別", "除息日", "現金", "股價", "填息\\n天數", "發放日"],
    "LossListBox": ["季別", "營收", "毛利", "營益", "稅前", "稅後"],
    "ProfitListBox": ["季別", "毛利率", "營益率", "稅前率", "稅後率", "淨利率", "EPS"],
    "FinanceListBox": ["季別", "ROA", "ROE", "本益比\\n/ROE"],
    "ContractListBox": ["季別", "合約負債\\n(億)", "年增率", "佔股本"],
    "ExpendListBox": ["年度", "資本支出\\n(億)", "年增率", "佔股本比"],
    "ManageListBox": ["季別", "營收\\n(億)", "費用率", "費用\\n季增率", "研發\\n(百萬)", "營業費用\\n(億)"],
    "AssetsListBox": ["季別", "流動", "非流動", "總資產", "負債", "淨值"],
    "CashListBox": ["季別", "營業", "投資", "籌資", "自由"],
    "DebtsListBox": ["季別", "流動比", "速動比", "負債比"],
    "NetvalueListBox": ["季別", "每股淨值", "調整淨值"],
}
# The legend boxes' mark: frame 0 of the ten-frame strip of
# tools/media/make_report_marks.py; the page moves it to the entry's frame.
MARK = "<Mark><Bitmap>fundamentals/reportmarks.png</Bitmap><UV>0 0 0.1 1</UV><Stretch>1</Stretch></Mark>"
LEFT = ["IncomeListBox", "YearDividListBox", "LossListBox", "FinanceListBox", "ExpendListBox", "AssetsListBox",
        "DebtsListBox"]


NUM = 56
CAPTION = 20


def obj(name, kind, left, top, width, height, extra=""):
    return ("    <Object>\n      <Name>%s</Name>\n      <Type>%d</Type>\n      <Property>\n"
            "        <Left>%d</Left>\n        <Top>%d</Top>\n        <Width>%d</Width>\n        <Height>%d</Height>\n"
            "%s      </Property>\n    </Object>\n") % (name, kind, left, top, width, height, extra)


def panel(name, left, top, width, height, color="00000000"):
    return obj(name, 3, left, top, width, height,
               "        <Color>%s</Color>\n        <BevelStyle>BEVEL_NONE</BevelStyle>\n"
               "        <Pickable>false</Pickable>\n" % color)


def label(name, left, top, width, height, size=22, color="ffffffff", flags=300):
    return obj(name, 10, left, top, width, height,
               "        <Caption></Caption>\n        %s\n" % FONT.format(size=size, color=color, flags=flags))


def button(name, left, top, width, height, caption):
    return obj(name, 0, left, top, width, height,
               "        <Caption>%s</Caption>\n        <Color>ff46342c</Color>\n"
               "        <BevelStyle>BEVEL_NONE</BevelStyle>\n        <Selectable>true</Selectable>\n        %s\n"
               % (caption, FONT.format(size=22, color="ffffffff", flags="320")))


def main():
    out = []
    W, H = 1400, 900
    half = W // 2
    out.append(panel("BasePanel", 0, 0, W, H))
    out.append(panel("BgPanel", 0, 0, W, H, "ff1e1614"))
    out.append(panel("TopPanel", 0, 0, W, 56, "ff2a201c"))
    tabs = ["營收", "股利", "損益", "財務", "支出", "資產", "負債"]
    for i, caption in enumerate(tabs):
        out.append(button("FuncButton%d" % i, 8 + 128 * i, 6, 120, 44, caption))
    out.append(panel("LeftBasePanel", 0, 60, half, H - 80, "ff231a17"))
    out.append(panel("RightBasePanel", half, 60, half, H - 80, "ff231a17"))
    out.append(label("LeftTitleLabel", 10, 62, 300, 30, 24))
    out.append(label("RightTitleLabel", half + 10, 62, 300, 30, 24))
    # The charts leave room for their axis values (NUM wide) on both sides
    # and for the captions (CAPTION high) under them.
    for side in range(2):
        x = 4 + NUM + side * half
        width = half - 8 - 2 * NUM
        out.append(panel("ChartPanel%d" % side, x, 130, width, 380 - 130 - CAPTION - 4))
        out.append(panel("ChartLPanel%d" % side, x, 130, width, 300))
        out.append(panel("RChartPanel%d" % side, x, 130, width, 260))
        out.append(panel("RChartLPanel%d" % side, x, 130, width, 450 - 130 - CAPTION - 4))
    # The dividend tab has no right chart: its summary (ButtonPanel2,
    # SeperatePanel3, the Title2 and Data2 labels) and its event table stand
    # right under the right title.
    for i in range(3):
        out.append(panel("ButtonPanel%d" % i, 10 + i * 460, 96 if i == 2 else 380, 450, 60, "ff2e2420"))
    for i in range(4):
        out.append(panel("SeperatePanel%d" % i, 230 + i * 300, 100 if i == 3 else 384, 2, 52, "ff4c4c4c"))
    for i in range(4):
        out.append(label("Title0Label%d" % i, 20 + i * 220, 382, 200, 26, 18, "ffbbbbbb"))
    for i in range(3):
        out.append(label("Data0Label%d" % i, 20 + i * 220, 410, 200, 28, 22))
    for row, top in ((1, 382), (2, 98)):
        for i in range(2):
            out.append(label("Title%dLabel%d" % (row, i), half + 20 + i * 220, top, 200, 26, 18, "ffbbbbbb"))
            out.append(label("Data%dLabel%d" % (row, i), half + 20 + i * 220, top + 28, 200, 28, 22))
    for side, prefix in ((0, "SeasonLButton"), (1, "SeasonRButton")):
        for i, caption in enumerate(["單季", "近四季"]):
            out.append(button("%s%d" % (prefix, i), side * half + half - 220 + 104 * i, 92, 100, 32, caption))
    for i in range(2):
        out.append(obj("ScrollBar%d" % i, 6, i * half, H - 20, half, 20,
                       "        <Orientation>HORIZONTAL</Orientation>\n        <Max>0</Max>\n"
                       "        <Position>0</Position>\n        <PageSize>1</PageSize>\n"))
    for side, prefix in ((0, "BitCheckBox"), (1, "RCheckBox")):
        for i in range(5):
            out.append(obj("%s%d" % (prefix, i), 5, side * half + 20 + 130 * i, 98, 20, 20,
                           "        <Caption></Caption>\n        <CaptionPadding>6</CaptionPadding>\n"
                           "        <Checked>true</Checked>\n        %s\n        %s\n"
                           "        <ApplyColor>true</ApplyColor>\n"
                           % (FONT.format(size=18, color="ffffffff", flags=300), MARK)))
    for i in range(3):
        out.append(label("BtnLabel%d" % i, 20 + 200 * i, 60, 180, 24, 18))
    for name, headers in HEADERS.items():
        left = 0 if name in LEFT else half
        if name == "SeasonDividListBox":
            left = half
        top = 166 if name == "SeasonDividListBox" else 450
        out.append(obj(name, 8, left + 10, top, half - 20, H - 40 - top,
                       "        <Color>ff231a17</Color>\n        <BevelStyle>BEVEL_NONE</BevelStyle>\n"
                       "        %s\n        <ItemHeight>36</ItemHeight>\n        <AutoItemHeight>false</AutoItemHeight>\n"
                       "        <HeaderHeight>56</HeaderHeight>\n        <ItemWidth>%d</ItemWidth>\n"
                       "        <ShowHeader>true</ShowHeader>\n        <Selectable>false</Selectable>\n"
                       "        <GridColor>00000000</GridColor>\n        <Headers>%s</Headers>\n"
                       % (FONT.format(size=20, color="ffffffff", flags=320), (half - 20) // len(headers),
                          "\n".join(headers))))
    # Stamps of the charts: axis values right-aligned on the left of a
    # chart, left-aligned on its right in a dimmer grey, captions centred.
    out.append(label("LNumLabel", 0, 0, NUM, 20, 14, "ffffffff", 310))
    out.append(label("LTitleLabel", 10, 440, 300, 24, 18))
    out.append(label("RTitleLabel", half + 10, 440, 300, 24, 18))
    out.append(label("DateLabel", 0, 0, 60, CAPTION, 14, "ffbbbbbb", 320))
    out.append(label("RNumLabel", 0, 0, NUM, 20, 14, "ffbbbbbb", 300))
    out.append(panel("XPanel", 0, 0, 1, 1))
    out.append(label("XLabel", 0, 0, 80, 20, 16))
    out.append(panel("YPanel", 0, 0, 1, 1))
    out.append(label("YLabel", 0, 0, 80, 20, 16))
    out.append(obj("Description", 17, 10, 450, half - 20, 400, ""))
    path = os.path.join("media", "analysereportui.xml")
    with open(path, "w", encoding="utf-8") as f:
        f.write("<?xml version='1.0'?>\n<YRProject>\n  <Objects>\n%s  </Objects>\n</YRProject>\n" % "".join(out))


if __name__ == "__main__":
    main()
