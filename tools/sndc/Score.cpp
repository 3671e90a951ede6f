// Score parsing and rendering through FluidSynth.

#include "Score.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

#include "ParseText.h"
#include "Sfx.h"

namespace sndc {

namespace {

// Looped scores are a whole number of these 64-frame IMA4 packets long, so the loop end falls on a
// packet edge.
constexpr size_t PACKET_FRAMES = 64;
// Limits how deeply phrases and groups can sit inside one another. A phrase that names itself
// fails here instead of recursing without end.
constexpr int MAX_EXPANSION_DEPTH = 16;
// Cap on one track's flat token list, against repeats that multiply into huge scores.
constexpr size_t MAX_TOKENS = 200000;

// "3/4", "1.5", "2".
bool parseDuration(const std::string& s, double& out) {
    // Either a plain number or a/b with both parts parsed whole: "3/4" gives 0.75. "1/2/3" fails
    // because "2/3" is no number. Zero or negative results are refused.
    const size_t slash = s.find('/');
    if (slash == std::string::npos) return parseNumber(s, out) && out > 0;
    double a, b;
    if (!parseNumber(s.substr(0, slash), a) || !parseNumber(s.substr(slash + 1), b) || b <= 0) return false;
    out = a / b;
    return out > 0;
}

// A music word with the line it came from, so errors found after expansion still point at the
// source. Tokens of a define carry the define's line.
struct Token {
    std::string text;
    int line;
};

// Works in two passes. First every line is sorted into header settings, phrase definitions, track
// declarations and per-track music words. Only then is each track expanded and played, so a phrase
// may be defined below the track that uses it.
class Parser {
public:
    Parser(const std::string& name, std::string& error) : name_(name), error_(error) {}

