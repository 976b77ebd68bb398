#!/usr/bin/python3
"""Writes the synthetic reference tables of the media archive.

  /usr/bin/python3 tools/media/make_reference_tables.py [--seed N] [--out DIR]

Output (into media/ unless --out names another folder):
  stock.txt       2,500 securities: stocks of market types 1 (TWSE), 2 (OTC)
                  and 3 (OES), ETFs, and a few warrants (type 100, which the
                  program's stock table drops when it loads)
  broker.txt      broker branches with 4-character codes and six group flags
  future.txt      stock futures with 3-character codes on listed stocks
                  (old companies: see make_old_companies)
  stocksign.txt   signs 1 to 19 with their labels, colours and icons
  eventtag.txt    event labels; an opening tag n is closed by tag n + 1
  emoji.txt       the School service's avatars
  sign/sign_NN.png, emoji/emoji_NN.png   the icons the tables name

Every table is UTF-8 without a byte-order mark, LF line ends, one header row
(id, type, then the record's columns, the key column first) and one row per
record, cells separated by TAB. Nothing here is a real listing: stock numbers,
names, broker codes and figures are drawn from a seeded generator, so the same
seed always gives the same bytes.
"""
import argparse
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DEFAULT_SEED = 20261212

STOCK_COLUMNS = ["StockNo", "Name", "Class", "IndustryCode", "IndustryName", "ClassifyCode", "Classification",
                 "GroupName", "NumberOfShares", "CommonStock", "UpdateTime", "IsListed", "IsETF",
                 "DayTradingForbidden", "StopTrading", "InAttention", "FullDelivery", "InSplit", "SplitMinutes",
                 "InDisposal", "EPS", "PER", "YIELD", "AllowBuyFirst", "AllowSellFirst", "CBCode", "CBReceiveDate"]
BROKER_COLUMNS = ["CodeNo", "Name", "Keyword", "Type1", "Type2", "Type3", "Type4", "Type5", "Type6"]
FUTURE_COLUMNS = ["Code", "StockNo", "StockName", "Name"]
SIGN_COLUMNS = ["Text", "IconPath", "Desc", "Color", "FillColor", "BorderColor", "RefWidth", "RefHeight",
                "CornerRadius"]
EVENT_COLUMNS = ["Text", "Color"]
EMOJI_COLUMNS = ["Name", "ImagePath", "Category"]

MARKETS = {1: "TWSE", 2: "OTC", 3: "OES"}
STOCK_COUNTS = {1: 1000, 2: 850, 3: 480}  # ordinary stocks per market
ETF_COUNT = 150
WARRANT_COUNT = 20
# Total rows: 1000 + 850 + 480 + 150 + 20 = 2,500.

INDUSTRIES = ["水泥工業", "食品工業", "塑膠工業", "紡織纖維", "電機機械", "電器電纜", "化學工業", "生技醫療",
              "玻璃陶瓷", "造紙工業", "鋼鐵工業", "橡膠工業", "汽車工業", "半導體業", "電腦及週邊設備業",
              "光電業", "通信網路業", "電子零組件業", "電子通路業", "資訊服務業", "其他電子業", "建材營造",
              "航運業", "觀光餐旅", "金融保險", "貿易百貨", "油電燃氣業", "綠能環保", "數位雲端", "運動休閒",
              "居家生活", "其他"]
CONCEPTS = ["AI伺服器", "電動車", "低軌衛星", "綠電儲能", "高股息", "半導體設備", "矽光子", "機器人",
            "生技新藥", "智慧醫療", "遊戲娛樂", "電商物流", "車用電子", "散熱模組", "網通設備", "重電"]
