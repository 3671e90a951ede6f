#include "visual/text/RichText.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "visual/fonts/FontGeneric.h"
#include "visual/text/Text.h"

namespace {

int gLastFitAttempts = 0;

// The markup state while a string is read.
struct BlockParams {
    int lineAlignment = ANCHOR_HCENTER;
    int direction = ANCHOR_RIGHT;  // rightwards; ANCHOR_LEFT is leftwards
    bool firstFont = true;
    float runScaleX = 1, runScaleY = 1;
    float baseScale = 1;
    float offsetX = 0, offsetY = 0;
    float rotation = 0;
    int r = 255, g = 255, b = 255, a = 255;
};

// Sizes of text runs by font and shown string. A run's own size does not
// depend on the scale the markup is laid out at (the scale is the
// element's), so a fitting, which lays the same markup out at up to 20
// scales, measures each run once.
using RunSizes = std::map<std::pair<FontGeneric*, std::u32string>, Vector>;

// Lays markup out into root, or, with sizes and no root, only measures the
// tree it would build (no elements, embedded ones left untouched).
class Builder {
public:
    Builder(RichText* root, FontGeneric* first, FontGeneric* second, float maxWidth,
            const std::vector<BaseElement*>& embedded, RunSizes* sizes = nullptr)
        : root_(root),
          first_(first),
          second_(second ? second : first),
          maxWidth_(maxWidth),
          embedded_(embedded),
          sizes_(root ? nullptr : sizes) {}

    // The size of the laid-out tree (after parse).
    Vector size() const { return size_; }

    void parse(const std::u32string& t, float baseScale) {
        text_ = &t;
        p_.baseScale = baseScale;
        const size_t n = t.size();
        size_t runStart = 0;
        bool afterSpace = false;
        size_t i = 0;
        while (i < n) {
            const char32_t c = t[i];
            if (c == U' ') {
                flush(runStart, i, afterSpace, false);
                runStart = i;  // the space belongs to the next run
                afterSpace = true;
                ++i;
            } else if (c == U'*') {
                flush(runStart, i, afterSpace, false);
                runStart = i + 1;
                afterSpace = true;
                ++i;
            } else if (c == U'\n' || c == U'\r') {
                flush(runStart, i, afterSpace, true);
                runStart = i + 1;
                afterSpace = false;
                ++i;
            } else if (c == U'[') {
                flush(runStart, i, afterSpace, false);
                i = readTag(i);
                runStart = i;
                afterSpace = false;
            } else {
                ++i;
            }
        }
        flush(runStart, n, afterSpace, false);
        stackLines();
    }

private:
    // Reads the tag at t[open] == '['; returns the position after it.
    size_t readTag(size_t open) {
        const std::u32string& t = *text_;
        const size_t n = t.size();
        size_t i = open + 1;
        if (i >= n) return n;
        const char32_t kind = t[i];
        switch (kind) {
            case U'#': {
                int channels[4] = {255, 255, 255, 255};
                for (int k = 0; k < 4; ++k) {
                    const size_t at = i + 1 + size_t(k) * 2;
                    if (at + 2 > n) break;
                    channels[k] = LString::createWithUtf32(t.data() + at, 2)->getValueFromHex() & 0xFF;
                }
                p_.r = channels[0], p_.g = channels[1], p_.b = channels[2], p_.a = channels[3];
                return std::min(n, open + 11);
            }
            case U'l':
                p_.lineAlignment = ANCHOR_LEFT;
                return std::min(n, open + 3);
            case U'c':
                p_.lineAlignment = ANCHOR_HCENTER;
                return std::min(n, open + 3);
            case U'r':
                p_.lineAlignment = ANCHOR_RIGHT;
                return std::min(n, open + 3);
            case U'L':
                p_.direction = ANCHOR_LEFT;
                return std::min(n, open + 3);
            case U'R':
                p_.direction = ANCHOR_RIGHT;
                return std::min(n, open + 3);
            case U'h':
                p_.firstFont = true;
                return std::min(n, open + 3);
            case U'/':
                if (i + 1 < n && t[i + 1] == U'h') p_.firstFont = false;
                return std::min(n, open + 4);
            case U'a': {
                size_t at = i + 2;  // after the separator
                p_.rotation = float(readNumber(at, 0));
                return std::min(n, at + 1);
            }
            case U'i': {
                size_t at = i + 2;
                const long long index = readNumber(at, 0);
                if (index >= 0 && index < (long long)embedded_.size() && embedded_[size_t(index)])
                    placeRun(embedded_[size_t(index)], nullptr, false, false);
                return std::min(n, at + 1);
            }
            case U'o':
            case U's': {
                const int missing = kind == U'o' ? 0 : 100;
                size_t at = i + 2;
                const long long x = readNumber(at, missing);
                ++at;  // separator
                const long long y = readNumber(at, missing);
                if (kind == U'o') {
                    p_.offsetX = float(x);
                    p_.offsetY = float(y);
                } else {
                    p_.runScaleX = float(x) / 100.0f;
                    p_.runScaleY = float(y) / 100.0f;
                }
                return std::min(n, at + 1);
            }
            default:
                return std::min(n, open + 2);  // "[" and the unknown character are dropped
        }
    }

