"""Walks the daily closes of the stocks the demo market quotes most (the demo
account's groups, the service's default group and the stock futures' stocks) up
to the market's today and keeps them on disk (livemarket's kept walks), with the
School's figures of the groups' days before today (schoolwatch's kept figures)
and the valuation list of the last whole close (refdata's kept valuation),
so that the services' first starts after it do not each work them out again.

    /usr/bin/python3 tools/standin/warmwalks.py [--jobs N]
"""

import argparse
import multiprocessing
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import futuresquotes  # noqa: E402
import livemarket  # noqa: E402
import marketclock  # noqa: E402
import refdata  # noqa: E402
import schoolwatch  # noqa: E402


def _symbols():
    seen, out = set(), []
    codes = [entry["stock_no"] for group in livemarket.demo_groups() + livemarket.default_groups()
             for entry in group["stockList"]]
    codes += [row["StockNo"] for row in futuresquotes.stock_futures()]
    for code in codes:
        if code not in seen and livemarket.stock_row(code) is not None:
            seen.add(code)
            out.append(code)
    return out


def _walk(symbol):
    livemarket.close_of(symbol, marketclock.taiwan_now().date())
    return symbol


def _figure(symbol, day):
    return symbol, schoolwatch._figure_before(symbol, day)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="warmwalks.py", description=__doc__.split("\n\n")[0])
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    options = parser.parse_args(argv)
    if livemarket._walk_folder() is None:
        sys.stderr.write("warmwalks: walks are not kept (MORV_STANDIN_WALKS=off or no folder)\n")
        return 0
    symbols = _symbols()
    with multiprocessing.Pool(max(1, options.jobs)) as pool:
        for _ in pool.imap_unordered(_walk, symbols, chunksize=8):
            pass
        # The School's figures of the groups' days before today, which the
        # services read at start instead of figuring them while a client waits.
        day = schoolwatch._at(None)[0]
        stocks = dict(pool.starmap(_figure, [(code, day) for code in schoolwatch.group_codes()], chunksize=4))
    schoolwatch.keep(day, stocks)
    # The valuation list of the last whole close, which every start serves.
    refdata.valuation_rows(refdata._listed_stocks(), refdata.valuation_day())
    return 0


if __name__ == "__main__":
    sys.exit(main())
