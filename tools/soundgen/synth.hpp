// The synthesis toolkit of soundgen: oscillators, an ADSR envelope, pitch and cutoff paths,
// filters, tremolo, vibrato, echo, and the mixing of many events into one clip.
// Everything is deterministic: noise comes from a seeded generator of our own, so the same
// recipe gives the same samples on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace al::soundgen {

enum class Wave { Sine, Square, Triangle, Saw, Noise, Crackle };

// splitmix64: tiny, fast and the same everywhere (unlike the standard distributions).
class Rng {
   public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();  // [0, 1)
    double bipolar() { return 2.0 * uniform() - 1.0; }

   private:
    std::uint64_t state_;
};

// Breakpoints spread evenly over the length of a sound: "800 > 300" glides from 800 to 300.
// Between breakpoints the value moves along a straight line, or an exponential one (equal
// ratios in equal times, which is how pitch and cutoff sweeps sound even).
struct Path {
    std::vector<double> points{440.0};       // never empty
    double at(double u, bool linear) const;  // u in [0, 1]
    double highest() const;
};

// Attack rises linearly to 1, decay falls to the sustain level, the level holds until the
// gate closes, then the release falls to silence from wherever the level was. `curve` bends
// decay and release: 0 is linear, larger values fall faster at first, like a struck bell.
struct Envelope {
    double attackSeconds = 0.005;
    double decaySeconds = 0.1;
    double sustainLevel = 0.7;
    double releaseSeconds = 0.05;
    double curve = 0;

    double level(double tSeconds, double gateSeconds) const;
};

// One voice's sound: what a recipe's `voice` line sets. Defaults are the recipe defaults.
struct VoiceParams {
    Wave wave = Wave::Sine;
    Path freqHz;               // pitch path; ignored by noise and crackle
    bool linearGlide = false;  // pitch and cutoff paths move in Hz, not in ratios
    double duty = 0.5;         // square: share of the cycle spent high; centred on 0
    double transposeSemitones = 0;
    Envelope env;
    double gain = 1.0;
    Path lowpassHz{{0.0}};   // 0: no low-pass
    Path highpassHz{{0.0}};  // 0: no high-pass
    double q = 0.707;        // resonance of both filters
    double vibratoHz = 0, vibratoSemitones = 0;
    double tremoloHz = 0, tremoloDepth = 0;  // depth 1: the level dips to silence
    double echoSeconds = 0, echoFeedback = 0;
    double crackleDensity = 300;  // crackle: clicks per second
    std::uint64_t seed = 0;       // noise and crackle; 0: derived from the clip and event
};

// One sounding note of a clip.
struct Event {
    VoiceParams voice;
    double atSeconds = 0;
    double gateSeconds = 0.1;  // how long the note is held; the release follows
    double pitchScale = 1.0;   // the pitch path is multiplied by this (a note of a melody)
    double velocity = 1.0;
    std::uint64_t seed = 1;
    int line = 0;  // recipe line, for messages
};

struct Clip {
    std::string name;
    int line = 0;
    double lengthSeconds = 1.0;
    int rateHz = 44100;
    double peakDb = -3.0;
    bool loop = false;  // sound that rings past the end comes back in at the start
    // The Vorbis encoder's quality (-0.1 to 1): short clips with sharp attacks need more bits
    // than the music to pass the band check.
    float oggQuality = 0.5f;
    std::vector<Event> events;

    std::size_t sampleCount() const;
};

// Seconds from an event's start until it is silent, echoes included.
double eventSeconds(const Event& e);
// The highest frequency an event's oscillator reaches, vibrato included.
double eventTopHz(const Event& e);

// The samples of one event, starting at its own time 0.
std::vector<double> renderEvent(const Event& e, int rateHz);
// Adds `part` into `mix` from `offset`; with `wrap` what passes the end comes in at the start.
void mixInto(std::vector<double>& mix, const std::vector<double>& part, std::size_t offset,
             bool wrap);
// Mixes every event and scales the result to the clip's peak; empty when the clip is silent.
std::vector<double> renderClip(const Clip& clip);

double peakOf(const std::vector<double>& samples);
double rmsOf(const std::vector<double>& samples);
double toDb(double amplitude);

}  // namespace al::soundgen
