#!/usr/bin/env python3
"""Writes the seed corpus of the box configuration fuzz target into
fuzz/corpus/boxconfig/. Standard library only, so the seeds are the same on
every machine. Run it again after changing it and commit the result.

The vocabulary is the one common/classes/BoxParameters/MapParser.h
reads.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "boxconfig")

LANES = (
    "<roads>"
    "<road><position>0.25</position><moveWidth>0.1</moveWidth><direction>-1</direction><frequency>2.5</frequency></road>"
    "<road><position>0.5</position><moveWidth>0.05</moveWidth><frequency>1</frequency></road>"
    "<road><position>0.75</position></road>"
    "</roads>"
)

FULL_BOX = (
    "<startspeed>0.8</startspeed><endspeed>2.5</endspeed>"
    "<starttimespeed>10</starttimespeed><timespeed>40</timespeed>"
    "<leftTileSpeed>0.5</leftTileSpeed><rightTileSpeed>0.75</rightTileSpeed>"
    "<c1chance>50</c1chance><c2chance>20</c2chance><c3chance>5</c3chance>"
    "<c4chance>3</c4chance><c5chance>2</c5chance><spiders>25</spiders><emptyb>0</emptyb>"
    + LANES
    + "<standardModeRoads>2,2,1</standardModeRoads><traceRoads>false</traceRoads>"
    "<maxBubblesNumber>10</maxBubblesNumber><bubbleAppearanceInterval>1.7</bubbleAppearanceInterval>"
    "<feverTime><startDelay>1</startDelay><endDelay>1</endDelay><requirement>30</requirement>"
    "<coefficient>1.5</coefficient><duration>8</duration><c1chance>60</c1chance><c3chance>40</c3chance>"
    "<roads>3,1</roads><speed>0.6</speed><maxBubblesNumber>15</maxBubblesNumber>"
    "<bubbleAppearanceInterval>1.5</bubbleAppearanceInterval></feverTime>"
)


def config(*boxes, extra=""):
    inner = "".join("<box>%s</box>" % b for b in boxes)
    return "<?xml version=\"1.0\"?>\n<config>%s<boxes>%s</boxes></config>\n" % (extra, inner)


SEEDS = {
    "three_boxes.xml": config(FULL_BOX, FULL_BOX, FULL_BOX,
                              extra="<revive_count>2</revive_count><box_unlock_coins_min>100</box_unlock_coins_min>"
                                    "<box_unlock_coins_middle>250</box_unlock_coins_middle>"),
    "defaults.xml": config("<feverTime/>"),
    "no_fever.xml": config(LANES + "<standardModeRoads>1</standardModeRoads>"),
    "bad_lane_numbers.xml": config(LANES + "<standardModeRoads>0,4,-1,,x,2147483647,-2147483648</standardModeRoads>"
                                   "<feverTime><roads>99,1</roads></feverTime>"),
    "extreme_numbers.xml": config("<spiders>2147483647</spiders><c1chance>-2147483648</c1chance>"
                                  "<c2chance>1e40</c2chance><startspeed>1e999</startspeed>"
                                  "<timespeed>-0</timespeed><maxBubblesNumber>99999999999</maxBubblesNumber>"
                                  "<feverTime><speed>nan</speed><requirement>-5</requirement></feverTime>"),
    "nested_roads.xml": config("<roads><road><roads><road/></roads></road></roads><standardModeRoads><a>1</a>"
                               "</standardModeRoads><feverTime><roads><x/></roads></feverTime>"),
    "no_boxes.xml": "<config><box_unlock_coins_min>5</box_unlock_coins_min></config>\n",
    "empty_boxes.xml": "<config><boxes/></config>\n",
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, text in sorted(SEEDS.items()):
        with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


if __name__ == "__main__":
    main()