    // An optional minus sign and decimal digits from at (moved past them);
    // missing digits give the fallback. Values are clamped to +-1e9.
    long long readNumber(size_t& at, int missing) {
        const std::u32string& t = *text_;
        bool negative = false;
        if (at < t.size() && t[at] == U'-') {
            negative = true;
            ++at;
        }
        long long v = 0;
        bool any = false;
        while (at < t.size() && t[at] >= U'0' && t[at] <= U'9') {
            if (v < 1000000000LL) v = v * 10 + (t[at] - U'0');
            any = true;
            ++at;
        }
        if (!any) v = missing;
        return negative ? -v : v;
    }

    void flush(size_t start, size_t end, bool afterSpace, bool endsLine) {
        if (start >= end && !endsLine) return;
        std::u32string run = text_->substr(start, end > start ? end - start : 0);
        replaceNbsp(run);
        placeRun(nullptr, &run, afterSpace, endsLine);
    }

    // "nbsp;" (with an optional "&" before it) becomes one space.
    static void replaceNbsp(std::u32string& run) {
        static const std::u32string kEntity = U"nbsp;";
        size_t at = 0;
        while ((at = run.find(kEntity, at)) != std::u32string::npos) {
            size_t from = at;
            if (from > 0 && run[from - 1] == U'&') --from;
            run.replace(from, at + kEntity.size() - from, 1, U' ');
            at = from + 1;
        }
    }

    // The string a text run shows: a run that starts a line drops its
    // leading space, and a leftwards run moves its leading spaces to its end.
    std::u32string shownString(std::u32string run, bool startsNewLine) const {
        if (startsNewLine && !run.empty() && run[0] == U' ') run.erase(0, 1);
        if (p_.direction == ANCHOR_LEFT && run.find_first_not_of(U' ') != std::u32string::npos) {
            const size_t lead = run.find_first_not_of(U' ');
            run = run.substr(lead) + run.substr(0, lead);
        }
        return run;
    }

    FontGeneric* font() const { return p_.firstFont ? first_ : second_; }

    Text* makeText(const std::u32string& shown) {
        Text* text = LAlloc<Text>();
        if (!text->initWithFont(font())) {
            text->release();
            return nullptr;
        }
        LAutorelease(text);
        text->singleLineBox = true;
        text->setString(LString::createWithUtf32(shown.data(), int(shown.size())));
        text->color = RGBAColor{float(p_.r) / 255.0f, float(p_.g) / 255.0f, float(p_.b) / 255.0f, float(p_.a) / 255.0f};
        return text;
    }

    void styleRun(BaseElement* e) {
        e->setScale(Vector{p_.runScaleX * p_.baseScale, p_.runScaleY * p_.baseScale});
        e->setPos(Vector{p_.offsetX, p_.offsetY});
        e->rotation = p_.rotation;
        const signed char anchorBits =
            static_cast<signed char>(ANCHOR_VCENTER | (p_.direction == ANCHOR_LEFT ? ANCHOR_RIGHT : ANCHOR_LEFT));
        e->setAnchors(anchorBits, anchorBits);
    }

