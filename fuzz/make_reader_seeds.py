#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets of the outside-data readers
(picture sniffing, strings file, rich text, element trees in XML and in
protobuf form, configuration list and document, house-ad settings,
notifications, cloud, game service, local store, stored GL programs) into
fuzz/corpus/<name>/.

Every seed is a valid file of its kind (plus a few small edge cases), made
here with the standard library only, so the seeds are the same on every
machine. Run it again after changing it and commit the result.
"""
import hashlib
import json
import os
import shutil
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def write(target, seeds):
    out = os.path.join(CORPUS, target)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    for name, data in seeds.items():
        if isinstance(data, str):
            data = data.encode("utf-8")
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


# ---- picture sniffing -------------------------------------------------------

def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def tiny_png():
    ihdr = struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0)
    idat = zlib.compress(b"\x00\xff\x00\x00\xff")
    return b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", idat) + png_chunk(b"IEND", b"")


def riff_webp(kind, payload):
    chunk = kind + struct.pack("<I", len(payload)) + payload
    return b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"WEBP" + chunk


write("sniff", {
    "png": tiny_png(),
    "jpeg_jfif": b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00",
    "jpeg_exif": b"\xff\xd8\xff\xe1\x00\x08Exif\x00\x00",
    "raw": b"\xbd\x07" + bytes(30),
    "dds": b"DDS " + struct.pack("<I", 124) + bytes(120),
    "pvr": bytes(44) + b"PVR!" + bytes(4),
    "webp_lossless": riff_webp(b"VP8L", b"\x2f\x00\x00\x00\x00"),
    "webp_lossy": riff_webp(b"VP8 ", bytes(10)),
    "zero_start": b"\x00\x01\x02",
    "empty": b"",
})

# ---- strings file ------------------------------------------------------------

write("strings", {
    "two_locales": '<strings locales="en,ru"><e><en>Play</en><ru>\u0418\u0433\u0440\u0430\u0442\u044c</ru></e>'
                   '<e><en>Settings</en></e><e><ru>\u0422\u043e\u043b\u044c\u043a\u043e</ru></e></strings>',
    "one_locale": '<s locales="de"><e><de>Spielen</de></e><e><de>Gr\u00fc\u00dfe &amp; mehr</de></e></s>',
    "all_locales": '<s locales="en,ru,de,fr,it,es,nl,br,zh,ko,ja">'
                   + "".join("<e>" + "".join("<%s>t%d</%s>" % (l, i, l) for l in
                                             ["en", "ru", "de", "fr", "it", "es", "nl", "br", "zh", "ko", "ja"])
                             + "</e>" for i in range(3)) + "</s>",
    "empty_entries": '<s locales="en,fr"><e/><e><fr></fr></e></s>',
})

# ---- rich text ---------------------------------------------------------------

write("richtext", {
    "plain": "Pop the bubbles",
    "lines": "First line\nsecond line\n\nfourth",
    "fonts": "Get [/h]100 coins[h] now",
    "embedded": "Tap [i=0] to play, [i=1] to pause",
    "colour": "[#FF0000FF]red [#00FF0080]green*star",
    "layout": "[c]centred\n[r]right [L]leftwards [R]back\n[a=15]turned [o=3,-2]moved [s=150,50]scaled",
    "nbsp": "one&nbsp;word two nbsp;words",
    "unicode": "Gr\u00fc\u00dfe \u65e5\u672c \U0001F388",
})

# ---- element trees in XML ------------------------------------------------------

write("elements_xml", {
    "image": '<Image name="bg" src="1" quadToDraw="2" x="10" y="20" anchor="CENTER" visible="0" '
             'Color="1,0.5,0.5,1" Scale="2" Rotation="45"/>',
    "tree": '<BaseElement name="root" width="640" height="960"><Image name="a" src="1"/>'
            '<BaseElement name="child" x="5"><Image src="2" parentAnchor="BOTTOM|RIGHT"/></BaseElement>'
            '<Timeline ID="0" maxKeyFrames="8" loop="1"><Pos relative="1">0,0@0+100,0(2)@1+100,50@1</Pos>'
            '<Scale>1,1@0+2,2@0.5</Scale><Rotation>0@0+90@1</Rotation><Color>1,1,1,1@0+1,1,1,0@1</Color>'
            '<Skew>0,0@0+0.2,0@1</Skew>'
            '<Action>AC_D,self,0,0@0+AC_SV,self,1,0@0.5+AC_SV,child,0,0@0</Action></Timeline></BaseElement>',
    "sequence": '<Animation src="3"><Sequence ID="1" delay="0.1" loop="1">0,1,2@0.5,3@p</Sequence>'
                '<Sequence ID="2" delay="0.05" loop="2">4,5,6</Sequence></Animation>',
    "flash": '<FlashAnimation name="f"><BaseElement name="part"><EmptyTimelines>1;3</EmptyTimelines>'
             '<Timeline ID="0"><Pos>1,2@0</Pos></Timeline></BaseElement></FlashAnimation>',
    "text": '<BaseElement><Text font="4" string="3473411" width="200" height="40" align="LEFT"/></BaseElement>',
})

# ---- element trees in protobuf form ----------------------------------------------


def varint(n):
    n &= (1 << 64) - 1
    out = b""
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out += bytes([b | 0x80])
        else:
            return out + bytes([b])


def field_varint(number, value):
    return varint(number << 3) + varint(value)


def field_float(number, value):
    return varint((number << 3) | 5) + struct.pack("<f", value)


def field_bytes(number, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    return varint((number << 3) | 2) + varint(len(data)) + data


def optional_fields(*fields):
    """The fields given as (encoder, number, value) whose value is not None,
    encoded in the order given."""
    return b"".join(encode(number, value) for encode, number, value in fields if value is not None)


def key_frame(time, values=(), action=None, transition=None):
    out = field_float(1, time)
    for i, v in enumerate(values):
        out += field_float(2 + i, v)
    return out + optional_fields((field_varint, 6, action), (field_varint, 7, transition))


def track(kind, frames):
    return field_varint(1, kind) + b"".join(field_bytes(2, f) for f in frames)


def timeline(tid, tracks, empty=None, step=None, label=None):
    out = field_varint(1, tid) + optional_fields(
        (field_bytes, 2, label or None),
        (field_varint, 3, None if empty is None else int(bool(empty))),
        (field_float, 4, step))
    return out + b"".join(field_bytes(5, t) for t in tracks)


def element(kind, name=None, resource=None, quad=None, anchor=None, width=None, height=None, children=(),
            timelines=()):
    out = field_varint(1, kind) + optional_fields(
        (field_bytes, 2, name), (field_varint, 3, resource), (field_varint, 4, quad), (field_varint, 5, anchor),
        (field_float, 7, width), (field_float, 8, height))
    out += b"".join(field_bytes(9, c) for c in children)
    return out + b"".join(field_bytes(10, t) for t in timelines)


moving = timeline(0, [
    track(0, [key_frame(0, (0, 0)), key_frame(1, (100, 0), transition=2), key_frame(1, (100, 50))]),
    track(1, [key_frame(0, (1, 1)), key_frame(0.5, (2, 2), transition=4)]),
    track(2, [key_frame(0, (1, 1, 1, 1)), key_frame(1, (1, 1, 1, 0), transition=6)]),
    track(3, [key_frame(0, (0, 0)), key_frame(1, (0.2, 0))]),
    track(4, [key_frame(0, (1,), action=0), key_frame(0.1, (3,), action=1), key_frame(0.1, (0.5, 0.5), action=2),
              key_frame(0.1, (1, 2), action=3), key_frame(0.2, action=4)]),
], step=0.04, label="idle")

write("elements_pb", {
    "image": element(1, name="img", resource=1, quad=2, anchor=18, width=64, height=32),
    "tree": element(0, name="root", children=[element(1, resource=1, quad=0), element(1, resource=2, quad=1)],
                    timelines=[moving]),
    "flash": element(2, name="flash", children=[
        element(0, name="part", timelines=[moving, timeline(3, [], empty=True)]),
        element(1, name="leaf", resource=3, timelines=[timeline(1, [track(4, [key_frame(0, (0,), action=0)])])]),
    ]),
    "empty": element(0),
})

# ---- configuration list and document ---------------------------------------------

write("config", {
    "list": '<list><dataVersion>3</dataVersion><configs><config><name>config_a.xml</name><freq>30</freq></config>'
            '<config><name>config_b.xml</name><freq>70</freq></config></configs></list>',
    "document": '<config><ad-configuration><ad_interstitial>1</ad_interstitial><ad_banner>0</ad_banner>'
                '<ad_video>1</ad_video><ad_network_revivenatbanner>1</ad_network_revivenatbanner>'
                '</ad-configuration><box id="0"><price>0</price></box><box id="1"><price>250</price></box>'
                '<coins_min>50</coins_min><coins_middle>150</coins_middle></config>',
    "attributes": '<config><ad-configuration ad_interstitial="1" ad_video="0"/></config>',
    "no_names": '<list><configs><config><freq>100</freq></config></configs></list>',
})

# ---- house-ad settings -------------------------------------------------------------

write("houseads", {
    "all": "# house ads\ninterstitial = 1\nvideo = 1\nrewarded = 1\ndirect = 1\nnetwork = 0\nnative = 1\n"
           "video_seconds = 2.5\nnative_title = Try Nibblo Deluxe\nnative_action = Open\nnative_icon = 0\n"
           "rich_media = 1\n",
    "bounds": "video_seconds = 0.1\nvideo_seconds = 120\nvideo_seconds = 1e9\nvideo_seconds = nan\n",
    "spacing": "  interstitial=1  \r\n\tvideo =0\n# comment = 1\n=\nnoequals\n",
    "empty": "",
})

# ---- notifications ------------------------------------------------------------------

write("notifications", {
    "two": json.dumps({"notifications": [
        {"id": 1, "alert": "Come back!", "text": "Your bubbles miss you", "alertAction": "Play",
         "sound": True, "badge": 1, "fireTime": 1000060.0},
        {"id": 2, "alert": "", "text": "Gr\u00fc\u00dfe", "alertAction": "", "sound": False, "badge": 0,
         "fireTime": 2000000.5}]}, indent=1),
    "empty": json.dumps({"notifications": []}),
    "wrong_types": '{"notifications":[{"id":"x","fireTime":1},{"id":3,"fireTime":5,"text":7},12]}',
})

# ---- cloud store ----------------------------------------------------------------------

write("cloud", {
    "progress": json.dumps({"GAME_PROGRESS": {"BOX_0_STATUS": 2, "BOX_1_STATUS": 1, "BOX_2_STATUS": 1,
                                              "PREFS_TOTAL_COINS": 1234, "IS_TUTORIAL_NEEDED_GLOBAL": 0}}),
    "two_keys": json.dumps({"GAME_PROGRESS": {"PREFS_TOTAL_COINS": 5}, "OTHER": {"a": [1, 2, {"b": None}]}}),
    "empty": "{}",
    "not_object": "[1,2,3]",
})

# ---- game service ----------------------------------------------------------------------

write("gameservice", {
    "settings": json.dumps({"available": True, "player": "player.one:2", "online": True}),
    "offline": json.dumps({"available": True, "player": "p", "online": False}),
    "unsafe_player": json.dumps({"player": "../../etc"}),
    "descriptions": json.dumps(["com.example.wyv.floater1", "com.example.wyv.coins1000", "com.example.wyv.box2"]),
})

# ---- local store ------------------------------------------------------------------------

write("store", {
    "products": json.dumps({"products": [
        {"id": "a", "title": "100 coins", "description": "A bag of coins", "price": 0.99, "locale": "en_US",
         "currency_symbol": "$", "currency_code": "USD", "purchase": "purchased"},
        {"id": "b", "title": "Box 2", "price": 99, "locale": "ru_RU", "currency_symbol": "\u0440\u0443\u0431.",
         "currency_code": "RUB", "purchase": "failed", "error": "Card declined"}],
        "restore": "finished"}, indent=1),
    "deferred": json.dumps({"products": [{"id": "a", "purchase": "deferred"}, {"id": "b", "purchase": "cancelled"}],
                            "restore": "failed", "restore_error": "Try later"}),
    "purchases": json.dumps({"purchases": [{"id": "a", "transaction": 1}, {"id": "b", "transaction": 2}]}),
    "no_products": json.dumps({"products": []}),
})

# ---- stored GL programs -------------------------------------------------------------------
# The layout lframework/gfx/ProgramCache.cpp writes: "LFPB", version 1, the
# 32-byte key, the binary's format, its length and its SHA-256, then the
# binary; numbers little-endian.

def stored_program(key, fmt, binary, version=1):
    return (b"LFPB" + struct.pack("<I", version) + key + struct.pack("<II", fmt, len(binary))
            + hashlib.sha256(binary).digest() + binary)


PROGRAM_KEY = hashlib.sha256(b"vertex fragment vendor renderer version").digest()
PROGRAM = stored_program(PROGRAM_KEY, 0x8741, bytes((i * 7 + 3) & 0xFF for i in range(600)))

write("programs", {
    "good": PROGRAM,
    "one_byte": stored_program(PROGRAM_KEY, 0x1, b"\x00"),
    "truncated": PROGRAM[:-1],
    "header_only": PROGRAM[:80],
    "longer": PROGRAM + b"\x00",
    "other_version": stored_program(PROGRAM_KEY, 0x8741, PROGRAM[80:], version=2),
    "bad_hash": PROGRAM[:-1] + bytes([PROGRAM[-1] ^ 1]),
    "huge_length": PROGRAM[:44] + b"\xff\xff\xff\xff" + PROGRAM[48:],
    "empty": b"",
})
