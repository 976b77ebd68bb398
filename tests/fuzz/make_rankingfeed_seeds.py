#!/usr/bin/python3
"""Writes the seed inputs of fuzz_rankingfeed into corpus/fuzz_rankingfeed/: index
feed content texts with up and down lists, items without a symbol, figures that are
not numbers, empty and missing lists.

Run from anywhere: /usr/bin/python3 tests/fuzz/make_rankingfeed_seeds.py
"""
from seedfiles import write_seeds

SEEDS = {
    "lists.json": '{"upList":[{"symbol":"2330","name":"A","point":"1.52"},{"symbol":"2317","name":"B",'
                  '"point":"0.4"}],"downList":[{"symbol":"2454","name":"C","point":"-0.75"}]}',
    "no-symbol.json": '{"upList":[{"name":"nameless","point":"2"},{"symbol":"","point":"1"}]}',
    "odd-points.json": '{"upList":[{"symbol":"1101","point":"x"},{"symbol":"1102","point":"1e999"},'
                       '{"symbol":"1103","point":"-nan"},{"symbol":"1104"}]}',
    "empty-lists.json": '{"upList":[],"downList":[]}',
    "other.json": '{"data":"17000.00,1,2,3,09:00:00,16900.00"}',
    "arrays.json": '{"upList":[["2330","1.2","3.4"]],"downList":[["2317","-0.8","-1.1"]]}',
    "cut.json": '{"upList":[{"symbol":"2330","po',
}


def main():
    write_seeds("fuzz_rankingfeed", SEEDS)


if __name__ == "__main__":
    main()
