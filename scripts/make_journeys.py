#!/usr/bin/env python3
"""Journeys for tavo-calc --batch, drawn from the compiled data set.

    scripts/make_journeys.py DATA_DIR [COUNT] [SEED] > journeys.tsv

Reads the station master TAVO_SD.CSV of DATA_DIR (the lines, the connecting
stations and the stations of every line) and writes COUNT journeys (default
24000), one a line: FROM, TO and the route rows, separated by tabs. A
journey runs along one line (two of its stations), or from a station of
one line over one or two connecting stations to a station of another line
("LINE:STATION" rows, the last row a line alone). The draw depends only on
the data set and SEED (default 20251), so that two programs priced on the
same data set get the same journeys. Some journeys are refused by the
tariff (a third-sector end, doubling back) or asked about; that is part of
what a batch meets.
"""
import random
import sys

FIRST_CONNECTING_ROW = 220
FIRST_STATION_ROW = 639


def read_master(path):
    with open(path, encoding="utf-8", newline="") as f:
        rows = [line.rstrip("\r\n").split(",") for line in f]
    line_names = {}
    for cells in rows[1:FIRST_CONNECTING_ROW]:
        if len(cells) >= 3 and cells[0].strip().isdigit() and cells[2]:
            line_names[int(cells[0])] = cells[2]
    connecting = set()
    for cells in rows[FIRST_CONNECTING_ROW:FIRST_STATION_ROW]:
        if len(cells) >= 3 and cells[2]:
            connecting.add(cells[2])
    stations = {}  # line code -> station names in master order
    for cells in rows[FIRST_STATION_ROW:]:
        if len(cells) < 3 or not cells[0].strip().isdigit() or not cells[2]:
            continue
        code = int(cells[0]) & 0xFF
        if code in line_names:
            stations.setdefault(code, []).append(cells[2])
    return line_names, connecting, stations


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    data_dir = sys.argv[1].rstrip("/")
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 24000
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20251
    line_names, connecting, stations = read_master(data_dir + "/TAVO_SD.CSV")

    # Every line, sorted, with its stations sorted: the draw does not
    # depend on the order of the master's rows.
    lines = sorted(code for code, names in stations.items() if len(set(names)) >= 2)
    names_of = {code: sorted(set(stations[code])) for code in lines}
    # Connecting stations of each line, and the lines that meet there.
    lines_at = {}
    for code in lines:
        for name in names_of[code]:
            if name in connecting:
                lines_at.setdefault(name, []).append(code)
    junctions = {code: [] for code in lines}  # line -> [(station, other line)]
    for name, codes in sorted(lines_at.items()):
        for a in codes:
            for b in codes:
                if a != b:
                    junctions[a].append((name, b))

    rng = random.Random(seed)
    out = []
    while len(out) < count:
        kind = rng.randrange(10)
        rows_wanted = 1 if kind < 4 else (2 if kind < 8 else 3)
        line = lines[rng.randrange(len(lines))]
        start = names_of[line][rng.randrange(len(names_of[line]))]
        route = []
        seen = {start}
        ok = True
        for _ in range(rows_wanted - 1):
            choices = [j for j in junctions[line] if j[0] not in seen]
            if not choices:
                ok = False
                break
            at, other = choices[rng.randrange(len(choices))]
            route.append(line_names[line] + ":" + at)
            seen.add(at)
            line = other
        if not ok:
            continue
        end = names_of[line][rng.randrange(len(names_of[line]))]
        if end in seen:
            continue
        route.append(line_names[line])
        out.append("\t".join([start, end] + route))
    sys.stdout.write("".join(line + "\n" for line in out))


if __name__ == "__main__":
    main()
