"""Play-field trees: the bubble, the character and the spider (pictures of the gameplay atlas)."""

import math

from puppets import Part, Tree, tree, wobble, blink

G = 14  # gameplay atlas


def fx(name, quad, x, y, src=G):
    return Part(name, src, quad, x, y, visible=0, named=False)


def shake(L, amp, n):
    """side-to-side jolts that calm down"""
    out = [(0, 0, 0, 0)]
    for i in range(n):
        a = amp * (1 - i / n) * (1 if i % 2 == 0 else -1)
        out.append((L * 0.6 * (i + 1) / n, a, 0))
    out.append((L, 0, 0))
    return out


def fly(t0, t1, x0, y0, x1, y1):
    return [(0, x0, y0), (t0, x0, y0, 3), (t1, x1, y1)]


def fade(t0, t1, t2=None):
    """invisible, pops in at t0, stays, fades out to t1 (or from t1 to t2)"""
    if t2 is None:
        return [(0, 1, 1, 1, 1), (t0, 1, 1, 1, 1, 2), (t1, 1, 1, 1, 0)]
    return [(0, 1, 1, 1, 1), (t1, 1, 1, 1, 1, 2), (t2, 1, 1, 1, 0)]


# ------------------------------------------------------------------ bubble

@tree
def bubble():
    C = 80
    drops = [Part(f"drop{i}", G, 2, C, C, visible=0) for i in range(1, 8)]
    littles = [Part(n, G, 3, C, C, visible=0) for n in
               ("little_drop1", "little_drop2", "little_drop3", "little_drop4", "little_drop5", "little_drop4_copy",
                "little_drop6")]
    parts = [Part("spot", G, 4, C, C, visible=0), Part("bubble", G, 0, C, C), Part("bubble_blink1", G, 1, 46, 42)] \
        + drops + littles
    t = Tree("bubble", "bubble", 160, 160, parts,
             [("BUBBLE_IDLE", 2.0), ("BUBBLE_POP", 0.35), ("BUBBLE_POP_2", 0.4), ("BUBBLE_POP_3", 0.45),
              ("BUBBLE_COLLISION", 0.4)],
             "Bubble: idle wobble with a twinkle, three bursts, a squash when something lands in it.")
    # idle: the film wobbles; a twinkle comes and goes on the top left
    t.pose("bubble", 0, scale=[(0, 1, 1, 4), (0.5, 1.03, 0.97), (1.0, 0.98, 1.02), (1.5, 1.02, 0.98), (2.0, 1, 1)])
    t.pose("bubble_blink1", 0, scale=[(0, 0, 0, 4), (0.7, 0, 0), (1.0, 1, 1), (1.35, 0, 0)],
           rot=[(0, 0), (0.7, 0), (1.35, 90)])
    # landing squash
    t.pose("bubble", 4, scale=[(0, 1, 1, 3), (0.08, 1.13, 0.86), (0.2, 0.93, 1.07, 4), (0.3, 1.03, 0.97), (0.4, 1, 1)])
    t.pose("bubble_blink1", 4, scale=[(0, 0, 0)])
    # bursts: the film flashes bigger and vanishes, the ring flies out, drops scatter
    for tid, L, film, ring, ndrops, nlittle, lift in ((1, 0.35, 1.15, 1.25, 7, 4, 0), (2, 0.4, 1.22, 1.35, 5, 7, 60),
                                                    (3, 0.45, 1.1, 1.3, 0, 7, -20)):
        if tid == 2:  # stretched sideways before it breaks
            t.pose("bubble", tid, scale=[(0, 1, 1, 3), (0.1, 1.2, 0.85), (0.18, film, film)],
                   color=[(0, 1, 1, 1, 1), (0.1, 1, 1, 1, 1), (0.18, 1, 1, 1, 0)])
        elif tid == 3:  # a short shiver, then it breaks
            t.pose("bubble", tid, scale=[(0, 1, 1, 4), (0.06, 0.95, 1.05), (0.12, 1.05, 0.95), (0.2, film, film, 3)],
                   color=[(0, 1, 1, 1, 1), (0.12, 1, 1, 1, 1), (0.2, 1, 1, 1, 0)])
        else:
            t.pose("bubble", tid, scale=[(0, 1, 1, 3), (0.12, film, film)], color=[(0, 1, 1, 1, 1), (0.12, 1, 1, 1, 0)])
        t0 = 0.18 if tid in (2, 3) else 0.05
        t.pose("bubble_blink1", tid, scale=[(0, 0, 0)])
        t.pose("spot", tid, vis=[(0, 0), (t0, 1)], scale=[(0, 0.8, 0.8), (t0, 0.8, 0.8, 3), (L, ring, ring)],
               color=fade(t0, L))
        for i, d in enumerate(drops):
            if i >= ndrops:
                t.pose(d.name, tid, vis=[(0, 0)], color=[(0, 1, 1, 1, 0)])
                continue
            a = -90 + i * 360.0 / ndrops + (15 if tid == 2 else 0)
            r0, r1 = 62, 112
            ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
            t.pose(d.name, tid, vis=[(0, 0), (t0, 1)],
                   pos=fly(t0, L, r0 * ca, r0 * sa, r1 * ca, r1 * sa + lift * 0.3),
                   rot=[(0, a + 90)], scale=[(0, 1, 1), (t0, 1, 1), (L, 0.6, 0.6)],
                   color=fade(t0, t0 + (L - t0) * 0.5, L))
        for i, d in enumerate(littles):
            if i >= nlittle:
                t.pose(d.name, tid, vis=[(0, 0)], color=[(0, 1, 1, 1, 0)])
                continue
            a = -70 + i * 360.0 / nlittle
            r0, r1 = 50, 95 + (i % 3) * 12
            ca, sa = math.cos(math.radians(a)), math.sin(math.radians(a))
            t.pose(d.name, tid, vis=[(0, 0), (t0, 1)], pos=fly(t0, L, r0 * ca, r0 * sa, r1 * ca, r1 * sa - lift * 0.5),
                   color=fade(t0, t0 + (L - t0) * 0.6, L))
    return t


