#!/usr/bin/env python3
"""Writes the seed corpus of the banner feed fuzz target into
fuzz/corpus/banners/. Standard library only, so the seeds are the same on
every machine. Run it again after changing it and commit the result.

The vocabulary is the one lframework/helpers/Banners/ reads: a feed root
with "response", "hash", "app_list", the bms_game_parameter_* periods and
caps, "forceshow", and "banner" elements with their attributes, "url" and
"text" children.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "banners")


def banner(bid, image, weight, btype, location, url="https://example.com/g", texts=(("en", "Play"),)):
    text = "".join("<%s>%s</%s>" % (k, v, k) for k, v in texts)
    return ('<banner id="%s" image_id="%s" pack_id="0" weight="%s" type="%s" location="%s">'
            "<url>%s</url><text>%s</text></banner>" % (bid, image, weight, btype, location, url, text))


def feed(body, response="change"):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<feed><response>%s</response>%s</feed>\n'
            % (response, body))


def seeds():
    s = {}
    s["full"] = feed(
        "<hash>3f2a</hash><app_list><app>com.example.one</app><app>com.example.two</app></app_list>"
        "<hidesocialnetworks value=\"true\"/><hide-coppa-popup>false</hide-coppa-popup>"
        "<bms_game_parameter_interstitials_period>5</bms_game_parameter_interstitials_period>"
        "<bms_game_parameter_interstitial_frequency>6</bms_game_parameter_interstitial_frequency>"
        "<bms_game_parameter_interstitial_cp_frequency>4</bms_game_parameter_interstitial_cp_frequency>"
        "<bms_game_parameter_curtain_sessions>3</bms_game_parameter_curtain_sessions>"
        "<bms_game_parameter_interstitials_max_per_session>-1</bms_game_parameter_interstitials_max_per_session>"
        "<bms_game_parameter_interstitials_max_per_day>-1</bms_game_parameter_interstitials_max_per_day>"
        "<bms_game_parameter_interstitials_max_lifetime>2</bms_game_parameter_interstitials_max_lifetime>"
        "<forceshow id=\"12\">2,3</forceshow>"
        + banner(1, 11, 2, "curtain", "main_menu,pause_menu")
        + banner(2, 12, 0, "curtain", "main_menu")
        + banner(3, 13, 5, "curtain", "between_levels,main_menu", texts=(("en", "Go"), ("de", "Los")))
        + banner(4, 14, 10, "interstitial", "after_load,between_levels")
        + banner(5, 15, 3, "more_games", "main_menu")
        + banner(6, 16, 1, "more_games", "main_menu")
    )
    s["no_change"] = feed("<hash>1</hash>" + banner(1, 11, 1, "curtain", "main_menu"), response="nochange")
    s["hostile_numbers"] = feed(
        banner(-1, "../../etc/passwd", "-5", "curtain", "main_menu")
        + banner("99999999999", "4294967301", "99999999999999", "curtain", "main_menu")
        + banner("0x10", "12abc", "3.5", "interstitial", "after_load")
        + banner(7, 7, 1, "curtain", " main_menu ,")
        + "<banner id=\"8\" type=\"curtain\" location=\"main_menu\"/>"
        + "<placeholder weight=\"4\" type=\"curtain\" location=\"main_menu\"><url>x</url></placeholder>"
    )
    s["nested"] = feed("<a>" * 40 + "<banner image_id=\"1\"/>" + "</a>" * 40 + "<hash>" + "h" * 300 + "</hash>")
    s["pending_list"] = "12,3,x,,-1,3,../4,7,2147483647,2147483648"
    s["many_banners"] = feed("".join(banner(i, i % 70, i % 4, "curtain", "main_menu") for i in range(90)))
    return s


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    for name, text in sorted(seeds().items()):
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