# Syllables for made-up names; a first and a second one, then the kind.
FIRST = "嵐昕澄霽汐翊曜湛沐晞硯綺瑾琮瀚燁珩芮蔚霖璟鈞澔暄韶渟岑洛蘊翎"
SECOND = "昕嶺澄弘霆翔晟璞瑄鈺岳燦灝禾穎朗恆謙崴玥霈彤舫鐸"
KINDS = {"水泥工業": ["水泥", "建材"], "食品工業": ["食品", "農產"], "塑膠工業": ["塑膠", "化纖"],
         "紡織纖維": ["紡織", "織造"], "電機機械": ["機械", "動力"], "電器電纜": ["電纜", "電器"],
         "化學工業": ["化學", "材料"], "生技醫療": ["生技", "醫藥"], "玻璃陶瓷": ["玻璃", "陶瓷"],
         "造紙工業": ["紙業", "紙品"], "鋼鐵工業": ["鋼鐵", "金屬"], "橡膠工業": ["橡膠", "輪胎"],
         "汽車工業": ["汽車", "車業"], "半導體業": ["半導體", "晶電"], "電腦及週邊設備業": ["電腦", "資訊"],
         "光電業": ["光電", "光學"], "通信網路業": ["網通", "通訊"], "電子零組件業": ["電子", "精密"],
         "電子通路業": ["通路", "電通"], "資訊服務業": ["資服", "數位"], "其他電子業": ["科技", "電子"],
         "建材營造": ["建設", "營造"], "航運業": ["航運", "海運"], "觀光餐旅": ["觀光", "餐旅"],
         "金融保險": ["金控", "保險"], "貿易百貨": ["百貨", "貿易"], "油電燃氣業": ["能源", "燃氣"],
         "綠能環保": ["綠能", "環科"], "數位雲端": ["雲端", "網科"], "運動休閒": ["運動", "休閒"],
         "居家生活": ["家居", "生活"], "其他": ["實業", "興業"]}
GROUPS = ["嵐昕集團", "澄霆集團", "曜岳集團", "瀚翔集團", "沐穎集團", "燁恆集團"]

SIGNS = [
    # id, label, description, text colour, fill colour, border colour
    (1, "市", "上市股票", "#ffffff", "#2f6fd6", "#2f6fd6"),
    (2, "櫃", "上櫃股票", "#ffffff", "#7a4fd6", "#7a4fd6"),
    (3, "期", "有股票期貨", "#ffffff", "#d68a2f", "#d68a2f"),
    (4, "注", "注意股票", "#ffffff", "#d6a800", "#d6a800"),
    (5, "分", "分盤集合競價", "#ffffff", "#c0392b", "#c0392b"),
    (6, "全", "全額交割", "#ffffff", "#8e44ad", "#8e44ad"),
    (7, "試", "盤前試撮", "#1b1c26", "#ffd23f", "#ffd23f"),
    (8, "禁先買", "不可先買後賣當沖", "#ffffff", "#5b6173", "#8a90a0"),
    (9, "禁先賣", "不可先賣後買當沖", "#ffffff", "#5b6173", "#8a90a0"),
    (10, "禁沖", "不可當日沖銷", "#ffffff", "#404040", "#8a90a0"),
    (11, "興", "興櫃股票", "#ffffff", "#16a085", "#16a085"),
    (12, "債", "有可轉換公司債", "#ffffff", "#2980b9", "#2980b9"),
    (13, "分5", "每 5 分鐘撮合", "#ffffff", "#c0392b", "#e74c3c"),
    (14, "分10", "每 10 分鐘撮合", "#ffffff", "#c0392b", "#e74c3c"),
    (15, "分20", "每 20 分鐘撮合", "#ffffff", "#c0392b", "#e74c3c"),
    (16, "分25", "每 25 分鐘撮合", "#ffffff", "#c0392b", "#e74c3c"),
    (17, "分45", "每 45 分鐘撮合", "#ffffff", "#c0392b", "#e74c3c"),
    (18, "分60", "每 60 分鐘撮合", "#ffffff", "#c0392b", "#e74c3c"),
    (19, "分90", "每 90 分鐘撮合", "#ffffff", "#c0392b", "#e74c3c"),
]

EVENTS = [
    # opening label, closing label, colour (the closing tag shares it)
    ("除息", "除息止", "#ff8c1a"),
    ("除權", "除權止", "#ff5fa2"),
    ("停止過戶", "停止過戶止", "#2f8fff"),
    ("股東會", "股東會止", "#00c2c7"),
    ("法說會", "法說會止", "#b06cff"),
    ("減資", "減資止", "#c0392b"),
    ("現金增資", "現金增資止", "#16a085"),
    ("處置", "處置止", "#e74c3c"),
    ("注意", "注意止", "#f0b90b"),
    ("營收公布", "營收公布止", "#31a931"),
    ("可轉債發行", "可轉債發行止", "#2980b9"),
    ("權證發行", "權證發行止", "#8e44ad"),
]