# ------------------------------------------------------------------ character

FACE = ["cheeks", "top", "eyes", "pupil_right", "pupil_left", "pupil_light_right", "pupil_light_left", "eyes_closed"]
HEAD = ["head_shadow", "jaw", "tongue", "head", "jaw_excited", "head_excited"] + FACE
PUPILS = ["pupil_right", "pupil_left", "pupil_light_right", "pupil_light_left"]


def character_parts(prefix="", src=G, q=None, hidden=()):
    """The character's parts at rest in a 128 x 128 frame, in drawing order; q maps part names to
    other quads (the same puppet drawn in another atlas)."""
    q = q or {}

    def P(name, quad, x, y, **kw):
        if name in hidden:
            kw["visible"] = 0
        return Part(prefix + name, src, q.get(name, quad), x, y, **kw)

    return [
        P("leg_left", 6, 52.8, 110, pivot=(0, -6)),
        P("hand_right_water", 10, 104, 66, visible=0, pivot=(-4, 10)),
        P("body", 5, 64, 90.8),
        P("leg_right", 7, 76.8, 110, pivot=(0, -6)),
        P("hand_left", 8, 27.2, 87.6, pivot=(9, 0)),
        P("hand_right", 9, 100.8, 87.6, pivot=(-9, 0)),
        P("head_shadow", 11, 64, 76.4),
        P("jaw", 12, 64, 78),
        P("tongue", 13, 64, 76.4, visible=0),
        P("head", 14, 64, 47.6),
        P("jaw_excited", 15, 64, 84.4, visible=0),
        P("head_excited", 16, 64, 47.6, visible=0),
        P("cheeks", 17, 64, 62),
        P("top", 18, 64, 10.8, pivot=(0, 10)),
        P("eyes", 19, 64, 38),
        P("pupil_right", 20, 76, 39.6),
        P("pupil_left", 20, 56.8, 39.6),
        P("pupil_light_right", 21, 73.6, 36.4),
        P("pupil_light_left", 21, 54.4, 36.4),
        P("eyes_closed", 22, 64, 38, visible=0),
    ]