    // A run ready to place: its element (null when only measuring), its
    // own size and the scale it is drawn at.
    struct Run {
        BaseElement* e = nullptr;
        float width = 0, height = 0, scaleX = 1, scaleY = 1;
    };

    // Makes and styles the run (a text when run != null, else the embedded
    // element), or, when only measuring, finds its size. False when no text
    // element can be made.
    bool prepare(Run& out, BaseElement* element, const std::u32string* run, bool startsNewLine) {
        out.scaleX = p_.runScaleX * p_.baseScale;
        out.scaleY = p_.runScaleY * p_.baseScale;
        if (!run) {
            out.width = element->width;
            out.height = element->height;
            if (!sizes_) {
                out.e = element;
                styleRun(element);
            }
            return true;
        }
        const std::u32string shown = shownString(*run, startsNewLine);
        if (sizes_) {
            auto key = std::make_pair(font(), shown);
            auto found = sizes_->find(key);
            if (found == sizes_->end()) {
                // Measured once as the element it would be; later
                // measurements of the same run reuse its size.
                Text* text = makeText(shown);
                if (!text) return false;
                found = sizes_->emplace(std::move(key), Vector{text->width, text->height}).first;
            }
            out.width = found->second.x;
            out.height = found->second.y;
            return true;
        }
        Text* text = makeText(shown);
        if (!text) return false;
        styleRun(text);
        out.e = text;
        out.width = text->width;
        out.height = text->height;
        return true;
    }

    void newLine() {
        if (!sizes_) {
            BaseElement* line = BaseElement::create();
            const signed char bits = static_cast<signed char>(ANCHOR_TOP | p_.lineAlignment);
            line->setAnchors(bits, bits);
            line->setSize(Vector{0, 0});
            root_->addChild(line);
            line_ = line;
            lines_.push_back(line);
        }
        lineOpen_ = true;
        lineWidth_ = 0;
        lineHeight_ = 0;
        firstRunY_ = 0;
        lineHasRuns_ = false;
        lineSizes_.push_back(Vector{0, 0});
    }

    // Places a text run (run != null) or an embedded element.
    void placeRun(BaseElement* element, const std::u32string* run, bool afterSpace, bool endsLine) {
        Run r;
        if (!prepare(r, element, run, false)) return;
        if (!lineOpen_) {
            newLine();
        } else if (maxWidth_ != 0 && afterSpace && p_.offsetX + lineWidth_ + r.width * r.scaleX > maxWidth_) {
            // Also on a line that a line feed opened and nothing was placed
            // on yet: the run goes to a new line without its space, as any
            // wrapped run (the empty line takes no height).
            if (run && !prepare(r, nullptr, run, true)) return;
            newLine();
        }
        if (!lineHasRuns_) {
            lineHeight_ = r.height * r.scaleY + p_.offsetY;
            firstRunY_ = p_.offsetY * 0.5f;
        }
        if (r.e) {
            r.e->y = lineHasRuns_ ? p_.offsetY - firstRunY_ : firstRunY_;
            line_->addChild(r.e);
            const float d = p_.direction == ANCHOR_LEFT ? -1.0f : 1.0f;
            r.e->x = p_.offsetX + d * lineWidth_ - d * r.width * (1.0f - r.scaleX) * 0.5f;
        }
        lineWidth_ += p_.offsetX + r.width * r.scaleX;
        lineHasRuns_ = true;
        lineSizes_.back() = Vector{lineWidth_, lineHeight_};
        if (line_) line_->setSize(lineSizes_.back());
        if (endsLine) newLine();
    }

    void stackLines() {
        float w = 0, h = 0;
        for (size_t i = 0; i < lineSizes_.size(); ++i) {
            if (!sizes_) lines_[i]->y = h;
            w = std::max(w, lineSizes_[i].x);
            h += lineSizes_[i].y;
        }
        size_ = Vector{w, h};
        if (root_) root_->setSize(size_);
    }

