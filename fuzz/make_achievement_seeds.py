#!/usr/bin/env python3
"""Writes the seed corpus of the achievement progress file fuzz target into
fuzz/corpus/achievements/. Standard library only, so the seeds are the same
on every machine. Run it again after changing it and commit the result.

The format is the one lframework/helpers/gamecenter/AchievementProgressFile.h
describes.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "achievements")
HEAD = '"format":"nibblo-achievement-percents","version":1'


def wrap(percents, head=HEAD):
    return "{" + head + ',"percents":' + percents + "}\n"


SEEDS = {
    "empty_table": wrap("{}"),
    "two_entries": wrap('{"com.example.wyv.acFloater1":12.5,"com.example.wyv.acBox2":100}'),
    "unicode_id": wrap('{"\\u65e5\\u672c":33.333333333333336,"x":-1}'),
    "value_text": wrap('{"a":"50"}'),
    "wrong_version": wrap('{"a":1}', '"format":"nibblo-achievement-percents","version":2'),
    "deep": wrap('{"a":1}', HEAD + ',"x":' + "[" * 40 + "]" * 40),
    "truncated": wrap('{"a":1')[:-3],
    "huge_number": wrap('{"a":1e999}'),
    "not_json": "percents = 12\n",
    "escapes": wrap('{"a\\"b\\\\c":0.5}'),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    for name, text in sorted(SEEDS.items()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