def idle_character(t, tid, L=2.0, prefix="", head=HEAD):
    n = lambda s: prefix + s  # noqa: E731
    half = L / 2
    bob = [(0, 0, 0, 4), (half, 0, 2.5), (L, 0, 0)]
    t.pose(n("body"), tid, scale=[(0, 1, 1, 4), (half, 1.04, 0.96), (L, 1, 1)])
    for h in head:
        t.pose(n(h), tid, pos=bob)
    look = [(0, 0, 0, 4), (L * 0.25, -2.5, 0.5), (L * 0.5, -2.5, 2.5), (L * 0.7, 2, 1.5), (L, 0, 0)]
    for p in PUPILS:
        t.pose(n(p), tid, pos=look)
    t.pose(n("eyes_closed"), tid, vis=blink(L * 0.8), pos=bob)
    t.pose(n("hand_left"), tid, rot=[(0, 0, 4), (half, -10), (L, 0)], pos=[(0, 0, 0, 4), (half, 0, 1.5), (L, 0, 0)])
    t.pose(n("hand_right"), tid, rot=[(0, 0, 4), (half, 10), (L, 0)], pos=[(0, 0, 0, 4), (half, 0, 1.5), (L, 0, 0)])
    t.pose(n("top"), tid, rot=wobble(0, L, 3, 10), pos=bob)


def scared_face(t, tid, L, prefix="", lift=-3):
    n = lambda s: prefix + s  # noqa: E731
    t.pose(n("head"), tid, vis=[(0, 0)])
    t.pose(n("jaw"), tid, vis=[(0, 0)])
    t.pose(n("head_excited"), tid, vis=[(0, 1)], pos=[(0, 0, lift)])
    t.pose(n("jaw_excited"), tid, vis=[(0, 1)], pos=[(0, 0, lift, 4), (L / 2, 0, lift + 3), (L, 0, lift)])
    for h in ("cheeks", "eyes", "head_shadow", "eyes_closed"):
        t.pose(n(h), tid, pos=[(0, 0, lift)])
    t.pose(n("pupil_right"), tid, pos=[(0, -2, lift - 3)], scale=[(0, 0.75, 0.75)])
    t.pose(n("pupil_left"), tid, pos=[(0, 2, lift - 3)], scale=[(0, 0.75, 0.75)])
    t.pose(n("pupil_light_right"), tid, pos=[(0, -2, lift - 3)])
    t.pose(n("pupil_light_left"), tid, pos=[(0, 2, lift - 3)])


def flap(L, base, amp, step=0.1):
    out = [(0, base)]
    k = 1
    while step * k < L - 1e-6:
        out.append((step * k, base + (amp if k % 2 == 1 else 0)))
        k += 1
    out.append((L, base))
    return out