    RichText* root_;
    FontGeneric* first_;
    FontGeneric* second_;
    float maxWidth_;
    const std::vector<BaseElement*>& embedded_;
    RunSizes* sizes_ = nullptr;
    const std::u32string* text_ = nullptr;
    BlockParams p_;
    BaseElement* line_ = nullptr;
    bool lineOpen_ = false;
    float lineWidth_ = 0, lineHeight_ = 0, firstRunY_ = 0;
    bool lineHasRuns_ = false;
    std::vector<BaseElement*> lines_;
    std::vector<Vector> lineSizes_;
    Vector size_{0, 0};
};

void relinkParents(BaseElement* e) {
    LArray<BaseElement>* kids = e->getChildren();
    for (int i = 0; kids && i <= kids->lastIndex(); ++i) {
        BaseElement* c = kids->objectAtIndex(i);
        if (!c) continue;
        c->parent = e;
        relinkParents(c);
    }
}

}  // namespace

RichText* RichText::createWithFonts(LString* s, FontGeneric* first, FontGeneric* second, float baseScale,
                                    float maxWidth, const std::vector<BaseElement*>& embedded) {
    if (!first) return nullptr;
    RichText* root = LAlloc<RichText>();
    if (!root->init()) {
        root->release();
        return nullptr;
    }
    LAutorelease(root);
    if (s) {
        Builder builder(root, first, second, maxWidth, embedded);
        builder.parse(s->asUtf32(), baseScale);
    }
    return root;
}

RichText* RichText::createFittedWithFonts(LString* s, FontGeneric* first, FontGeneric* second, Vector size,
                                          float minScale, float maxScale, const std::vector<BaseElement*>& embedded) {
    if (!first) return nullptr;
    const float w = size.x == 0 ? FLT_MAX : size.x;
    const float h = size.y == 0 ? FLT_MAX : size.y;
    // The search measures each scale it tries; only the chosen one is built.
    RunSizes sizes;
    auto measure = [&](float scale) {
        if (!s) return Vector{0, 0};
        Builder builder(nullptr, first, second, w, embedded, &sizes);
        builder.parse(s->asUtf32(), scale);
        return builder.size();
    };
    float lo = minScale;
    float up = 2.0f - minScale;
    float chosen = 0, lastScale = 0, bestScale = 0, bestHeight = 0;
    bool found = false, haveBest = false, lastFits = false;
    gLastFitAttempts = 0;
    for (int attempt = 0; attempt < 20 && !found; ++attempt) {
        const float mid = std::min((lo + up) * 0.5f, maxScale);
        const Vector tree = measure(mid);
        ++gLastFitAttempts;
        lastScale = mid;
        lastFits = !(tree.y > h || tree.x > w);
        if (!lastFits) {
            up = mid;
            continue;
        }
        if (!haveBest || tree.y > bestHeight) {
            haveBest = true;
            bestHeight = tree.y;
            bestScale = mid;
        }
        if (tree.y == h || mid == maxScale) {
            chosen = mid;
            found = true;
        }
        lo = mid;
    }
    // Without an exact fit: the tallest scale that fitted when the last one
    // tried did not, else the last one tried.
    if (!found) chosen = !lastFits && haveBest ? bestScale : lastScale;
    RichText* result = createWithFonts(s, first, second, chosen, w, embedded);
    if (result) relinkParents(result);
    return result;
}

int RichText::lastFitAttempts() { return gLastFitAttempts; }

RichText* RichText::createWithStringAndBaseElements(LString* s, int firstFont, int secondFont, float baseScale,
                                                    float maxWidth, const std::vector<BaseElement*>& embedded) {
    return createWithFonts(s, Text::fontOfResource(firstFont), Text::fontOfResource(secondFont), baseScale, maxWidth,
                           embedded);
}

RichText* RichText::createWithParams(LString* s, int firstFont, int secondFont, Vector size, float minScale,
                                     float maxScale, const std::vector<BaseElement*>& embedded) {
    return createFittedWithFonts(s, Text::fontOfResource(firstFont), Text::fontOfResource(secondFont), size,
                                 minScale, maxScale, embedded);
}

RichText* RichText::create(LString* s, int firstFont, int secondFont, Vector size, float minScale, float maxScale) {
    return createWithParams(s, firstFont, secondFont, size, minScale, maxScale, {});
}