    // Writes "name:line: what" into the caller's error string and returns false, so callers can
    // return its result directly.
    bool fail(int line, const std::string& what) {
        error_ = name_ + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    bool parse(const std::string& text, Score& out) {
        out = Score{};
        std::istringstream in(text);
        int line = 0;
        std::vector<std::vector<Token>> content;  // per track
        for (std::string raw; std::getline(in, raw);) {
            ++line;
            const std::vector<std::string> w = words(raw);
            if (w.empty()) continue;
            const std::string& k = w[0];
            double v = 0;
            // Reads word i as a number in [lo, hi]. The message names word i-1, the keyword or
            // option the number belongs to.
            auto number = [&](size_t i, double& x, double lo, double hi) {
                if (i >= w.size() || !parseNumber(w[i], x) || x < lo || x > hi) {
                    std::ostringstream m;
                    m << "'" << w[i - 1 < w.size() ? i - 1 : 0] << "' needs a number between " << lo << " and " << hi;
                    return fail(line, m.str());
                }
                return true;
            };
            if (k == "tempo") {
                if (!number(1, out.tempo, 20, 400)) return false;
            } else if (k == "beats") {
                if (!number(1, v, 1, 16)) return false;
                // Truncated, so "beats 3.5" gives 3.
                out.beatsPerBar = int(v);
            } else if (k == "bars") {
                if (!number(1, v, 1, 1000)) return false;
                out.bars = int(v);
            } else if (k == "loop") {
                if (w.size() != 2 || (w[1] != "yes" && w[1] != "no")) return fail(line, "loop is yes or no");
                out.loop = w[1] == "yes";
            } else if (k == "channels") {
                if (!number(1, v, 1, 2)) return false;
                out.channels = int(v);
            } else if (k == "tail") {
                if (!number(1, out.tail, 0, 20)) return false;
            } else if (k == "reverb") {
                // Four numbers in fixed order: room, damp, width, level.
                if (!number(1, out.reverbRoom, 0, 1) || !number(2, out.reverbDamp, 0, 1) ||
                    !number(3, out.reverbWidth, 0, 100) || !number(4, out.reverbLevel, 0, 1))
                    return false;
            } else if (k == "chorus") {
                if (!number(1, out.chorusLevel, 0, 10)) return false;
            } else if (k == "define") {
                if (w.size() < 2) return fail(line, "define needs a name");
                std::vector<Token> body;
                for (size_t i = 2; i < w.size(); ++i) body.push_back({w[i], line});
                defines_[w[1]] = body;
            } else if (k == "track") {
                if (w.size() < 2) return fail(line, "track needs a name");
                ScoreTrack t;
                t.name = w[1];
                t.line = line;
                for (size_t i = 2; i < w.size(); ++i) {
                    const std::string& o = w[i];
                    // drums takes no value and sets bank 128. Options are read left to right, so a
                    // later bank option overrides it.
                    if (o == "drums") {
                        t.drums = true;
                        t.bank = 128;
                        continue;
                    }
                    double x;
                    if (o == "program") {
                        if (!number(i + 1, x, 0, 127)) return false;
                        t.program = int(x);
                    } else if (o == "bank") {
                        if (!number(i + 1, x, 0, 128)) return false;
                        t.bank = int(x);
                    } else if (o == "volume") {
                        if (!number(i + 1, x, 0, 127)) return false;
                        t.volume = int(x);
                    } else if (o == "pan") {
                        if (!number(i + 1, t.pan, -1, 1)) return false;
                    } else if (o == "reverb") {
                        if (!number(i + 1, t.reverb, 0, 1)) return false;
                    } else if (o == "chorus") {
                        if (!number(i + 1, t.chorus, 0, 1)) return false;
                    } else if (o == "velocity") {
                        if (!number(i + 1, x, 1, 127)) return false;
                        t.velocity = int(x);
                    } else if (o == "gate") {
                        if (!number(i + 1, t.gate, 0.05, 1)) return false;
                    } else if (o == "transpose") {
                        if (!number(i + 1, x, -48, 48)) return false;
                        t.transpose = int(x);
                    } else {
                        return fail(line, "unknown track option '" + o + "'");
                    }
                    ++i;
                }
                out.tracks.push_back(t);
                content.emplace_back();
            } else {
                // Any other line is music for the most recently declared track, its first word
                // included.
                if (out.tracks.empty()) return fail(line, "music before the first track (or unknown word '" + k + "')");
                for (const std::string& word : w) content.back().push_back({word, line});
            }
        }
        if (out.bars <= 0) return fail(line, "no 'bars'");
        if (out.tracks.empty()) return fail(line, "no track");
        for (size_t i = 0; i < out.tracks.size(); ++i) {
            std::vector<Token> flat;
            if (!expand(content[i], 0, flat)) return false;
            if (!play(flat, out, out.tracks[i])) return false;
        }
        return true;
    }

private:
    // Resolves $NAME and { ... }*N into a flat token list.
    bool expand(const std::vector<Token>& in, int depth, std::vector<Token>& out) {
        if (depth > MAX_EXPANSION_DEPTH) return fail(in.empty() ? 0 : in[0].line, "phrases nest too deep");
        for (size_t i = 0; i < in.size(); ++i) {
            const Token& t = in[i];
            // Checked before each token at every depth, so a runaway repeat stops soon after the
            // list passes the cap.
            if (out.size() > MAX_TOKENS) return fail(t.line, "the score expands to too many notes");
            if (t.text[0] == '$') {
                auto it = defines_.find(t.text.substr(1));
                if (it == defines_.end()) return fail(t.line, "unknown phrase '" + t.text + "'");
                if (!expand(it->second, depth + 1, out)) return false;
            } else if (t.text == "{") {
                // Find the matching close.
                int level = 1;
                size_t j = i + 1;
                for (; j < in.size(); ++j) {
                    if (in[j].text == "{") ++level;
                    // Any token beginning with '}' closes, "}" or "}*N". Inner '{' raise the level
                    // so nested groups pair correctly.
                    if (in[j].text[0] == '}' && --level == 0) break;
                }
                if (j >= in.size()) return fail(t.line, "'{' without '}'");
                double count = 1;
                const std::string close = in[j].text;
                if (close != "}") {
                    // "{ kick hat }*3" yields kick hat kick hat kick hat. N must be a whole number
                    // from 1 to 256.
                    if (close.size() < 3 || close[1] != '*' || !parseNumber(close.substr(2), count) || count < 1 ||
                        count > 256 || count != std::floor(count))
                        return fail(in[j].line, "a group ends with } or }*N (N from 1 to 256)");
                }
                const std::vector<Token> body(in.begin() + std::ptrdiff_t(i) + 1, in.begin() + std::ptrdiff_t(j));
                for (int n = 0; n < int(count); ++n)
                    if (!expand(body, depth + 1, out)) return false;
                i = j;
            } else if (t.text[0] == '}') {
                return fail(t.line, "'}' without '{'");
            } else {
                out.push_back(t);
            }
        }
        return true;
    }

    // Drum tracks try drum names first, then note names, then a whole MIDI number from 0 to 127.
    // Transpose applies to melodic tracks only. The range is checked after it, so key 120 with
    // transpose 12 fails.
    bool pitch(const std::string& text, const ScoreTrack& track, int& key) {
        if (track.drums) {
            key = drumKey(text);
            if (key >= 0) return true;
        }
        key = noteKey(text);
        if (key < 0) {
            double n;
            if (!parseNumber(text, n) || n < 0 || n > 127 || n != std::floor(n)) return false;
            key = int(n);
        }
        if (!track.drums) key += track.transpose;
        return key >= 0 && key <= 127;
    }

    // Lays tokens out in time, with cursor in beats. Duration and gate carry over to later notes
    // until changed, and each note lasts duration * gate beats. With gate 0.9, "kick:1/2" starts a
    // 0.45-beat note at the cursor and then moves it 0.5 beats on.
    bool play(const std::vector<Token>& tokens, const Score& score, ScoreTrack& track) {
        double cursor = 0, duration = 1, gate = track.gate;
        int velocity = track.velocity;
        for (const Token& t : tokens) {
            const std::string& s = t.text;
            if (s == "|") {
                // A bar line must fall on a whole bar. With 4 beats per bar, a cursor of 6 beats
                // is 1.5 bars and fails.
                const double bars = cursor / score.beatsPerBar;
                if (std::fabs(bars - std::round(bars)) > 1e-6) {
                    std::ostringstream m;
                    m << "bar line at beat " << cursor << " of track '" << track.name << "', not on a bar boundary";
                    return fail(t.line, m.str());
                }
                continue;
            }
            // v followed by a digit sets the velocity of the following notes. Other words starting
            // with v fall through to pitch parsing.
            if (s.size() > 1 && s[0] == 'v' && std::isdigit(static_cast<unsigned char>(s[1]))) {
                double x;
                if (!parseNumber(s.substr(1), x) || x < 1 || x > 127) return fail(t.line, "velocity is v1 to v127");
                velocity = int(x);
                continue;
            }
            // g followed by a digit or a point sets the gate, so "g.5" and "g0.5" both give 0.5.
            if (s.size() > 1 && s[0] == 'g' && (std::isdigit(static_cast<unsigned char>(s[1])) || s[1] == '.')) {
                if (!parseNumber(s.substr(1), gate) || gate < 0.05 || gate > 1) return fail(t.line, "gate is g0.05 to g1");
                continue;
            }
            std::string head = s;
            const size_t colon = s.find(':');
            if (colon != std::string::npos) {
                head = s.substr(0, colon);
                // A duration after ':' also becomes the default for the notes that follow.
                if (!parseDuration(s.substr(colon + 1), duration))
                    return fail(t.line, "bad duration in '" + s + "'");
            }
            bool accent = false;
            // A trailing '!' accents just this token with 20 more velocity, capped at 127: v100
            // gives 120, v115 gives 127.
            if (!head.empty() && head.back() == '!') {
                accent = true;
                head.pop_back();
            }
            if (head != "r") {
                size_t start = 0;
                // '+' joins pitches into a chord with every note at the same beat and length.
                // "kick+hat" adds two notes, and the cursor still moves once.
                while (start <= head.size()) {
                    const size_t plus = head.find('+', start);
                    const std::string one = head.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
                    int key;
                    if (!pitch(one, track, key)) return fail(t.line, "unknown note '" + one + "' in '" + s + "'");
                    ScoreNote n;
                    n.beat = cursor;
                    n.length = duration * gate;
                    n.key = key;
                    n.velocity = std::min(127, velocity + (accent ? 20 : 0));
                    track.notes.push_back(n);
                    if (plus == std::string::npos) break;
                    start = plus + 1;
                }
            }
            cursor += duration;
            // The 1e-6 beat slack absorbs rounding from durations such as 1/3.
            if (cursor > score.totalBeats() + 1e-6) {
                std::ostringstream m;
                m << "track '" << track.name << "' runs past the end (" << score.bars << " bars)";
                return fail(t.line, m.str());
            }
        }
        track.lengthBeats = cursor;
        return true;
    }

    std::string name_;
    std::string& error_;
    std::map<std::string, std::vector<Token>> defines_;
};

// Lets unique_ptr free the settings and the synthesiser through FluidSynth's own delete functions.
struct FluidDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};

struct Event {
    size_t frame;
    int order;  // set-up 0, note off 1, note on 2: at one frame, offs first
    // Position in the event list, the last sort key. Events with equal frame and order keep their
    // creation order, which std::sort alone does not promise.
    size_t seq;
    int channel, key, velocity;
};

}  // namespace

// Exact length from beats and tempo. A looping score rounds to the nearest whole number of
// packets, at least one: 1000 frames is 15.625 packets, so 16, giving 1024 frames.
size_t Score::lengthFrames() const {
    const double exact = totalBeats() * 60.0 / tempo * SAMPLE_RATE;
    if (!loop) return size_t(std::llround(exact));
    const size_t packets = std::max<size_t>(1, size_t(std::llround(exact / PACKET_FRAMES)));
    return packets * PACKET_FRAMES;
}

size_t Score::frameOfBeat(double beat) const {
    // Scales by the rounded lengthFrames rather than by tempo. In a loop the notes stretch
    // slightly to fit, and the last beat lands exactly on the loop end.
    return size_t(std::llround(beat / totalBeats() * double(lengthFrames())));
}

// Drum names to General MIDI percussion keys. An unknown name gives -1, which lets pitch() fall
// back to note names.
int drumKey(const std::string& name) {
    static const std::map<std::string, int> keys = {
        {"kick", 36},  {"kick2", 35},   {"rim", 37},    {"snare", 38},  {"clap", 39},   {"snare2", 40},
        {"tom4", 41},  {"hat", 42},     {"tom3", 45},   {"phat", 44},   {"ohat", 46},   {"tom2", 48},
        {"tom1", 50},  {"crash", 49},   {"ride", 51},   {"china", 52},  {"bell", 53},   {"tamb", 54},
        {"splash", 55}, {"cowbell", 56}, {"crash2", 57}, {"vibraslap", 58}, {"hibongo", 60}, {"lobongo", 61},
        {"conga", 63}, {"loconga", 64}, {"shaker", 70}, {"guiro", 73},  {"claves", 75}, {"block", 76},
        {"loblock", 77}, {"triangle", 81}, {"otriangle", 81}, {"mtriangle", 80}};
    auto it = keys.find(name);
    return it == keys.end() ? -1 : it->second;
}

bool parseScore(const std::string& text, const std::string& name, Score& out, std::string& error) {
    // A fresh Parser per call, so phrase definitions never carry from one score to the next.
    Parser p(name, error);
    return p.parse(text, out);
}

namespace {
// FluidSynth reports through a log callback: keep errors, drop chatter.
void quietLog(int level, const char* message, void*) {
    // Only panic and error messages are printed. Warnings, info and debug output are dropped.
    if (level <= FLUID_ERR) std::fprintf(stderr, "fluidsynth: %s\n", message);
}
}  // namespace

bool renderScore(const Score& score, const std::string& soundFont, Signal& out, std::string& error) {
    fluid_set_log_function(FLUID_PANIC, quietLog, nullptr);
    fluid_set_log_function(FLUID_ERR, quietLog, nullptr);
    fluid_set_log_function(FLUID_WARN, quietLog, nullptr);
    fluid_set_log_function(FLUID_INFO, quietLog, nullptr);
    fluid_set_log_function(FLUID_DBG, quietLog, nullptr);
    std::unique_ptr<fluid_settings_t, FluidDeleter> settings(new_fluid_settings());
    if (!settings) return error = "cannot create synthesiser settings", false;
    fluid_settings_t* st = settings.get();
    fluid_settings_setnum(st, "synth.sample-rate", SAMPLE_RATE);
    fluid_settings_setint(st, "synth.cpu-cores", 1);  // one thread: the same bytes every time
    fluid_settings_setint(st, "synth.polyphony", 512);
    fluid_settings_setnum(st, "synth.gain", 0.3);
    fluid_settings_setint(st, "synth.dynamic-sample-loading", 1);
    // The reverb and chorus units run only when their level is above zero.
    fluid_settings_setint(st, "synth.reverb.active", score.reverbLevel > 0 ? 1 : 0);
    fluid_settings_setnum(st, "synth.reverb.room-size", score.reverbRoom);
    fluid_settings_setnum(st, "synth.reverb.damp", score.reverbDamp);
    fluid_settings_setnum(st, "synth.reverb.width", score.reverbWidth);
    fluid_settings_setnum(st, "synth.reverb.level", score.reverbLevel);
    fluid_settings_setint(st, "synth.chorus.active", score.chorusLevel > 0 ? 1 : 0);
    fluid_settings_setnum(st, "synth.chorus.level", score.chorusLevel);
    std::unique_ptr<fluid_synth_t, FluidDeleter> synth(new_fluid_synth(st));
    if (!synth) return error = "cannot create the synthesiser", false;
    fluid_synth_t* sy = synth.get();
    const int font = fluid_synth_sfload(sy, soundFont.c_str(), 1);
    if (font == FLUID_FAILED) return error = "cannot load the SoundFont " + soundFont, false;

    // One channel per track, so each keeps its own volume, pan and sends:
    // the first drum track on the drum channel 9, the others in track order
    // (further drum tracks on channels switched to drums).
    std::vector<int> channelOf(score.tracks.size());
    int next = 0;
    bool drumChannelTaken = false;
    // Tracks lead, drums, bass, drums2 get channels 0, 9, 1 and 2, with channel 2 switched to
    // drums.
    for (size_t i = 0; i < score.tracks.size(); ++i) {
        if (score.tracks[i].drums && !drumChannelTaken) {
            channelOf[i] = 9;
            drumChannelTaken = true;
            continue;
        }
        // Channel 9 is never handed out here, and running past channel 15 fails.
        if (next == 9) ++next;
        if (next > 15) return error = "more than 16 tracks", false;
        channelOf[i] = next++;
    }
    for (size_t i = 0; i < score.tracks.size(); ++i) {
        const ScoreTrack& t = score.tracks[i];
        const int ch = channelOf[i];
        if (t.drums) fluid_synth_set_channel_type(sy, ch, CHANNEL_TYPE_DRUM);
        if (fluid_synth_program_select(sy, ch, font, t.bank, t.program) != FLUID_OK)
            return error = "the SoundFont has no program " + std::to_string(t.program) + " in bank " +
                           std::to_string(t.bank) + " (track " + t.name + ")",
                   false;
        // MIDI controllers 7 volume, 10 pan, 91 reverb send and 93 chorus send. Pan -1, 0 and 1
        // become 1, 64 and 127.
        fluid_synth_cc(sy, ch, 7, t.volume);
        fluid_synth_cc(sy, ch, 10, std::clamp(int(std::lround(64 + t.pan * 63)), 0, 127));
        fluid_synth_cc(sy, ch, 91, int(std::lround(t.reverb * 127)));
        fluid_synth_cc(sy, ch, 93, int(std::lround(t.chorus * 127)));
    }

    const size_t length = score.lengthFrames();
    std::vector<Event> events;
    for (size_t i = 0; i < score.tracks.size(); ++i)
        for (const ScoreNote& n : score.tracks[i].notes) {
            // A note-off lands at least one frame after its note-on and no later than the score
            // length. A note too short for a frame still ends after it starts, and no key stays
            // held into the tail.
            const size_t on = score.frameOfBeat(n.beat);
            size_t off = score.frameOfBeat(n.beat + n.length);
            off = std::min(std::max(off, on + 1), length);
            events.push_back({on, 2, events.size(), channelOf[i], n.key, n.velocity});
            events.push_back({off, 1, events.size(), channelOf[i], n.key, 0});
        }
    // At one frame, offs come before ons. A note repeated back to back is released and then struck
    // again, instead of the new note being cut off at once.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });

    // The score length plus the tail in seconds, room for releases and reverb to die away.
    const size_t total = length + size_t(std::llround(score.tail * SAMPLE_RATE));
    Signal s;
    s.rate = SAMPLE_RATE;
    // The synthesiser always renders stereo. A mono score is mixed down at the end.
    s.channels.assign(2, std::vector<float>(total, 0.0f));
    size_t cursor = 0;
    // Runs the synthesiser up to frame in blocks of at most 4096, left and right into their own
    // buffers at stride 1. Events take effect at their exact frame, and a frame at or before the
    // cursor renders nothing.
    auto renderTo = [&](size_t frame) {
        while (cursor < frame) {
            const int n = int(std::min<size_t>(frame - cursor, 4096));
            fluid_synth_write_float(sy, n, s.channels[0].data() + cursor, 0, 1, s.channels[1].data() + cursor, 0, 1);
            cursor += size_t(n);
        }
    };
    for (const Event& e : events) {
        renderTo(std::min(e.frame, total));
        if (e.order == 2)
            fluid_synth_noteon(sy, e.channel, e.key, e.velocity);
        else
            fluid_synth_noteoff(sy, e.channel, e.key);
    }
    renderTo(total);
    if (score.loop) foldLoopTail(s, length);
    if (score.channels == 1) toMono(s);
    out = std::move(s);
    return true;
}

}  // namespace sndc
