"""Screen trees: result screen, revive character, fever banner, gold-candy flash, tutorial hand,
box press, padlock and the promotion arrow."""

import math

from puppets import Part, Tree, tree, wobble, blink
from trees_game import character_parts, idle_character, fx, fade, fly, PUPILS

PROMO, FEVER, SUPER, TUTOR, LEVELS, REVIVE, RESULT = 5, 36, 26, 56, 73, 17, 48


def scaled(parts, k, dx, dy):
    """the character's parts moved and enlarged for a bigger picture"""
    def walk(p):
        p.x, p.y = p.x * k + dx, p.y * k + dy
        p.pivot = (p.pivot[0] * k, p.pivot[1] * k)
        for c in p.children:
            walk(c)
    for p in parts:
        walk(p)
    return parts


def group(name, w, h, x, y, children=(), visible=1, named=True):
    return Part(name, None, None, x, y, kind="BaseElement", w=w, h=h, children=children, visible=visible, named=named)


# ------------------------------------------------------------------ result screen

@tree
def result_screen():
    k = 1.25
    q = {"leg_left": 7, "body": 8, "leg_right": 9, "hand_left": 10, "hand_right": 11, "head_shadow": 12, "head": 13,
         "top": 14, "eyes": 15, "pupil_right": 16, "pupil_left": 16, "pupil_light_right": 17, "pupil_light_left": 17,
         "eyes_closed": 18}
    keep = set(q)
    char = [p for p in character_parts("char_", RESULT, q) if p.name[5:] in keep]
    # The character, its pillow and the crown sit low enough for the closed curtain's pull tab
    # (down to about y 90) to stay clear of the crown; the card and the buttons follow.
    cy, py = 80, 70
    scaled(char, k, 320 - 64 * k, 150 + cy - 64 * k)
    CHAR = [p.name for p in char]
    bubbles = []
    for i in range(21, 0, -1):
        a = i * 2.39996
        x = 320 + math.cos(a) * (200 + (i % 4) * 22)
        y = 500 + py + math.sin(a) * (330 + (i % 3) * 30)
        bubbles.append(Part(f"obj_bubble_{i:02d}", RESULT, 5 if i % 3 else 6, round(x), round(y), visible=0))
    # The card, 500 x 452, of two pieces (the top 225 high, the bottom 227 high, drawn first). Without a
    # best score the card drops its best row: the short card keeps the full card's top edge and ends one
    # row (ROW) higher, its bottom piece drawn ROW higher under the top one; the buttons on its bottom
    # edge come up with it.
    ROW = 154

    def card(name, h):
        return group(name, 500, h, 320, 500 + py - (452 - h) / 2,
                     [Part(name + "_bottom", RESULT, 27, 250, h - 113.5, named=False),
                      Part(name + "_top", RESULT, 1, 250, 112.5, named=False)], named=False)
    panel = card("panel", 452)
    panel_short = card("panel_short", 452 - ROW)
    texts = [group("_txt_score_text", 360, 50, 320, 370 + py), group("_txt_score_textbox", 360, 70, 320, 426 + py),
             group("_txt_best_text", 360, 50, 320, 524 + py,
                   [Part("best_well", RESULT, 26, 180, 59, named=False)]), group("_txt_best_textbox", 360, 70, 320, 580 + py)]
    buttons = [group("_btn_home", 128, 128, 214, 744 + py, [group("_btn_button_home", 128, 128, 64, 64)]),
               group("_btn_replay", 128, 128, 426, 744 + py, [group("_btn_button_replay", 128, 128, 64, 64)])]
    burst = Part("burst", RESULT, 22, 320, 50 + cy, visible=0, named=False)
    crown = Part("obj_crown", RESULT, 2, 320, 50 + cy, visible=0)  # seated on the head, clear of the eyes
    sparkles = [Part(f"sparkle_{i}", RESULT, 23, 320 + dx, 70 + cy + dy, visible=0, named=False)
                for i, (dx, dy) in enumerate(((-110, -20), (105, -35), (-70, 45), (80, 40)))]
    pillow_shadow = Part("obj_pillow_shadow", RESULT, 4, 320, 250 + cy)
    pillow = Part("obj_pillow", RESULT, 3, 320, 215 + cy)
    blur = Part("char_blur", RESULT, 19, 320, 40 + cy, visible=0)
    falling = Part("char_falling", RESULT, 20, 320, 150 + cy, visible=0)
    zz = Part("zz", RESULT, 25, 380, 90 + cy, visible=0, named=False)
    parts = bubbles + [panel, panel_short] + texts + buttons + [pillow_shadow, pillow] + char + [blur, falling, zz, burst, crown] + sparkles
    PANEL = [b.name for b in bubbles] + ["panel", "panel_short"] + [t.name for t in texts] + ["_btn_home", "_btn_replay"]
    SCENE = ["obj_pillow_shadow", "obj_pillow"]
    t = Tree("result_screen", "result_screen", 640, 960, parts,
             [("CHAR_FALLING", 1.0), ("CHAR_IDLE", 2.0), ("RESULT_SCREEN", 0.8), ("NEW_RECORD", 1.2),
              ("RESULT_SCREEN_SHORT", 0.8)],
             "Result screen, cloned twice by the game: one clone plays the card (2, or 4: the short card of a game "
             "without a best score) and the new record (3), "
             "the other the character falling onto its pillow (0) and sleeping (1); each timeline hides the other clone's parts.")
    NEWREC = ["burst", "obj_crown"] + [s.name for s in sparkles]
    # character timelines: the card and the record parts are hidden
    for tid in (0, 1):
        for n in PANEL:
            t.pose(n, tid, vis=[(0, 0)])
        for n in NEWREC:
            t.pose(n, tid, vis=[(0, 0)])
    # card timelines: the character is hidden; the record parts keep still in 2 (an empty timeline)
    for tid in (2, 3, 4):
        for n in CHAR + ["char_blur", "char_falling", "zz"] + SCENE:
            t.pose(n, tid, vis=[(0, 0)])
    for n in NEWREC:
        t.pose(n, 2, empty=True)
        t.pose(n, 4, empty=True)
    for n in PANEL:
        t.pose(n, 3, empty=True)
    # the best score's well is drawn at half size in the atlas (it is a soft flat panel)
    for tid in range(5):
        t.pose("best_well", tid, scale=[(0, 2, 2)])

    # 0: curled up, the character drops onto the pillow, bounces, then lies down asleep
    L, land = 1.0, 0.55
    t.pose("char_falling", 0, vis=[(0, 1), (land, 0)], pos=[(0, 0, -320, 2), (land, 0, 0)], rot=[(0, -30), (land, 20)])
    t.pose("char_blur", 0, vis=[(0, 1), (land, 0)], pos=[(0, 0, -330, 2), (land, 0, -10)], color=[(0, 1, 1, 1, 0.8)])
    for p in CHAR:
        t.pose(p, 0, vis=[(0, 0), (land, 1 if p != "char_eyes_closed" else 1)])
    for p in ("char_eyes", "char_pupil_right", "char_pupil_left", "char_pupil_light_right", "char_pupil_light_left"):
        t.pose(p, 0, vis=[(0, 0), (land, 1), (0.85, 0)])
    t.pose("char_eyes_closed", 0, vis=[(0, 0), (0.85, 1)])
    t.pose("char_body", 0, vis=[(0, 0), (land, 1)], scale=[(0, 1, 1), (land, 1.18, 0.8, 3), (0.75, 0.95, 1.05, 4), (L, 1, 1)])
    for p in CHAR:
        if p not in ("char_body", "char_leg_left", "char_leg_right"):
            t.pose(p, 0, pos=[(0, 0, 0), (land, 0, 10, 3), (0.75, 0, -4, 4), (L, 0, 0)])
    t.pose("obj_pillow", 0, scale=[(0, 1, 1), (land, 1, 1, 3), (land + 0.08, 1.1, 0.8), (0.8, 0.97, 1.04, 4), (L, 1, 1)])
    t.pose("obj_pillow_shadow", 0, scale=[(0, 1, 1), (land, 1, 1, 3), (land + 0.08, 1.12, 1), (L, 1, 1)])
    # 1: asleep, breathing, a sleepy twinkle drifting up
    L = 2.0
    idle_character(t, 1, L, prefix="char_", head=["head_shadow", "head", "top", "eyes", "eyes_closed"])
    for p in ("char_eyes", "char_pupil_right", "char_pupil_left", "char_pupil_light_right", "char_pupil_light_left"):
        t.pose(p, 1, vis=[(0, 0)])
    t.pose("char_eyes_closed", 1, vis=[(0, 1)])
    t.pose("zz", 1, vis=[(0, 1)], pos=[(0, 0, 0), (L, 30, -60)], scale=[(0, 0.5, 0.5), (L, 1.2, 1.2)], color=[(0, 1, 1, 1, 0), (0.4, 1, 1, 1, 1), (1.4, 1, 1, 1, 1), (L, 1, 1, 1, 0)])
    # 2: the card springs in, the rows and buttons follow, bubbles pop up around
    # 4: the same with the short card, without the best row
    L = 0.8
    spring = [(0, 0, 0, 3), (0.3, 1.08, 1.08), (0.45, 0.97, 0.97, 4), (0.55, 1, 1)]
    t.pose("panel", 2, vis=[(0, 1)], scale=spring)
    t.pose("panel_short", 2, vis=[(0, 0)])
    t.pose("panel", 4, vis=[(0, 0)])
    t.pose("panel_short", 4, vis=[(0, 1)], scale=spring)
    for i, n in enumerate([x.name for x in texts]):
        t0 = 0.25 + 0.05 * i
        t.pose(n, 2, scale=[(0, 0, 0), (t0, 0, 0, 3), (t0 + 0.2, 1, 1)])
        if n.startswith("_txt_best"):
            t.pose(n, 4, vis=[(0, 0)])
        else:
            t.pose(n, 4, scale=[(0, 0, 0), (t0, 0, 0, 3), (t0 + 0.2, 1, 1)])
    for i, n in enumerate(("_btn_home", "_btn_replay")):
        t0 = 0.4 + 0.1 * i
        for tid, lift in ((2, 0), (4, ROW)):
            t.pose(n, tid, scale=[(0, 0, 0), (t0, 0, 0, 3), (t0 + 0.15, 1.15, 1.15), (min(L, t0 + 0.3), 1, 1)],
                   pos=[(0, 0, -lift)])
    for i, b in enumerate(bubbles):
        t0 = 0.02 * i
        for tid in (2, 4):
            t.pose(b.name, tid, vis=[(0, 0), (t0 + 0.01, 1)],
                   scale=[(0, 0, 0), (t0, 0, 0, 3), (min(L, t0 + 0.3), 1, 1)], pos=[(0, 0, 20), (t0, 0, 20, 3), (L, 0, 0)])
    # 3: a new best: rays burst, the crown drops onto the character's head, sparkles twinkle
    L = 1.2
    t.pose("burst", 3, vis=[(0, 0), (0.2, 1)], scale=[(0, 0.2, 0.2), (0.2, 0.2, 0.2, 3), (0.6, 1.4, 1.4), (L, 1.6, 1.6)],
           rot=[(0, 0), (L, 60)], color=[(0, 1, 1, 1, 1), (0.8, 1, 1, 1, 1, 2), (L, 1, 1, 1, 0.4)])
    t.pose("obj_crown", 3, vis=[(0, 0), (0.2, 1)], pos=[(0, 0, -200), (0.2, 0, -200, 2), (0.55, 0, 0), (0.7, 0, -14, 3), (0.85, 0, 0, 2)],
           rot=[(0, -20), (0.55, 8, 4), (0.85, 0)], scale=[(0, 1, 1), (0.55, 1, 1, 3), (0.62, 1.15, 0.85), (0.8, 1, 1)])
    for i, s in enumerate(sparkles):
        t0 = 0.55 + 0.1 * i
        t.pose(s.name, 3, vis=[(0, 0), (t0, 1)], scale=[(0, 0, 0), (t0, 0, 0, 3), (t0 + 0.2, 1.3, 1.3), (min(L, t0 + 0.45), 0.6, 0.6)],
               rot=[(0, 0), (L, 180)])
    return t