@tree
def nibblo():
    parts = character_parts() + [
        fx("speed", 45, 64, -22), fx("sweat", 43, 106, 22), fx("dizzy", 46, 64, -2),
        fx("star_a", 39, 34, 6), fx("star_b", 52, 96, 6),
        fx("crumbs_a", 41, 52, 84), fx("crumbs_b", 42, 78, 84), fx("splash", 53, 112, 36),
    ]
    t = Tree("nibblo", "nibblo", 128, 128, parts,
             [("NIBBLO_IDLE", 2.0), ("NIBBLO_FALL_DOWN", 1.2), ("NIBBLO_CHEW", 0.9), ("NIBBLO_SPIDER_COLLISION", 0.8),
              ("NIBBLO_EMPTY_BUBBLE", 0.8)],
             "The character: breathing idle, a scared fall, chewing, knocked by a spider, a splashy landing.")
    idle_character(t, 0)

    # 1 fall: surprised face, arms up and flapping, legs kicking, speed streaks above, a sweat drop
    L = 1.2
    scared_face(t, 1, L)
    t.pose("top", 1, pos=[(0, 0, -3)], rot=wobble(0, L, 7, 18, 0))
    t.pose("body", 1, scale=[(0, 0.95, 1.06)])
    t.pose("hand_left", 1, pos=[(0, -8, -20)], rot=flap(L, 40, 25))
    t.pose("hand_right", 1, pos=[(0, 8, -20)], rot=flap(L, -40, -25))
    t.pose("leg_left", 1, rot=wobble(0, L, 9, 18, 0))
    t.pose("leg_right", 1, rot=wobble(0, L, 9, -18, 0))
    t.pose("speed", 1, vis=[(0, 1)], color=[(0, 1, 1, 1, 0.3, 0)] + [(0.1 * k, 1, 1, 1, 0.9 if k % 2 else 0.4) for k in range(1, 12)]
           + [(L, 1, 1, 1, 0.3)], scale=[(0, 1, 0.8, 4), (0.6, 1, 1.2), (L, 1, 0.8)])
    t.pose("sweat", 1, vis=[(0, 1)], pos=[(0, 0, 0, 2), (L, 6, -10)], color=fade(0.2, 0.6, L))

    # 2 chew: the jaw munches three times, eyes shut happily, cheeks puff, crumbs fly
    L = 0.9
    munch = [(0, 0, 0, 4)]
    for k in range(3):
        munch += [(0.3 * k + 0.15, 0, 8), (0.3 * k + 0.3, 0, 0)]
    t.pose("jaw", 2, pos=munch)
    t.pose("tongue", 2, vis=[(0, 1)], pos=[(tt, 0, dy * 0.6 + 2, *rest) for tt, _, dy, *rest in munch])
    t.pose("eyes_closed", 2, vis=[(0, 1)])
    t.pose("cheeks", 2, scale=[(0, 1, 1, 4)] + [(0.3 * k + 0.15, 1.15, 1.2) for k in range(3)][:1] + [(0.3, 1, 1), (0.45, 1.15, 1.2), (0.6, 1, 1), (0.75, 1.15, 1.2), (L, 1, 1)])
    t.pose("body", 2, scale=[(0, 1, 1, 4), (0.15, 1.05, 0.95), (0.3, 1, 1), (0.45, 1.05, 0.95), (0.6, 1, 1), (0.75, 1.05, 0.95), (L, 1, 1)])
    t.pose("hand_left", 2, rot=[(0, 0, 4), (0.45, -25), (L, 0)], pos=[(0, 0, 0, 4), (0.45, 6, -8), (L, 0, 0)])
    t.pose("hand_right", 2, rot=[(0, 0, 4), (0.45, 25), (L, 0)], pos=[(0, 0, 0, 4), (0.45, -6, -8), (L, 0, 0)])
    t.pose("crumbs_a", 2, vis=[(0, 0), (0.15, 1)], pos=fly(0.15, 0.7, 0, 0, -30, -14), color=fade(0.15, 0.45, 0.7))
    t.pose("crumbs_b", 2, vis=[(0, 0), (0.45, 1)], pos=fly(0.45, L, 0, 0, 30, -12), color=fade(0.45, 0.7, L))

    # 3 knocked by a spider: shocked face, a jolt, stars and a dizzy spiral over the head
    L = 0.8
    scared_face(t, 3, L)
    jolt = shake(L, 7, 6)
    for p in ("leg_left", "leg_right", "body", "hand_left", "hand_right", "head_shadow", "head_excited", "jaw_excited",
              "cheeks", "top", "eyes", "eyes_closed"):
        base = {"head_excited": -3, "jaw_excited": -3, "cheeks": -3, "eyes": -3, "head_shadow": -3, "eyes_closed": -3}.get(p, 0)
        t.pose(p, 3, pos=[(tt, dx, base + dy, *r) for tt, dx, dy, *r in jolt])
    for p, sx in (("pupil_right", -2), ("pupil_left", 2), ("pupil_light_right", -2), ("pupil_light_left", 2)):
        t.pose(p, 3, pos=[(tt, dx + sx, -6, *r) for tt, dx, dy, *r in jolt], scale=[(0, 0.6, 0.6)] if "light" not in p else None)
    t.pose("hand_left", 3, pos=[(tt, dx + 4, -10, *r) for tt, dx, dy, *r in jolt], rot=[(0, 30)])
    t.pose("hand_right", 3, pos=[(tt, dx - 4, -10, *r) for tt, dx, dy, *r in jolt], rot=[(0, -30)])
    t.pose("dizzy", 3, vis=[(0, 0), (0.1, 1)], rot=[(0, 0), (L, 360)], scale=[(0, 0.3, 0.3, 3), (0.25, 1, 1)], color=fade(0.1, 0.6, L))
    t.pose("star_a", 3, vis=[(0, 0), (0.05, 1)], pos=[(0, 30, 30), (0.05, 30, 30, 3), (0.4, 0, 0), (L, -8, -6)], rot=[(0, 0), (L, -180)],
           color=fade(0.05, 0.5, L))
    t.pose("star_b", 3, vis=[(0, 0), (0.1, 1)], pos=[(0, -30, 30), (0.1, -30, 30, 3), (0.45, 0, 0), (L, 8, -6)], rot=[(0, 0), (L, 180)],
           color=fade(0.1, 0.55, L))

    # 4 lands in an empty bubble: a squash, eyes squeezed, then a happy wave with a splash
    L = 0.8
    squash = [(0, 1, 1, 3), (0.1, 1.12, 0.86), (0.3, 0.95, 1.05, 4), (0.5, 1, 1)]
    t.pose("body", 4, scale=squash)
    for h in HEAD:
        t.pose(h, 4, pos=[(0, 0, 0, 3), (0.1, 0, 6), (0.3, 0, -2, 4), (0.5, 0, 0)])
    t.pose("eyes_closed", 4, vis=[(0, 1), (0.35, 0)], pos=[(0, 0, 0, 3), (0.1, 0, 6), (0.3, 0, -2, 4), (0.5, 0, 0)])
    t.pose("hand_right", 4, vis=[(0, 1), (0.25, 0)])
    t.pose("hand_right_water", 4, vis=[(0, 0), (0.25, 1)], rot=[(0, 0), (0.25, 0, 4), (0.4, 20), (0.55, -10), (0.7, 15), (L, 0)])
    t.pose("hand_left", 4, rot=[(0, 0, 3), (0.1, 20), (0.4, 0, 4)])
    t.pose("splash", 4, vis=[(0, 0), (0.25, 1)], scale=[(0, 0.3, 0.3), (0.25, 0.3, 0.3, 3), (L, 0.9, 0.9)], color=fade(0.25, 0.5, L))
    t.pose("top", 4, rot=[(0, 0, 3), (0.1, -15), (0.35, 12, 4), (0.6, -5), (L, 0)],
           pos=[(0, 0, 0, 3), (0.1, 0, 6), (0.3, 0, -2, 4), (0.5, 0, 0)])
    return t