EMOJI = ["小嵐", "阿澄", "霽霽", "汐汐", "翊翊", "曜曜", "湛湛", "沐沐", "晞晞", "硯硯", "綺綺", "瑾瑾",
         "琮琮", "瀚瀚", "燁燁", "珩珩", "芮芮", "蔚蔚", "霖霖", "璟璟", "鈞鈞", "澔澔", "暄暄", "韶韶"]
EMOJI_COLOURS = ["#ff8c1a", "#2f8fff", "#31a931", "#b06cff", "#00c2c7", "#ff5fa2", "#f0b90b", "#e74c3c"]


def write_table(path, type_id, columns, rows):
    """rows: (id, [cells in column order]); ids ascending."""
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\t".join(["id", "type"] + columns) + "\n")
        for rid, cells in rows:
            assert len(cells) == len(columns)
            for cell in cells:
                assert "\t" not in str(cell) and "\n" not in str(cell)
            f.write("\t".join([str(rid), str(type_id)] + [str(c) for c in cells]) + "\n")


def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) -> (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def hex_rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def rounded_badge(size, radius, fill, border):
    fr, fg, fb = hex_rgb(fill)
    br, bg, bb = hex_rgb(border)

    def pixel(x, y):
        # Distance outside the rounded rectangle's inner box, in pixels.
        cx = min(max(x + 0.5, radius), size - radius)
        cy = min(max(y + 0.5, radius), size - radius)
        d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
        if d > radius:
            return (0, 0, 0, 0)
        if d > radius - 1.5 or x < 1 or y < 1 or x >= size - 1 or y >= size - 1:
            return (br, bg, bb, 255)
        return (fr, fg, fb, 255)
    return png(size, size, pixel)


def avatar(size, colour, seed):
    r, g, b = hex_rgb(colour)
    rng = random.Random(seed)
    eye = rng.randint(3, 5)

    def pixel(x, y):
        c = size / 2
        d = ((x + 0.5 - c) ** 2 + (y + 0.5 - c) ** 2) ** 0.5
        if d > c:
            return (0, 0, 0, 0)
        for ex in (c - size / 6, c + size / 6):
            if ((x + 0.5 - ex) ** 2 + (y + 0.5 - c * 0.8) ** 2) ** 0.5 < eye:
                return (255, 255, 255, 255)
        if abs(y + 0.5 - c * 1.35) < 1.5 and abs(x + 0.5 - c) < size / 5:
            return (255, 255, 255, 255)
        return (r, g, b, 255)
    return png(size, size, pixel)


def made_up_name(rng, industry, used):
    for _ in range(1000):
        name = rng.choice(FIRST) + rng.choice(SECOND) + rng.choice(KINDS[industry])
        if name not in used:
            used.add(name)
            return name
    raise RuntimeError("out of names")


def make_stocks(rng):
    used_numbers = set()
    used_names = set()
    rows = []

    def number(lo, hi, digits):
        while True:
            n = "%0*d" % (digits, rng.randint(lo, hi))
            if n not in used_numbers:
                used_numbers.add(n)
                return n

    def stock_row(no, name, market, industry_index, etf):
        industry = INDUSTRIES[industry_index]
        concept_index = rng.randrange(len(CONCEPTS))
        shares = rng.randint(20000, 2000000)  # thousands of shares
        capital = shares * 10  # thousands of dollars at par value 10
        day_trade_forbidden = 1 if market == 3 or rng.random() < 0.08 else 0
        in_split = 1 if market != 3 and rng.random() < 0.012 else 0
        split_minutes = rng.choice([5, 10, 20, 25, 45, 60, 90, 30]) if in_split else 0
        has_cb = market in (1, 2) and not etf and rng.random() < 0.06
        eps = round(rng.uniform(-3, 25), 2) if not etf else 0.0
        price = rng.uniform(8, 900)
        per = round(price / eps, 2) if eps > 0.05 else 0.0
        dividend_yield = round(rng.uniform(0, 9), 2)
        return [
            no, name, MARKETS[market], "%02d" % (industry_index + 1), industry,
            "C%02d" % (concept_index + 1), CONCEPTS[concept_index],
            rng.choice(GROUPS) if rng.random() < 0.1 else "",
            shares, capital, "2026/12/11 08:00:00", market, 1 if etf else 0,
            day_trade_forbidden,
            1 if rng.random() < 0.004 else 0,   # StopTrading
            # Only the exchange's and the OTC market's stocks are put under attention
            # or disposal (the draws are made all the same, so the rows after keep theirs).
            1 if rng.random() < 0.03 and market in (1, 2) else 0,    # InAttention
            1 if rng.random() < 0.008 else 0,   # FullDelivery
            in_split, split_minutes,
            1 if (in_split or rng.random() < 0.005) and market in (1, 2) else 0,  # InDisposal
            "%g" % eps, "%g" % per, "%g" % dividend_yield,
            0 if rng.random() < 0.05 else 1,    # AllowBuyFirst
            0 if rng.random() < 0.15 else 1,    # AllowSellFirst
            (no + str(rng.randint(1, 5))) if has_cb else "",
            "2026/%02d/%02d" % (rng.randint(1, 11), rng.randint(1, 28)) if has_cb else "",
        ]

    entries = []
    for market, count in STOCK_COUNTS.items():
        for _ in range(count):
            industry_index = rng.randrange(len(INDUSTRIES))
            no = number(1101, 9999, 4)
            entries.append(stock_row(no, made_up_name(rng, INDUSTRIES[industry_index], used_names), market,
                                     industry_index, False))
    for i in range(ETF_COUNT):
        market = 1 if i % 3 else 2
        no = number(100, 999, 5)  # "00" and three digits
        name = rng.choice(FIRST) + rng.choice(SECOND) + rng.choice(["台灣", "科技", "高息", "優選", "成長"]) + "ETF"
        row = stock_row(no, name, market, len(INDUSTRIES) - 1, True)
        entries.append(row)
    for _ in range(WARRANT_COUNT):
        no = number(30000, 89999, 6)
        name = rng.choice(FIRST) + rng.choice(SECOND) + rng.choice(["購", "售"]) + "%02d" % rng.randint(1, 99)
        row = stock_row(no, name, 1, len(INDUSTRIES) - 1, False)
        row[STOCK_COLUMNS.index("IsListed")] = 100
        row[STOCK_COLUMNS.index("Class")] = ""
        entries.append(row)

    entries.sort(key=lambda r: r[0])
    for i, cells in enumerate(entries):
        rows.append((i + 1, cells))
    return rows


def make_brokers(rng):
    letters = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ"
    areas = ["總公司", "松山", "信義", "中山", "大安", "板橋", "桃園", "新竹", "台中", "彰化", "嘉義", "台南",
             "高雄", "屏東", "宜蘭", "花蓮", "基隆", "竹北", "員林", "鳳山"]
    rows = []
    codes = set()
    rid = 0
    for firm in range(60):
        head = "%02d" % (10 + firm) if firm < 50 else "9" + letters[firm - 40]
        firm_name = rng.choice(FIRST) + rng.choice(SECOND) + "證券"
        groups = [0] * 6
        groups[rng.randrange(6)] = 1
        for branch in range(rng.randint(3, 9)):
            code = head + ("00" if branch == 0 else rng.choice(letters) + rng.choice(letters))
            if code in codes:
                continue
            codes.add(code)
            name = firm_name if branch == 0 else firm_name[:2] + "-" + areas[branch % len(areas)]
            flags = list(groups)
            if rng.random() < 0.1:
                flags[rng.randrange(6)] = 1
            rid += 1
            rows.append((rid, [code, name, code + "-" + name] + flags))
    return rows


def make_futures(rng, stock_rows):
    no_col = STOCK_COLUMNS.index("StockNo")
    name_col = STOCK_COLUMNS.index("Name")
    listed_col = STOCK_COLUMNS.index("IsListed")
    etf_col = STOCK_COLUMNS.index("IsETF")
    candidates = [r for _, r in stock_rows if r[listed_col] in (1, 2) and r[etf_col] == 0]
    chosen = rng.sample(candidates, 200)
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    rows = []
    rid = 0
    for i, stock in enumerate(sorted(chosen, key=lambda r: r[no_col])):
        code = "C" + letters[i // 26 % 26] + letters[i % 26] if i < 26 * 26 else None
        rid += 1
        rows.append((rid, [code, stock[no_col], stock[name_col], stock[name_col] + "期貨"]))
        if i % 10 == 0:
            # A mini contract on the same stock.
            rid += 1
            rows.append((rid, ["Q" + code[1:], stock[no_col], stock[name_col], stock[name_col] + "小型期貨"]))
    return rows


# The exchange's oldest listings: ordinary TWSE stocks numbered below this are
# the large old companies, as 11xx and 12xx are on the real exchange.
OLD_COMPANY_BELOW = "1300"


def make_old_companies(seed, stock_rows, future_rows):
    """Gives the oldest listings what large old companies have: each belongs to a
    business group, has a stock future and a convertible bond on issue. It runs
    after the other tables are drawn and with its own generator, so every other
    row keeps its bytes; new contracts follow the last code in order."""
    rng = random.Random(seed + 1)
    col = {name: i for i, name in enumerate(STOCK_COLUMNS)}
    with_future = {row[1] for _, row in future_rows}
    contracts = sum(1 for _, row in future_rows if row[0].startswith("C"))
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    rid = len(future_rows)
    for _, row in stock_rows:
        no = row[col["StockNo"]]
        if row[col["IsListed"]] != 1 or row[col["IsETF"]] != 0 or no >= OLD_COMPANY_BELOW:
            continue
        if not row[col["GroupName"]]:
            row[col["GroupName"]] = rng.choice(GROUPS)
        if not row[col["CBCode"]]:
            row[col["CBCode"]] = no + str(rng.randint(1, 5))
            row[col["CBReceiveDate"]] = "2026/%02d/%02d" % (rng.randint(1, 11), rng.randint(1, 28))
        if no not in with_future:
            code = "C" + letters[contracts // 26 % 26] + letters[contracts % 26]
            contracts += 1
            rid += 1
            future_rows.append((rid, [code, no, row[col["Name"]], row[col["Name"]] + "期貨"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    parser.add_argument("--out", default=os.path.join(ROOT, "media"))
    args = parser.parse_args()
    rng = random.Random(args.seed)
    out = args.out
    os.makedirs(os.path.join(out, "sign"), exist_ok=True)
    os.makedirs(os.path.join(out, "emoji"), exist_ok=True)

    stocks = make_stocks(rng)
    brokers = make_brokers(rng)
    futures = make_futures(rng, stocks)
    make_old_companies(args.seed, stocks, futures)
    write_table(os.path.join(out, "stock.txt"), 2, STOCK_COLUMNS, stocks)
    write_table(os.path.join(out, "broker.txt"), 3, BROKER_COLUMNS, brokers)
    write_table(os.path.join(out, "future.txt"), 4, FUTURE_COLUMNS, futures)

    sign_rows = []
    for sid, label, desc, text, fill, border in SIGNS:
        icon = "sign/sign_%02d.png" % sid
        with open(os.path.join(out, icon), "wb") as f:
            f.write(rounded_badge(24, 5, fill, border))
        width = 24 + 12 * (len(label) - 1)
        sign_rows.append((sid, [label, icon, desc, text, fill, border, width, 24, 5]))
    write_table(os.path.join(out, "stocksign.txt"), 107, SIGN_COLUMNS, sign_rows)

    event_rows = []
    for i, (opening, closing, colour) in enumerate(EVENTS):
        event_rows.append((2 * i + 1, [opening, colour]))
        event_rows.append((2 * i + 2, [closing, colour]))
    write_table(os.path.join(out, "eventtag.txt"), 108, EVENT_COLUMNS, event_rows)

    emoji_rows = []
    for i, name in enumerate(EMOJI):
        image = "emoji/emoji_%02d.png" % (i + 1)
        with open(os.path.join(out, image), "wb") as f:
            f.write(avatar(48, EMOJI_COLOURS[i % len(EMOJI_COLOURS)], args.seed + i))
        emoji_rows.append((i + 1, [name, image, i // 8]))
    write_table(os.path.join(out, "emoji.txt"), 108, EMOJI_COLUMNS, emoji_rows)


if __name__ == "__main__":
    main()