# ------------------------------------------------------------------ revive character

@tree
def revive_nibblo():
    k = 1.5
    q = {"leg_left": 10, "hand_right_water": 11, "body": 12, "leg_right": 13, "hand_left": 14, "jaw_excited": 15,
         "head_excited": 16, "top": 17, "eyes": 18, "pupil_right": 19, "pupil_left": 19, "pupil_light_right": 20,
         "pupil_light_left": 20, "eyes_closed": 21}
    char = [p for p in character_parts("", REVIVE, q) if p.name in q]
    for p in char:
        if p.name in ("jaw_excited", "head_excited", "hand_right_water"):
            p.visible = 1
    scaled(char, k, 0, 0)
    C = 96
    rays = Part("rays", REVIVE, 3, C, C, named=False)
    nib = group("_nibblo", 192, 192, C, C)
    bubble = Part("bubble", REVIVE, 2, C, C, named=False)
    hearts = [Part(f"heart_{i}", REVIVE, 22 if i % 2 == 0 else 23, C + dx, C + dy, visible=0, named=False)
              for i, (dx, dy) in enumerate(((-80, -40), (84, -20), (-60, 70)))]
    parts = [rays, nib] + char + [bubble] + hearts
    CHAR = [p.name for p in char]
    t = Tree("revive_nibblo", "revive_nibblo", 192, 192, parts, [("NIBBLO_1", 1.6), ("NIBBLO_2", 2.0)],
             "Revive character, cloned twice: the outer clone floats its bubble (1) and carries the inner clone in _nibblo, "
             "the inner clone is the excited character waving for help (0).")
    # 0: the character (inner clone): jaw chatters, the wet hand waves, eyes look up and blink
    L = 1.6
    for p in ("rays", "bubble") + tuple(h.name for h in hearts):
        t.pose(p, 0, vis=[(0, 0)])
    t.pose("body", 0, scale=[(0, 1, 1, 4), (0.4, 1.04, 0.96), (0.8, 1, 1), (1.2, 1.04, 0.96), (L, 1, 1)])
    t.pose("jaw_excited", 0, pos=[(0, 0, 0, 4), (0.2, 0, 5), (0.4, 0, 0), (0.6, 0, 5), (0.8, 0, 0), (1.0, 0, 5), (1.2, 0, 0), (L, 0, 0)])
    t.pose("hand_right_water", 0, rot=[(0, 0, 4), (0.2, 25), (0.4, -10), (0.6, 25), (0.8, -10), (1.0, 25), (1.2, -10), (L, 0)])
    t.pose("hand_left", 0, rot=[(0, 0, 4), (0.8, -15), (L, 0)], pos=[(0, 0, 0, 4), (0.8, 0, -6), (L, 0, 0)])
    for p in PUPILS:
        t.pose(p, 0, pos=[(0, 0, -4)])
    t.pose("eyes_closed", 0, vis=blink(1.3, 0.14))
    t.pose("top", 0, rot=wobble(0, L, 3, 14))
    # 1: the bubble (outer clone): floats up and down with a little sway, rays turn behind it, hearts rise
    L = 2.0
    for p in CHAR:
        t.pose(p, 1, vis=[(0, 0)])
    float_ = [(0, 0, 0, 4), (0.5, 4, -10), (1.0, 0, 0), (1.5, -4, -10), (L, 0, 0)]
    t.pose("_nibblo", 1, pos=float_)
    t.pose("bubble", 1, pos=float_, scale=[(0, 1, 1, 4), (0.5, 1.03, 0.97), (1.0, 1, 1), (1.5, 0.97, 1.03), (L, 1, 1)])
    t.pose("rays", 1, rot=[(0, 0), (L, 45)], color=[(0, 1, 1, 1, 0.8, 4), (1.0, 1, 1, 1, 1), (L, 1, 1, 1, 0.8)])
    for i, h in enumerate(hearts):
        t0 = 0.5 * i
        t.pose(h.name, 1, vis=[(0, 0), (t0 + 0.01, 1)], pos=[(0, 0, 0), (t0, 0, 0), (min(L, t0 + 1.2), 0, -50)],
               color=[(0, 1, 1, 1, 0), (t0, 1, 1, 1, 0), (t0 + 0.3, 1, 1, 1, 1), (min(L, t0 + 1.2), 1, 1, 1, 0)])
    return t