# ------------------------------------------------------------------ spider

LEGS = [("_copy_3", -1, 0), ("", -1, 1), ("_copy_4", -1, 2), ("_copy_5", 1, 0), ("_copy_7", 1, 1), ("_copy_6", 1, 2)]
SPIDER_FACE = ["spider", "cheek_left", "cheek_right", "eyes_closed", "eyes_closed_01", "eyes_closed_02", "mouth",
               "mouth_open", "mouth_closed", "mouth_falling", "tongue", "cheek_front", "stars", "crumbs"]


def leg_chain(sfx, side, i):
    """One articulated leg: the upper segment turns at the body, the lower one hangs from its outer
    end and carries the foot."""
    y = 44 + 13 * i
    up_angle = (28, 8, -12)[i]
    if side < 0:
        fist = Part("spider_fist_01" + sfx, G, 28, 1, 5)
        lower = Part("spider_leg_02" + sfx, G, 27, -9, 6, pivot=(11, 0), children=[fist])
        upper = Part("spider_leg_01" + sfx, G, 26, 24 - 13, y, pivot=(12.5, 0), children=[lower])
    else:
        fist = Part("spider_fist_01" + sfx, G, 28, 25, 5)
        lower = Part("spider_leg_02" + sfx, G, 27, 40, 6, pivot=(-11, 0), children=[fist])
        upper = Part("spider_leg_01" + sfx, G, 26, 110 - 24 + 13, y, pivot=(-12.5, 0), children=[lower])
    upper.side = side
    upper.base = side * -up_angle
    lower.base = side * -(-70)
    return upper, lower, fist


