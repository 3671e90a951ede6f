#!/usr/bin/env python3
"""Writes the element-tree sources (assets/trees/*.xml) of the animated pictures.

The trees are element XML (compiled to the binary tree form by the asset compiler). That form
has no stored positions, rotations or visibility: every part is placed, turned and shown by its
timelines. Writing those tracks by hand for twenty parts and five timelines is error-prone, so
each tree is described here as parts (picture, rest place, pivot) and poses over time, and this
script writes the XML. Edit this file and run it again (python3 assets/trees/puppets.py); the
XML files are checked in so the build needs no Python.

Conventions of the written trees:
- the root is a FlashAnimation with a size; every part is centred on its place (anchor CENTER)
  and placed from its parent's top-left corner (parentAnchor LEFT TOP);
- turning uses the skew track with equal x and y angles (a pure rotation), about the part's
  pivot, set with AC_SRC when each timeline starts;
- every timeline starts by setting every animated property and the visibility of every part,
  so no pose leaks from one timeline into the next (an action track with nothing after its
  start ends with a do-nothing action at the timeline's length, because the loader drops a
  group at time 0 that no later action closes);
- the root carries a do-nothing action track as long as the timeline, so the animation's own
  timeline (the one whose delegate hears timelineFinished) ends with the last part.
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(HERE)


def quad_names():
    """resource id -> list of quad names, from the manifest and the atlas art lists"""
    import xml.etree.ElementTree as ET
    names = {}
    for r in ET.parse(os.path.join(ASSETS, "manifest.xml")).getroot().iter("resource"):
        if r.get("type") == "atlas":
            art = ET.parse(os.path.join(ASSETS, "art", r.get("file") + ".xml")).getroot()
            names[int(r.get("id"))] = [q.get("name") for q in art.iter("quad")]
    return names


QUADS = quad_names()


def num(v):
    s = f"{v:.3f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


class Part:
    def __init__(self, name, src, quad, x, y, pivot=(0, 0), visible=1, kind="Image", w=None, h=None, children=(),
                 named=True):
        # name: the part's key in this script; written to the tree only when named (effect
        # sprites stay unnamed so the tree's list of element names is exactly the game's)
        self.name, self.src, self.quad, self.named = name, src, quad, named
        self.x, self.y = x, y
        self.pivot = pivot
        self.visible = visible
        self.kind = kind
        self.w, self.h = w, h
        self.children = list(children)


class Pose:
    """The tracks of one part in one timeline, in absolute times.

    pos: (t, dx, dy[, tr]) offsets from the part's rest place; scale: (t, sx, sy[, tr]);
    rot: (t, degrees[, tr]); color: (t, r, g, b, a[, tr]); vis: (t, 0 or 1); quad: (t, quad)."""

    def __init__(self, pos=None, scale=None, rot=None, color=None, vis=None, quad=None, empty=False):
        self.pos, self.scale, self.rot, self.color = pos or [], scale or [], rot or [], color or []
        self.vis, self.quad = vis or [], quad or []
        # empty: the timeline exists but moves nothing (the part keeps whatever another
        # timeline playing at the same time does to it)
        self.empty = empty


def keys(frames, fmt):
    out, last = [], 0.0
    for f in frames:
        t = f[0]
        vals, tr = fmt(f)
        d = t - last
        last = t
        s = ",".join(num(v) for v in vals)
        if tr is not None:
            s += f"({tr})"
        s += "@" + num(d)
        out.append(s)
    return "+".join(out)


def split(f, n):
    """values and transition of a frame tuple (t, v1..vn[, tr])"""
    vals = list(f[1:1 + n])
    tr = f[1 + n] if len(f) > 1 + n else None
    return vals, tr


class Tree:
    def __init__(self, stem, name, w, h, parts, lengths, comment):
        self.stem, self.name, self.w, self.h = stem, name, w, h
        self.parts = parts
        self.lengths = lengths  # list of (timeline name, seconds)
        self.poses = {}  # (part name, timeline id) -> Pose
        self.comment = comment

    def pose(self, part, tid, **kw):
        """sets tracks of a part in a timeline; tracks given earlier and not named here stay"""
        p = self.poses.setdefault((part, tid), Pose())
        for k, v in kw.items():
            if v is None:
                continue
            if k != "empty":
                assert len(v) <= 20, f"{self.stem}: {part} timeline {tid} {k} has {len(v)} key frames (at most 20)"
            setattr(p, k, v)

    def all_parts(self):
        def walk(ps):
            for p in ps:
                yield p
                yield from walk(p.children)
        return list(walk(self.parts))

    def uses(self, part, attr):
        return any(getattr(self.poses.get((part.name, t)), attr, None) for t in range(len(self.lengths)))

    def part_xml(self, p, ind):
        lines = []
        attrs = f'name="{p.name}" ' if p.named else ""
        if p.kind == "Image":
            attrs += f'src="{p.src}" quadToDraw="{QUADS[p.src][p.quad]}" '
        if p.w is not None:
            attrs += f'width="{p.w}" height="{p.h}" '
        attrs += 'anchor="18" parentAnchor="9"'
        lines.append(f"{ind}<{p.kind} {attrs}>")
        moves, scales, rots, colors, quads = (self.uses(p, a) for a in ("pos", "scale", "rot", "color", "quad"))
        for tid, (tname, length) in enumerate(self.lengths):
            ps = self.poses.get((p.name, tid)) or Pose()
            if ps.empty:
                lines.append(f'{ind}  <Timeline ID="{tid}"/>')
                continue
            lines.append(f'{ind}  <Timeline ID="{tid}">')
            pos = ps.pos or [(0, 0, 0)]
            lines.append(f"{ind}    <Pos>" + keys(pos, lambda f: ((p.x + f[1], p.y + f[2]), f[3] if len(f) > 3 else None)) + "</Pos>")
            if scales:
                lines.append(f"{ind}    <Scale>" + keys(ps.scale or [(0, 1, 1)], lambda f: split(f, 2)) + "</Scale>")
            if colors:
                lines.append(f"{ind}    <Color>" + keys(ps.color or [(0, 1, 1, 1, 1)], lambda f: split(f, 4)) + "</Color>")
            if rots:
                lines.append(f"{ind}    <Skew>" + keys(ps.rot or [(0, 0)], lambda f: ((f[1], f[1]), f[2] if len(f) > 2 else None)) + "</Skew>")
            # actions: pivot and visibility (and picture changes) at the start, then the events
            events = []
            vis = ps.vis or [(0, p.visible)]
            if vis[0][0] > 0:
                vis = [(0, p.visible)] + vis
            start = [f"AC_SRC,self,{num(p.pivot[0])},{num(p.pivot[1])}"]
            for t, v in vis:
                if t == 0:
                    start.append(f"AC_SV,self,0,{v}")
                else:
                    events.append((t, f"AC_SV,self,0,{v}"))
            if quads:
                qs = ps.quad or [(0, p.quad)]
                if qs[0][0] > 0:
                    qs = [(0, p.quad)] + qs
                for t, q in qs:
                    if t == 0:
                        start.append(f"AC_SDQ,self,{q},0")  # quad index
                    else:
                        events.append((t, f"AC_SDQ,self,{q},0"))
            events.sort(key=lambda e: e[0])
            acts = [a + "@0" for a in start]
            last = 0.0
            for t, a in events:
                acts.append(a + "@" + num(t - last))
                last = t
            # The loader keeps a group of actions at time 0 only when a later
            # action closes it; without one the start pose (pivot,
            # visibility, picture) would be dropped and the part would keep
            # whatever the previous timeline or the clone left it with.
            if not events and length > 0:
                acts.append(f"AC_D,self,0,0@{num(length)}")
            lines.append(f"{ind}    <Action>" + "+".join(acts) + "</Action>")
            lines.append(f"{ind}  </Timeline>")
        for c in p.children:
            lines += self.part_xml(c, ind + "  ")
        lines.append(f"{ind}</{p.kind}>")
        return lines

    def write(self):
        lines = ['<?xml version="1.0" encoding="UTF-8"?>',
                 "<!-- Written by puppets.py; edit that script and run it again. -->",
                 f"<!-- {self.comment} -->",
                 "<!-- Timelines: " + ", ".join(f"{i} {n} {num(l)} s" for i, (n, l) in enumerate(self.lengths)) + " -->",
                 f'<FlashAnimation name="{self.name}" width="{self.w}" height="{self.h}">']
        for tid, (tname, length) in enumerate(self.lengths):
            lines.append(f'  <Timeline ID="{tid}"><Action>AC_D,self,0,0@0+AC_D,self,0,0@{num(length)}</Action></Timeline>')
        for p in self.parts:
            lines += self.part_xml(p, "  ")
        lines.append("</FlashAnimation>")
        with open(os.path.join(HERE, self.stem + ".xml"), "w") as f:
            f.write("\n".join(lines) + "\n")


TREES = []

# where the game reads a timeline's length (or only its end)
USES = {
    ("bubble", 0): "looped while the bubble rises",
    ("bubble", 1): "a popped bubble is removed when its pop ends",
    ("bubble", 2): "a popped bubble is removed when its pop ends",
    ("bubble", 3): "a popped bubble is removed when its pop ends",
    ("bubble", 4): "IDLE resumes when it ends",
    ("nibblo", 0): "looped in a bubble (and whenever nothing else plays)",
    ("nibblo", 1): "played when its bubble pops; IDLE resumes after it",
    ("nibblo", 2): "played on eating a candy",
    ("nibblo", 3): "not replayed while it runs (a fight each frame of overlap)",
    ("nibblo", 4): "played on landing in an empty bubble",
    ("spider", 0): "looped; a lick after 3 s of it",
    ("spider", 1): "played on eating a candy",
    ("spider", 2): "the lick after 3 s idle",
    ("spider", 3): "played when its bubble is taken or pops",
    ("spider", 4): "played when the character lands on its bubble",
    ("promo_arrow", 2): "every 10 s while the curtain is closed",
    ("result_screen", 0): "its end starts CHAR_IDLE and places the ad banner",
    ("result_screen", 1): "looped",
    ("revive_nibblo", 0): "looped (inner clone)",
    ("revive_nibblo", 1): "looped (outer clone)",
    ("level_pressed", 0): "its end opens the box",
    ("fever_time", 0): "fever start and new record",
    ("tutor", 0): "looped",
}


def write_lengths(trees):
    lines = ["# Timeline lengths of the element trees", "",
             "Written by `puppets.py` from the same description as the trees. A timeline ends (and its",
             "animation's own timeline reports `timelineFinished`) after the length below; the root of",
             "every tree carries a timeline of exactly that length.", "",
             "| tree | index | timeline | seconds | the game |", "|---|---|---|---|---|"]
    for t in trees:
        for i, (n, l) in enumerate(t.lengths):
            lines.append(f"| {t.stem} | {i} | {n} | {num(l)} | {USES.get((t.stem, i), '')} |")
    with open(os.path.join(HERE, "TIMELINES.md"), "w") as f:
        f.write("\n".join(lines) + "\n")


def tree(fn):
    TREES.append(fn)
    return fn


# ------------------------------------------------------------------ shared motions

def wobble(t0, t1, n, amp, tr=4):
    """n half-swings between +amp and -amp from t0 to t1, ending at 0"""
    out = [(t0, 0, tr)]
    step = (t1 - t0) / (n + 1)
    for i in range(n):
        out.append((t0 + step * (i + 1), amp if i % 2 == 0 else -amp, tr))
    out.append((t1, 0, tr))
    return out


def blink(t, d=0.12):
    return [(0, 0), (t, 1), (t + d, 0)]


if __name__ == "__main__":
    import sys
    sys.path.insert(0, HERE)
    import puppets  # the registry as the tree modules see it
    import trees_game  # noqa: F401  (registers the play-field trees)
    import trees_screens  # noqa: F401  (registers the screen trees)
    TREES = puppets.TREES
    trees = [fn() for fn in TREES]
    for t in trees:
        t.write()
    write_lengths(trees)
    print("wrote", len(trees), "trees")