# ------------------------------------------------------------------ fever banner

@tree
def fever_time():
    dark = Part("sfx_dark", FEVER, 0, 320, 480, visible=0)
    sun = Part("obj_sun", FEVER, 1, 320, 460, visible=0)
    text = group("_txt_fever_time", 360, 72, 280, 72)
    stars = [Part(f"star_{i}", FEVER, 3, x, 30, visible=0, named=False) for i, x in enumerate((40, 520))]
    plate = Part("ui_die_left", FEVER, 2, 320, 460, visible=0, children=[text] + stars)
    t = Tree("fever_time", "fever_time", 640, 960, [dark, sun, plate], [("FEVER_TIME", 2.5)],
             "Fever banner: the screen darkens, a sun burst spins up, the ribbon with the caption sweeps in, holds and sweeps out.")
    L = 2.5
    t.pose("sfx_dark", 0, vis=[(0, 1)], scale=[(0, 2.1, 2.1)], color=[(0, 1, 1, 1, 0), (0.3, 1, 1, 1, 1), (2.0, 1, 1, 1, 1), (L, 1, 1, 1, 0)])
    t.pose("obj_sun", 0, vis=[(0, 1)], scale=[(0, 0, 0, 3), (0.4, 1.5, 1.5), (2.0, 1.5, 1.5, 2), (2.4, 0, 0)], rot=[(0, 0), (L, 90)],
           color=[(0, 1, 1, 1, 1)])
    t.pose("ui_die_left", 0, vis=[(0, 1)], pos=[(0, -700, 0), (0.15, -700, 0, 3), (0.45, 20, 0), (0.55, 0, 0, 4), (1.9, 0, 0, 2), (2.3, 760, 0)],
           rot=[(0, -8), (0.45, 3, 4), (0.55, 0), (1.9, 0, 2), (2.3, 8)])
    t.pose("_txt_fever_time", 0, scale=[(0, 1, 1, 4), (0.8, 1.06, 1.06), (1.2, 1, 1), (1.6, 1.06, 1.06), (1.9, 1, 1)])
    for i, s in enumerate(stars):
        t.pose(s.name, 0, vis=[(0, 0), (0.5 + 0.1 * i, 1), (2.0, 0)], rot=[(0, 0), (L, 200 if i else -200)],
               scale=[(0, 0.6, 0.6, 4), (0.9, 1.2, 1.2), (1.3, 0.7, 0.7), (1.7, 1.2, 1.2), (L, 0.7, 0.7)])
    return t