@tree
def spider():
    legs = [leg_chain(*l) for l in LEGS]
    body = Part("spider", G, 23, 55, 52)
    parts = [u for u, _, _ in legs] + [
        body,
        Part("cheek_left", G, 24, 33, 64), Part("cheek_right", G, 24, 77, 64),
        Part("eyes_closed", G, 36, 55, 47, visible=0),
        Part("eyes_closed_01", G, 37, 55, 47, visible=0),
        Part("eyes_closed_02", G, 38, 55, 47, visible=0),
        Part("mouth", G, 29, 55, 70),
        Part("mouth_open", G, 30, 55, 70, visible=0),
        Part("mouth_closed", G, 31, 55, 70, visible=0),
        Part("mouth_falling", G, 35, 55, 70, visible=0),
        Part("tongue", G, 34, 55, 82, visible=0, pivot=(0, -11)),
        Part("cheek_front", G, 25, 55, 72, visible=0),
        fx("stars", 39, 55, 8), fx("crumbs", 42, 80, 78),
    ]
    t = Tree("spider", "spider", 110, 110, parts,
             [("SPIDER_IDLE", 1.6), ("SPIDER_CHEW", 1.0), ("SPIDER_LICK", 1.2), ("SPIDER_FALLING", 1.0),
              ("SPIDER_NIBBLO_COLLISION", 0.8)],
             "The spider: leg-tapping idle, chewing with full cheeks, a lick, a frightened fall, a knock from the character.")

    def legs_pose(tid, L, swing, period, lower_swing=0.0, curl=0.0):
        for k, (u, lo, f) in enumerate(legs):
            phase = (k % 3) * period / 3
            c = -curl * u.side
            ups = [(0, u.base + c)]
            tt = phase
            s = 1
            while tt < L - 1e-6:
                if tt > 0:
                    ups.append((tt, u.base + c + swing * s, 4))
                s = -s
                tt += period / 2
            ups.append((L, u.base + c))
            t.pose(u.name, tid, rot=ups)
            t.pose(lo.name, tid, rot=[(0, lo.base), (L / 2, lo.base + lower_swing * (1 if lo.base > 0 else -1), 4), (L, lo.base)])

    # 0 idle: legs tap in turn, the body bobs, a blink
    L = 1.6
    legs_pose(0, L, 6, 0.8)
    bob = [(0, 0, 0, 4), (0.8, 0, 2), (L, 0, 0)]
    for p in SPIDER_FACE:
        t.pose(p, 0, pos=bob)
    t.pose("eyes_closed", 0, pos=bob, vis=blink(1.1))

    # 1 chew: cheeks stuffed, munching, eyes half shut, crumbs
    L = 1.0
    legs_pose(1, L, 4, 0.5)
    t.pose("mouth", 1, vis=[(0, 0)])
    t.pose("cheek_front", 1, vis=[(0, 1)],
           scale=[(0, 1, 1, 4), (0.12, 1.12, 0.9), (0.25, 1, 1), (0.37, 1.12, 0.9), (0.5, 1, 1), (0.62, 1.12, 0.9), (0.75, 1, 1),
                  (0.87, 1.08, 0.94), (L, 1, 1)])
    t.pose("eyes_closed_01", 1, vis=[(0, 1)])
    t.pose("spider", 1, scale=[(0, 1, 1, 4), (0.25, 1.03, 0.97), (0.5, 1, 1), (0.75, 1.03, 0.97), (L, 1, 1)])
    t.pose("crumbs", 1, vis=[(0, 0), (0.2, 1)], pos=fly(0.2, 0.8, 0, 0, 14, -14), color=fade(0.2, 0.5, 0.8))

    # 2 lick: the mouth opens, the tongue rolls out and sweeps, eyes squint happily
    L = 1.2
    legs_pose(2, L, 5, 0.6)
    t.pose("mouth", 2, vis=[(0, 0), (1.05, 1)])
    t.pose("mouth_open", 2, vis=[(0, 1), (1.05, 0)])
    t.pose("tongue", 2, vis=[(0, 1), (1.05, 0)], scale=[(0, 1, 0.2, 3), (0.25, 1, 1), (0.85, 1, 1, 2), (1.05, 1, 0.2)],
           rot=[(0, 0), (0.25, 0, 4), (0.45, 18), (0.65, -18), (0.85, 0)])
    t.pose("eyes_closed_02", 2, vis=[(0, 1), (1.05, 0)])
    t.pose("spider", 2, rot=[(0, 0, 4), (0.45, 4), (0.65, -4), (0.85, 0)])

    # 3 falling: frightened mouth, wide eyes, legs flailing
    L = 1.0
    legs_pose(3, L, 22, 0.2, lower_swing=-20)
    t.pose("mouth", 3, vis=[(0, 0)])
    t.pose("mouth_falling", 3, vis=[(0, 1)], scale=[(0, 1, 1, 4), (0.5, 1.1, 1.2), (L, 1, 1)])
    t.pose("spider", 3, scale=[(0, 1, 1, 4), (0.5, 0.96, 1.05), (L, 1, 1)])

    # 4 knocked by the character: eyes squeezed, a jolt, legs curl, stars
    L = 0.8
    legs_pose(4, L, 8, 0.2, curl=-15)
    jolt = shake(L, 6, 5)
    for p in SPIDER_FACE:
        t.pose(p, 4, pos=jolt)
    t.pose("mouth", 4, vis=[(0, 0)], pos=jolt)
    t.pose("mouth_falling", 4, vis=[(0, 1)], pos=jolt)
    t.pose("eyes_closed", 4, vis=[(0, 1), (0.6, 0)], pos=jolt)
    t.pose("stars", 4, vis=[(0, 1)], rot=[(0, 0), (L, 270)], scale=[(0, 0.4, 0.4, 3), (0.2, 1.1, 1.1), (L, 0.8, 0.8)],
           color=fade(0.1, 0.5, L))
    return t
