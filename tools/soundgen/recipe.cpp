/*
 * Parses the text of sound recipes into clips, each a list of timed events with fully worked-out
 * voices. The text is first joined into logical lines of tokens; the parser then takes them one by
 * one, with the open clip, its tempo and its voices as shared state between `clip` and `end`. Tone
 * and notes lines build voices from named ones plus their own keys, and every resulting sound
 * passes through add(), which checks it against the clip. A fault is thrown inside its line,
 * recorded with the line number, and parsing goes on, so one run reports many faults.
 */
#include "tools/soundgen/recipe.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

namespace al::soundgen {

namespace {

// Thrown inside one line; the parser adds the line number and goes on with the next line.
struct LineError {
    std::string message;
};

// Being noreturn, it lets a function such as voiceNamed end in a call to it without returning a
// value.
[[noreturn]] void fail(std::string message) {
    throw LineError{std::move(message)};
}

// Built by appending: GCC 12 gives a false -Wrestrict warning for "'" + std::string(s).
std::string quoted(std::string_view s) {
    std::string q;
    q.reserve(s.size() + 2);
    q += '\'';
    q += s;
    q += '\'';
    return q;
}

// Six significant digits, for messages only: 0.5 gives "0.5" and 1234567 gives "1.23457e+06".
std::string str(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A logical line. readLines hands out none without tokens, so the parser may read tokens[0]
// unchecked.
struct Line {
    int number = 0;
    std::vector<std::string> tokens;
};

// Splits the text into lines of tokens. A token starting with '#' starts a comment (so F#5 is
// a note, not a comment); a line ending in a lone '\' goes on on the next line.
std::vector<Line> readLines(std::istream& in) {
    std::vector<Line> lines;
    std::string text;
    Line pending;
    bool continued = false;
    for (int number = 1; std::getline(in, text); ++number) {
        // A continued line keeps the number of its first physical line, which is the one that
        // errors name.
        if (!continued) pending = Line{number, {}};
        std::istringstream words(text);
        std::vector<std::string> tokens;
        for (std::string w; words >> w && w[0] != '#';) tokens.push_back(w);
        // Tokens stop at a comment, so a '\' followed by a comment still continues the line.
        continued = !tokens.empty() && tokens.back() == "\\";
        if (continued) tokens.pop_back();
        pending.tokens.insert(pending.tokens.end(), tokens.begin(), tokens.end());
        if (!continued && !pending.tokens.empty()) lines.push_back(std::move(pending));
    }
    // The text ended on a continuation; what was gathered still counts as a line.
    if (continued && !pending.tokens.empty()) lines.push_back(std::move(pending));
    return lines;
}

// Empty parts are kept: "a,,b" gives three parts and an empty string gives one, so the result is
// never empty. The parts are views into `s` and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = s.find(sep, start);
        parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// The whole string must be one number, so "12x" and an empty part of a split list both fail.
// from_chars ignores the locale but accepts "inf" and "nan", which the finite check turns away;
// the range checks below would let a NaN through.
double number(std::string_view s, std::string_view what) {
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v))
        fail(std::string(what) + ": " + quoted(s) + " is not a number");
    return v;
}

// Gives the value back, like within(), so that a check can wrap the expression that reads it.
double atLeast(double v, double lo, std::string_view what) {
    if (v < lo) fail(std::string(what) + " must be at least " + str(lo));
    return v;
}

double within(double v, double lo, double hi, std::string_view what) {
    if (v < lo || v > hi) fail(std::string(what) + " must be from " + str(lo) + " to " + str(hi));
    return v;
}

// A note name: letter, optional '#' or 'b', octave digit. A4 is 440 Hz.
std::optional<double> noteHz(std::string_view s) {
    // Semitones above the C of the same octave, since octave numbers change at C and not at A.
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') return std::nullopt;
    int semitone = kSemitone[s[0] - 'A'];
    std::size_t i = 1;
    // Moves past the accidental while counting it. The length test on the next line then also
    // refuses a name that ends here, like "A#", before s[i] is read.
    if (s[i] == '#' || s[i] == 'b') semitone += s[i++] == '#' ? 1 : -1;
    if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
    // A4 gives 12 * 5 + 9 = 69, the reference of 440 Hz; Bb3 gives 12 * 4 + 11 - 1 = 58, about 233
    // Hz.
    const int midi = 12 * (s[i] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Hz or a note name.
double frequency(std::string_view s, std::string_view what) {
    // No number starts with a capital A to G, so such a start settles that a note was meant and
    // the message can say so.
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'G') {
        if (auto hz = noteHz(s)) return *hz;
        fail(std::string(what) + ": " + quoted(s) + " is not a note name (like C5, F#4, Bb3)");
    }
    const double hz = number(s, what);
    if (hz <= 0.0) fail(std::string(what) + " must be above 0 Hz");
    return hz;
}

// Frequencies joined by '>', in order: "A4>220" gives the points 440 and 220. There is at least
// one point, because split returns at least one part.
Path path(std::string_view s, std::string_view what) {
    Path p;
    p.points.clear();
    for (std::string_view part : split(s, '>')) p.points.push_back(frequency(part, what));
    return p;
}

std::pair<double, double> pair(std::string_view s, std::string_view what) {
    const auto parts = split(s, ',');
    if (parts.size() != 2) fail(std::string(what) + " takes two values: " + quoted(s));
    return {number(parts[0], what), number(parts[1], what)};
}

// 64-bit FNV-1a, used where the value has to be the same on every platform, which std::hash does
// not promise. The cast makes bytes above 127 count alike whether char is signed or not.
std::uint64_t fnv1a(std::string_view s) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return h;
}

bool goodName(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

using Keys = std::vector<std::pair<std::string, std::string>>;

// Holds the state between lines. clip_ is set from a clip line to its end, and bpm_ and
// localVoices_ belong to that clip; globalVoices_ and clipNames_ last for the whole text.
class Parser {
   public:
    // Good for one run, because the result is moved out of the parser. A clip still open at the
    // end of the text is reported and not returned.
    Recipes run(std::istream& in) {
        for (const Line& l : readLines(in)) {
            try {
                line(l);
            } catch (const LineError& e) {
                out_.errors.push_back({l.number, e.message});
            }
        }
        if (clip_)
            out_.errors.push_back({clip_->line, "clip " + quoted(clip_->name) + " has no 'end'"});
        return std::move(out_);
    }

   private:
    // clip and end are handled before the broken_ test, so that a faulty clip can still be closed.
    // A voice line may stand outside a clip; tone and notes may not.
    void line(const Line& l) {
        const std::string& word = l.tokens[0];
        if (word == "clip") return clipLine(l);
        if (word == "end") return endLine(l);
        // The body of a clip whose clip line is faulty is skipped: read against a half-made
        // clip it would only repeat that fault in other words.
        if (clip_ && broken_) return;
        if (word == "voice") return voiceLine(l);
        if (word != "tone" && word != "notes") fail("unknown line " + quoted(word));
        if (!clip_) fail(quoted(word) + " outside a clip");
        if (word == "tone") return toneLine(l);
        return notesLine(l);
    }

    // Splits key=value tokens from `first` up to `last`; bare words are flags.
    static Keys keys(const std::vector<std::string>& tokens, std::size_t first, std::size_t last,
                     std::set<std::string>* flags = nullptr) {
        // Kept in the order written, with each key at most once. Only the first '=' splits a
        // token. Without `flags` a bare word is an error.
        Keys kv;
        std::set<std::string> seen;
        for (std::size_t i = first; i < last; ++i) {
            const std::string& t = tokens[i];
            const std::size_t eq = t.find('=');
            if (eq == std::string::npos) {
                if (!flags) fail("expected key=value, found " + quoted(t));
                flags->insert(t);
                continue;
            }
            std::string key = t.substr(0, eq);
            if (!seen.insert(key).second) fail("key " + quoted(key) + " given twice");
            kv.emplace_back(std::move(key), t.substr(eq + 1));
        }
        return kv;
    }

    // Seconds, milliseconds ("40ms") or beats of the clip's tempo ("0.5b").
    double time(std::string_view s, std::string_view what) const {
        double scale = 1.0;
        // "ms" has to be tried before "s", since "40ms" ends in both.
        if (s.ends_with("ms")) {
            s.remove_suffix(2);
            scale = 0.001;
        } else if (s.ends_with("b")) {
            if (bpm_ <= 0.0) fail(std::string(what) + ": beats need a clip with bpm=");
            s.remove_suffix(1);
            // One beat in seconds: at bpm=120 it is 0.5, so "0.5b" gives 0.25 s.
            scale = 60.0 / bpm_;
        } else if (s.ends_with("s")) {
            s.remove_suffix(1);
        }
        return atLeast(number(s, what), 0.0, what) * scale;
    }

    // A voice of the open clip hides a global one of the same name. The reference points into the
    // maps; voices() copies it at once.
    const VoiceParams& voiceNamed(const std::string& name) const {
        if (auto it = localVoices_.find(name); it != localVoices_.end()) return it->second;
        if (auto it = globalVoices_.find(name); it != globalVoices_.end()) return it->second;
        fail("no voice named " + quoted(name));
    }

    // The voices a line names with voice=a,b (or the default voice), every key that is not
    // the line's own applied to each. Keys in `own` are left for the caller.
    std::vector<VoiceParams> voices(const Keys& kv, const std::set<std::string>& own) const {
        std::vector<VoiceParams> vs;
        // The voices are gathered in a pass of their own, so voice= may stand before or after the
        // keys that change it. With "gain=0.5 voice=a,b" both copies get the gain and the stored
        // voices stay as they are.
        for (const auto& [k, v] : kv)
            if (k == "voice")
                for (std::string_view name : split(v, ','))
                    vs.push_back(voiceNamed(std::string(name)));
        if (vs.empty()) vs.emplace_back();
        for (const auto& [k, v] : kv) {
            if (k == "voice" || own.contains(k)) continue;
            for (VoiceParams& p : vs) voiceKey(p, k, v);
        }
        return vs;
    }

    // Sets one key of one voice, with its range checked before it is stored. A key known to no
    // branch is an error, which is also how misspelt keys on tone and notes lines are caught.
    void voiceKey(VoiceParams& p, const std::string& k, const std::string& v) const {
        if (k == "wave") {
            static const std::map<std::string, Wave> kWaves = {
                {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle},
                {"saw", Wave::Saw},   {"noise", Wave::Noise},   {"crackle", Wave::Crackle}};
            auto it = kWaves.find(v);
            if (it == kWaves.end())
                fail("wave " + quoted(v) +
                     " is none of sine, square, triangle, saw, noise, "
                     "crackle");
            p.wave = it->second;
        } else if (k == "freq") {
            p.freqHz = path(v, "freq");
        } else if (k == "glide") {
            if (v != "exp" && v != "lin") fail("glide is exp or lin, not " + quoted(v));
            p.linearGlide = v == "lin";
        } else if (k == "duty") {
            p.duty = within(number(v, k), 0.05, 0.95, k);
        } else if (k == "transpose") {
            p.transposeSemitones = within(number(v, k), -48, 48, k);
        } else if (k == "a") {
            p.env.attackSeconds = time(v, "a (attack)");
        } else if (k == "d") {
            p.env.decaySeconds = time(v, "d (decay)");
        } else if (k == "s") {
            p.env.sustainLevel = within(number(v, k), 0, 1, "s (sustain level)");
        } else if (k == "r") {
            p.env.releaseSeconds = time(v, "r (release)");
        } else if (k == "curve") {
            p.env.curve = within(number(v, k), 0, 20, k);
        } else if (k == "gain") {
            p.gain = within(number(v, k), 0, 10, k);
        } else if (k == "lowpass" || k == "highpass") {
            // The points may be notes or Hz like any frequency, and each of them has to reach 10
            // Hz, not just the first.
            Path f = path(v, k);
            for (double hz : f.points) atLeast(hz, 10, k);
            (k == "lowpass" ? p.lowpassHz : p.highpassHz) = std::move(f);
        } else if (k == "q") {
            p.q = within(number(v, k), 0.1, 20, k);
        } else if (k == "vib") {
            const auto [hz, semitones] = pair(v, "vib (rate Hz, depth semitones)");
            p.vibratoHz = within(hz, 0, 40, "vibrato rate");
            p.vibratoSemitones = within(semitones, 0, 12, "vibrato depth");
        } else if (k == "trem") {
            const auto [hz, depth] = pair(v, "trem (rate Hz, depth 0..1)");
            p.tremoloHz = within(hz, 0, 60, "tremolo rate");
            p.tremoloDepth = within(depth, 0, 1, "tremolo depth");
        } else if (k == "echo") {
            // Not read with pair(), because the delay is a time and may be given in ms or beats.
            const auto parts = split(v, ',');
            if (parts.size() != 2) fail("echo takes delay,feedback: " + quoted(v));
            p.echoSeconds = time(parts[0], "echo delay");
            p.echoFeedback = within(number(parts[1], "echo feedback"), 0, 0.9, "echo feedback");
        } else if (k == "density") {
            p.crackleDensity = within(number(v, k), 1, 5000, k);
        } else if (k == "seed") {
            // Starts at 1 because add() takes a seed of 0 to mean that none was given. Whole
            // numbers up to 4e9 are exact in a double.
            const double s = within(number(v, k), 1, 4e9, k);
            if (s != std::floor(s)) fail("seed must be a whole number");
            p.seed = static_cast<std::uint64_t>(s);
        } else {
            fail("unknown key " + quoted(k));
        }
    }

    void voiceLine(const Line& l) {
        if (l.tokens.size() < 2 || !goodName(l.tokens[1]))
            fail("a voice needs a name of letters, digits and '_'");
        const std::string& name = l.tokens[1];
        // Inside a clip the name is local and may repeat a global one; closeClip drops it again.
        auto& scope = clip_ ? localVoices_ : globalVoices_;
        if (scope.contains(name)) fail("voice " + quoted(name) + " is defined twice");
        // The right side is worked out first, so a faulty line leaves no entry behind, and a local
        // voice may build on the global voice of its own name.
        scope[name] = voices(keys(l.tokens, 2, l.tokens.size()), {}).front();
    }

    // A clip line always opens a clip, so that its `end` closes it; while the line is faulty
    // the clip is `broken_` and is dropped at its end.
    void clipLine(const Line& l) {
        if (clip_) {
            // The open clip is dropped; the new one is read as if the 'end' had been there.
            out_.errors.push_back(
                {l.number, "clip starts before the 'end' of clip " + quoted(clip_->name)});
            closeClip();
        }
        // The clip is opened and marked broken before any check. Whichever check throws, the lines
        // up to `end` are then skipped and the clip is dropped there.
        clip_ = Clip{};
        clip_->line = l.number;
        broken_ = true;
        if (l.tokens.size() < 2 || !goodName(l.tokens[1]))
            fail("a clip needs a name of letters, digits and '_'");
        Clip& c = *clip_;
        c.name = l.tokens[1];
        if (!clipNames_.insert(c.name).second) fail("clip " + quoted(c.name) + " is defined twice");
        std::set<std::string> flags;
        const Keys kv = keys(l.tokens, 2, l.tokens.size(), &flags);
        for (const std::string& f : flags) {
            if (f == "loop")
                c.loop = true;
            else
                fail("unknown flag " + quoted(f));
        }
        // The tempo is read in a pass of its own, so that a length in beats works wherever bpm=
        // stands: length=8b with bpm=120 is 8 * 0.5 = 4 s.
        bpm_ = 0;
        for (const auto& [k, v] : kv)
            if (k == "bpm") bpm_ = within(number(v, k), 20, 300, k);
        bool haveLength = false;
        for (const auto& [k, v] : kv) {
            if (k == "bpm") continue;
            if (k == "length") {
                c.lengthSeconds = within(time(v, k), 0.01, 60, k);
                haveLength = true;
            } else if (k == "rate") {
                const double r = within(number(v, k), 8000, 96000, k);
                if (r != std::floor(r)) fail("rate must be a whole number of Hz");
                c.rateHz = static_cast<int>(r);
            } else if (k == "peak") {
                c.peakDb = within(number(v, k), -40, -0.5, "peak (dBFS)");
            } else if (k == "quality") {
                c.oggQuality = static_cast<float>(within(number(v, k), -0.1, 1, k));
            } else {
                fail("unknown key " + quoted(k) + " for a clip");
            }
        }
        if (!haveLength) fail("clip " + quoted(c.name) + " needs length=");
        // Reached only when the whole line was good. The error count lets endLine tell an empty
        // clip from one whose sound lines all failed.
        broken_ = false;
        errorsBeforeClip_ = out_.errors.size();
    }

    // Ends the open clip's scope: its voices and tempo go with it.
    std::optional<Clip> closeClip() {
        // A moved-from optional still holds a value, so clip_ needs the reset to count as closed.
        std::optional<Clip> c = std::move(clip_);
        clip_.reset();
        if (broken_) c.reset();
        broken_ = false;
        bpm_ = 0;
        localVoices_.clear();
        return c;
    }

    void endLine(const Line& l) {
        if (!clip_) fail("'end' outside a clip");
        // Closed before the line is checked, so that a faulty `end` still ends the clip, though
        // the clip is then lost.
        std::optional<Clip> c = closeClip();
        if (l.tokens.size() > 1) fail("'end' takes nothing after it");
        if (!c) return;
        // A clip whose sound lines were all faulty has been reported already.
        if (c->events.empty() && out_.errors.size() == errorsBeforeClip_)
            fail("clip " + quoted(c->name) + " has no sounds");
        // A clip with some faulty sound lines is kept with the sounds that could be read, so
        // returned clips do not mean that there were no errors.
        out_.clips.push_back(std::move(*c));
    }

    // Starts at 0 unless at= is given, while dur= is required. The line's own keys are read first,
    // then voices() takes the rest as changes to the voice.
    void toneLine(const Line& l) {
        const Keys kv = keys(l.tokens, 1, l.tokens.size());
        double at = 0, dur = 0;
        bool haveDur = false;
        for (const auto& [k, v] : kv) {
            if (k == "at") at = time(v, k);
            if (k == "dur") {
                dur = time(v, k);
                haveDur = true;
            }
        }
        if (!haveDur) fail("a tone needs dur=");
        // voice=a,b sounds every voice named, as a notes line does.
        for (const VoiceParams& v : voices(kv, {"at", "dur"})) {
            Event e;
            e.voice = v;
            e.atSeconds = at;
            e.gateSeconds = dur;
            add(std::move(e), l.number);
        }
    }

    void notesLine(const Line& l) {
        std::size_t colon = 1;
        while (colon < l.tokens.size() && l.tokens[colon] != ":") ++colon;
        // The ':' must be a token of its own. This one test covers both a missing ':' and a ':'
        // with nothing after it.
        if (colon + 1 >= l.tokens.size()) fail("notes need ': NOTE NOTE ...' after the keys");
        const Keys kv = keys(l.tokens, 1, colon);
        const std::vector<VoiceParams> vs = voices(kv, {"at", "step", "gate", "repeat"});
        // By default a note is held for 0.9 of its length, which leaves a gap before the next one.
        double at = 0, step = 0, gate = 0.9;
        int repeat = 1;
        for (const auto& [k, v] : kv) {
            if (k == "at") at = time(v, k);
            if (k == "step") step = time(v, k);
            if (k == "gate") gate = within(number(v, k), 0.05, 4, k);
            if (k == "repeat") {
                const double n = within(number(v, k), 1, 1000, k);
                if (n != std::floor(n)) fail("repeat must be a whole number");
                repeat = static_cast<int>(n);
            }
        }
        // step starts at 0, so this refuses a missing step= as well as a zero one.
        if (step <= 0.0) fail("notes need step= (the length of one step)");

        // Times are kept in steps rather than seconds, so that bars can be compared and the
        // pattern repeated before the tempo matters.
        struct Hit {
            double startSteps, steps, velocity;
            std::vector<double> hz;  // empty: the voice's own pitch ("x")
        };
        std::vector<Hit> hits;
        double pos = 0;
        double barSteps = -1, barStart = 0;
        int bar = 1;
        // Ends a bar at the current position. The first bar with any length sets the length for
        // the others; bars of no length are passed over, so a '|' at the start or end of the line
        // does no harm. The tolerance takes up rounding when fractional steps are added.
        auto closeBar = [&] {
            const double n = pos - barStart;
            if (n > 0 && barSteps >= 0 && std::abs(n - barSteps) > 1e-9)
                fail("bar " + std::to_string(bar) + " has " + str(n) + " steps, bar 1 has " +
                     str(barSteps));
            if (n > 0 && barSteps < 0) barSteps = n;
            if (n > 0) ++bar;
            barStart = pos;
        };
        bool bars = false;
        for (std::size_t i = colon + 1; i < l.tokens.size(); ++i) {
            std::string_view t = l.tokens[i];
            if (t == "|") {
                closeBar();
                bars = true;
                continue;
            }
            Hit h{pos, 1, 1, {}};
            if (auto a = t.find('@'); a != std::string_view::npos) {
                h.velocity = within(number(t.substr(a + 1), "note gain"), 0, 4, "note gain");
                t = t.substr(0, a);
            }
            if (auto c = t.find(':'); c != std::string_view::npos) {
                h.steps = number(t.substr(c + 1), "note steps");
                if (h.steps <= 0) fail("note steps must be above 0: " + quoted(l.tokens[i]));
                t = t.substr(0, c);
            }
            // Moved on before the test for a rest, so "-:3" is three silent steps.
            pos += h.steps;
            if (t == "-") continue;
            if (t != "x")
                for (std::string_view n : split(t, '+')) h.hz.push_back(frequency(n, "note"));
            hits.push_back(std::move(h));
        }
        // The last bar needs no '|' after it but is held to the same length. A line without any
        // '|' may have any length.
        if (bars) closeBar();

        // pos now holds the length of the whole pattern, trailing rests included.
        for (int r = 0; r < repeat; ++r) {
            for (const Hit& h : hits) {
                for (const VoiceParams& v : vs) {
                    // An "x" uses the voice's own first frequency, which makes the scale below
                    // exactly 1.
                    const std::vector<double> pitches =
                        h.hz.empty() ? std::vector<double>{v.freqHz.points.front()} : h.hz;
                    for (double hz : pitches) {
                        Event e;
                        e.voice = v;
                        // With step=0.25 and a pattern of 16 steps, a hit at step 4 of the second
                        // round starts (16 + 4) * 0.25 = 5 s after `at`.
                        e.atSeconds = at + (r * pos + h.startSteps) * step;
                        e.gateSeconds = h.steps * step * gate;
                        // Relative to the first point of the voice's path: a voice that starts at
                        // 440 Hz and is played as A5, 880 Hz, gets 2.
                        e.pitchScale = hz / v.freqHz.points.front();
                        e.velocity = h.velocity;
                        add(std::move(e), l.number);
                    }
                }
            }
        }
    }

    // The one way into a clip for sounds, and where their limits are checked. It throws like any
    // line fault; sounds that the same line added earlier stay in the clip.
    void add(Event e, int line) {
        Clip& c = *clip_;
        e.line = line;
        // Without a seed of its own a sound gets one from the clip's name and its place in the
        // clip, so a rerun gives the same value while sounds within a clip differ. Putting a sound
        // in front changes the derived seeds of those after it.
        e.seed = e.voice.seed != 0
                     ? e.voice.seed
                     : fnv1a(c.name) ^ ((c.events.size() + 1) * 0x9E3779B97F4A7C15ull);
        if (e.atSeconds >= c.lengthSeconds)
            fail("a sound starts at " + str(e.atSeconds) + " s, at or after the end " +
                 "of the clip (" + str(c.lengthSeconds) + " s)");
        // A loop may ring past its end. Other clips get a microsecond of tolerance, so that
        // rounding in the sums does not refuse a sound that ends exactly with the clip.
        const double end = e.atSeconds + eventSeconds(e);
        if (!c.loop && end > c.lengthSeconds + 1e-6)
            fail("a sound rings until " + str(end) + " s, past the end of the clip (" +
                 str(c.lengthSeconds) + " s): shorten it or lengthen the clip");
        // Half the rate is the highest frequency samples can carry: 22050 Hz at 44100.
        if (eventTopHz(e) >= c.rateHz / 2.0)
            fail("a sound reaches " + str(eventTopHz(e)) + " Hz, more than half the clip's rate");
        c.events.push_back(std::move(e));
    }

    Recipes out_;
    // Empty outside a clip, which is how the line handlers tell where they are.
    std::optional<Clip> clip_;
    bool broken_ = false;  // the open clip's clip line is faulty
    std::size_t errorsBeforeClip_ = 0;
    // 0 while no tempo is known; time() then refuses beats.
    double bpm_ = 0;
    std::map<std::string, VoiceParams> globalVoices_, localVoices_;
    // Names of faulty clips stay in here too, so they cannot be used again later in the text.
    std::set<std::string> clipNames_;
};

}  // namespace

// Each call has a parser of its own, so voices and clip names do not carry over from one text to
// the next.
Recipes parseRecipes(std::istream& in) {
    return Parser().run(in);
}

}  // namespace al::soundgen