# ------------------------------------------------------------------ gold-candy flash

@tree
def fx_super_candy():
    C = 100
    parts = [Part("rays", SUPER, 4, C, C, named=False), Part("glow", SUPER, 0, C, C), Part("circle", SUPER, 3, C, C)]
    t = Tree("fx_super_candy", "fx_super_candy", 200, 200, parts, [("FX_SUPER_CANDY", 0.8)],
             "Gold-candy flash around the character: a glow swells and fades, a ring widens, rays turn.")
    L = 0.8
    t.pose("glow", 0, scale=[(0, 0.3, 0.3, 3), (0.25, 1.4, 1.4), (L, 1.7, 1.7)], color=[(0, 1, 1, 1, 1), (0.3, 1, 1, 1, 1, 2), (L, 1, 1, 1, 0)])
    t.pose("circle", 0, scale=[(0, 0.2, 0.2, 3), (0.5, 1.6, 1.6)], color=[(0, 1, 1, 1, 1), (0.2, 1, 1, 1, 1, 2), (0.5, 1, 1, 1, 0)])
    t.pose("rays", 0, scale=[(0, 0.5, 0.5, 3), (0.4, 1.4, 1.4)], rot=[(0, 0), (L, 90)], color=[(0, 1, 1, 1, 1), (0.4, 1, 1, 1, 1, 2), (L, 1, 1, 1, 0)])
    return t


# ------------------------------------------------------------------ tutorial hand

@tree
def tutor():
    C = 150
    parts = [Part("shadow", TUTOR, 0, 175, 285), Part("wave_2", TUTOR, 1, C, C, visible=0),
             Part("point", TUTOR, 3, C, C, visible=0),
             Part("finger_01", TUTOR, 4, C, 183, pivot=(0, 30)), Part("body", TUTOR, 2, 165, 230)]
    t = Tree("tutor", "tutor", 300, 300, parts, [("TAP", 1.2)],
             "Tutorial hand: it comes down onto the middle (the bubble to pop), taps, a ripple spreads, it lifts again.")
    L = 1.2
    hand = [(0, 22, 40, 3), (0.35, 0, 0), (0.45, 0, 4, 4), (0.6, 0, 0), (0.8, 0, 0, 4), (L, 22, 40)]
    t.pose("body", 0, pos=hand)
    t.pose("finger_01", 0, pos=hand, scale=[(0, 1, 1), (0.35, 1, 1, 3), (0.45, 1, 0.85), (0.6, 1, 1)])
    t.pose("shadow", 0, scale=[(0, 1.2, 1.2, 3), (0.35, 0.85, 0.85), (0.8, 0.85, 0.85, 4), (L, 1.2, 1.2)],
           color=[(0, 1, 1, 1, 0.5), (0.35, 1, 1, 1, 1), (0.8, 1, 1, 1, 1), (L, 1, 1, 1, 0.5)])
    t.pose("point", 0, vis=[(0, 0), (0.42, 1), (0.8, 0)], scale=[(0, 0.4, 0.4), (0.42, 0.4, 0.4, 3), (0.8, 1.2, 1.2)],
           color=[(0, 1, 1, 1, 1), (0.42, 1, 1, 1, 1, 2), (0.8, 1, 1, 1, 0)])
    t.pose("wave_2", 0, vis=[(0, 0), (0.45, 1), (1.05, 0)], scale=[(0, 0.3, 0.3), (0.45, 0.3, 0.3, 3), (1.05, 1.4, 1.4)],
           color=[(0, 1, 1, 1, 1), (0.45, 1, 1, 1, 1, 2), (1.05, 1, 1, 1, 0)])
    return t


# ------------------------------------------------------------------ box press and padlock

@tree
def level_pressed():
    parts = [group("_level", 500, 278, 250, 139)]
    t = Tree("level_pressed", "level_pressed", 500, 278, parts, [("LEVEL_PRESSED", 0.12)],
             "A box card pressed: it dips, springs back a little larger and settles.")
    t.pose("_level", 0, scale=[(0, 1, 1, 3), (0.03, 0.92, 0.92), (0.08, 1.05, 1.05, 4), (0.12, 1, 1)])
    return t


@tree
def padlock():
    # The lock stands between the card's title ribbon and its price row (at
    # 137 to 175 of this place), clear of both; its body hides the card's
    # middle candy.
    shackle = Part("shackle", LEVELS, 9, 80, 47, pivot=(22, 24), named=False)
    body = Part("lock_body", LEVELS, 3, 80, 93, named=False)
    parts = [group("padlock", 160, 180, 80, 90, [shackle, body])]
    t = Tree("padlock", "padlock", 160, 180, parts, [("LOCK_OPENS", 0.9)],
             "The padlock of a locked box opens: it shakes, the shackle springs up and swings open, the lock grows and fades away.")
    t.pose("padlock", 0, pos=[(0, 0, 0, 0), (0.05, -5, 0), (0.1, 5, 0), (0.15, -4, 0), (0.2, 0, 0)],
           scale=[(0, 1, 1), (0.5, 1, 1, 2), (0.9, 1.3, 1.3)], color=[(0, 1, 1, 1, 1), (0.5, 1, 1, 1, 1, 2), (0.9, 1, 1, 1, 0)])
    t.pose("shackle", 0, pos=[(0, 0, 0), (0.2, 0, 0, 3), (0.35, 0, -18)], rot=[(0, 0), (0.35, 0, 3), (0.55, -40)])
    return t


# ------------------------------------------------------------------ promotion arrow

@tree
def promo_arrow():
    arrow = Part("arrow", PROMO, 0, 55, 40)
    tab = Part("promo", PROMO, 1, 55, 30, pivot=(0, -30), children=[arrow])
    t = Tree("promo_arrow", "promo_arrow", 110, 60, [tab], [("DISAPPEAR", 0.3), ("APPEAR", 0.3), ("ATTENTION", 1.0)],
             "Pull tab under the curtain: it tucks away when the curtain opens, drops back in when it closes, and now and then wiggles with its arrow bouncing.")
    t.pose("promo", 0, pos=[(0, 0, 0, 2), (0.3, 0, -70)], color=[(0, 1, 1, 1, 1), (0.3, 1, 1, 1, 0)])
    t.pose("promo", 1, pos=[(0, 0, -70, 3), (0.3, 0, 0)], color=[(0, 1, 1, 1, 0), (0.15, 1, 1, 1, 1)])
    t.pose("promo", 2, rot=[(0, 0, 4), (0.15, 8), (0.3, -8), (0.45, 6), (0.6, -4), (0.75, 0)])
    t.pose("arrow", 2, pos=[(0, 0, 0, 4), (0.2, 0, 6), (0.4, 0, 0), (0.6, 0, 6), (0.8, 0, 0)])
    return t
