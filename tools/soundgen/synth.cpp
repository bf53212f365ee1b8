/*
 * Turns clips into sample buffers and measures the result. renderClip renders each event by
 * itself, adds it into one mix at its start time and scales the whole to the clip's peak. Inside
 * renderEvent a sample passes through oscillator, envelope, gain, tremolo and filters in that
 * order, and echoes are added once the whole sound is done. Randomness comes from a generator
 * seeded by the event, so the same clip gives the same samples.
 */
#include "tools/soundgen/synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace al::soundgen {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Below this an echo repeat is too quiet to matter.
constexpr double kEchoFloor = 0.02;
constexpr int kMaxEchoes = 16;
// Filters ring for a moment after the envelope ends.
constexpr double kFilterTailSeconds = 0.01;
// Filter cutoffs along a path are re-tuned this often (samples).
constexpr int kRetuneSamples = 16;
// Non-looping clips fade out over their last few milliseconds, so the end never clicks.
constexpr double kEndFadeSeconds = 0.003;

// Removes the step of a saw or square at phase 0 (polyBLEP), which keeps the bright
// waveforms from aliasing into a harsh fizz.
double polyBlep(double t, double dt) {
    // t is the phase and dt the phase step of one sample. The result is -1 just after the wrap and
    // nears +1 just before it, so subtracting it from a saw brings both sides of the jump to 0. A
    // dt of 0 matches neither branch, so nothing divides by it.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One running waveform: each call to next gives the sample at the current phase and then advances,
// so calls must be made once per sample and in order.
class Oscillator {
   public:
    Oscillator(const VoiceParams& v, std::uint64_t seed)
        : wave_(v.wave), duty_(v.duty), density_(v.crackleDensity), rng_(seed) {}

    double next(double freqHz, double rateHz) {
        // At most half a cycle per sample, which keeps the two polyBlep zones at the ends of the
        // cycle from overlapping.
        const double dt = std::clamp(freqHz / rateHz, 0.0, 0.5);
        const double p = phase_;
        phase_ += dt;
        phase_ -= std::floor(phase_);
        switch (wave_) {
            case Wave::Sine:
                return std::sin(kTwoPi * p);
            case Wave::Triangle: {
                // Starts at 0 going up, like the sine.
                const double q = p + 0.75 - std::floor(p + 0.75);
                // Phase 0 gives q = 0.75 and so 0; phase 0.25 gives the top, 1; phase 0.75 gives
                // the bottom, -1.
                return 4.0 * std::abs(q - 0.5) - 1.0;
            }
            case Wave::Saw:
                return 2.0 * p - 1.0 - polyBlep(p, dt);
            case Wave::Square: {
                // A pulse that is not half high carries a DC offset of 2 * duty - 1: taken
                // off, so that no clip sits off centre (lost headroom, a thump when stopped).
                const double fall = p + 1.0 - duty_ - std::floor(p + 1.0 - duty_);
                // fall is the phase counted from the falling edge: it is 0 when p equals the duty.
                // The rising edge adds its correction and the falling edge subtracts its own, as
                // the steps go opposite ways.
                return (p < duty_ ? 1.0 : -1.0) - (2.0 * duty_ - 1.0) + polyBlep(p, dt) -
                       polyBlep(fall, dt);
            }
            case Wave::Noise:
                return rng_.bipolar();
            case Wave::Crackle:
                // Sparse clicks, each a short burst of noise dying away in about a millisecond.
                if (rng_.uniform() < density_ / rateHz) burst_ = 0.3 + 0.7 * rng_.uniform();
                // Scaled by the rate, as is the chance of a click above, so clicks come as often
                // and die as fast at 22050 Hz as at 44100 Hz.
                burst_ *= std::exp(-1.0 / (0.0008 * rateHz));
                return burst_ * rng_.bipolar();
        }
        return 0.0;
    }

   private:
    Wave wave_;
    double duty_;
    double density_;
    Rng rng_;
    // In cycles, kept from 0 up to 1.
    double phase_ = 0;
    double burst_ = 0;
};

// A second-order low- or high-pass (the usual cookbook biquad), transposed direct form II.
class Biquad {
   public:
    explicit Biquad(bool highPass) : highPass_(highPass) {}

    // Sets the coefficients but leaves z1_ and z2_ alone, so a filter can be retuned in mid-sound
    // without losing its state. The cutoff stays below half the rate, where the design breaks
    // down, and the floor on q avoids a division by zero.
    void tune(double cutoffHz, double q, double rateHz) {
        const double fc = std::clamp(cutoffHz, 10.0, 0.45 * rateHz);
        const double w0 = kTwoPi * fc / rateHz;
        const double cosW = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * std::max(q, 0.1));
        const double a0 = 1.0 + alpha;
        const double side = highPass_ ? (1.0 + cosW) / 2.0 : (1.0 - cosW) / 2.0;
        b0_ = side / a0;
        b1_ = (highPass_ ? -2.0 * side : 2.0 * side) / a0;
        b2_ = side / a0;
        a1_ = -2.0 * cosW / a0;
        a2_ = (1.0 - alpha) / a0;
    }

    double process(double x) {
        const double y = b0_ * x + z1_;
        // z1_ needs the old z2_, so it must be updated first.
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

   private:
    bool highPass_;
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

bool active(const Path& p) {
    return p.highest() > 0.0;
}

// Counts the repeats until their gain drops below the floor: a feedback of 0.5 gives 5, as the
// fifth is 0.031 and a sixth would be 0.016. The cap ends the loop for a feedback of 1 or more,
// which would never fade.
int echoCount(const VoiceParams& v) {
    if (v.echoSeconds <= 0.0 || v.echoFeedback <= 0.0) return 0;
    int n = 0;
    for (double g = v.echoFeedback; g >= kEchoFloor && n < kMaxEchoes; g *= v.echoFeedback) ++n;
    return n;
}

double transposeFactor(const VoiceParams& v) {
    return std::pow(2.0, v.transposeSemitones / 12.0);
}

}  // namespace

std::uint64_t Rng::next() {
    // An odd step takes the state through all 2^64 values before it repeats; the lines below
    // scramble it into the output.
    state_ += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
    // always below 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

// Spreads the points evenly over u from 0 to 1; there must be at least one. Between positive
// points it moves by equal ratios unless linear is set: halfway from 3000 to 500 is about 1225,
// not 1750. A ratio needs both ends above 0, hence the linear fallback.
double Path::at(double u, bool linear) const {
    if (points.size() == 1) return points.front();
    const double x = std::clamp(u, 0.0, 1.0) * static_cast<double>(points.size() - 1);
    // At u = 1 this stays on the last segment with f = 1, instead of reading past the last point.
    const auto i = std::min(static_cast<std::size_t>(x), points.size() - 2);
    const double f = x - static_cast<double>(i);
    const double a = points[i], b = points[i + 1];
    if (linear || a <= 0.0 || b <= 0.0) return a + (b - a) * f;
    return a * std::pow(b / a, f);
}

double Path::highest() const {
    return *std::max_element(points.begin(), points.end());
}

double Envelope::level(double t, double gate) const {
    auto fall = [this](double u) {  // 1 at u = 0, 0 at u = 1
        u = std::clamp(u, 0.0, 1.0);
        if (curve <= 0.0) return 1.0 - u;
        // Shifted and rescaled so that the curve ends at exactly 0. With curve 3 the level halfway
        // is about 0.18, against 0.5 for the straight line.
        return (std::exp(-curve * u) - std::exp(-curve)) / (1.0 - std::exp(-curve));
    };
    auto held = [&](double s) {  // the level while the gate is open
        if (s < attackSeconds) return s / attackSeconds;
        if (decaySeconds <= 0.0) return sustainLevel;
        return sustainLevel + (1.0 - sustainLevel) * fall((s - attackSeconds) / decaySeconds);
    };
    if (t < 0.0) return 0.0;
    if (t < gate) return held(t);
    if (releaseSeconds <= 0.0) return 0.0;
    // The release falls from the level reached when the gate closed, not from the sustain level. A
    // gate of 0.05 s in an attack of 0.1 s releases from 0.5, without a jump.
    return held(gate) * fall((t - gate) / releaseSeconds);
}

std::size_t Clip::sampleCount() const {
    return static_cast<std::size_t>(std::lround(lengthSeconds * rateHz));
}

// Leaves out the short filter tail, so renderEvent may return slightly more than this.
double eventSeconds(const Event& e) {
    return e.gateSeconds + e.voice.env.releaseSeconds + echoCount(e.voice) * e.voice.echoSeconds;
}

// Takes the highest point of the path and the top of the vibrato swing together, even if they
// never meet in time. Noise and crackle have no pitch and give 0.
double eventTopHz(const Event& e) {
    const VoiceParams& v = e.voice;
    if (v.wave == Wave::Noise || v.wave == Wave::Crackle) return 0.0;
    return v.freqHz.highest() * e.pitchScale * transposeFactor(v) *
           std::pow(2.0, v.vibratoSemitones / 12.0);
}

std::vector<double> renderEvent(const Event& e, int rateHz) {
    const VoiceParams& v = e.voice;
    const double rate = rateHz;
    const double soundSeconds = e.gateSeconds + v.env.releaseSeconds;
    const bool lowpass = active(v.lowpassHz), highpass = active(v.highpassHz);
    const double tail = (lowpass || highpass) ? kFilterTailSeconds : 0.0;
    const auto n = static_cast<std::size_t>(std::ceil((soundSeconds + tail) * rate));

    Oscillator osc(v, e.seed);
    Biquad lp(false), hp(true);
    const double pitch = e.pitchScale * transposeFactor(v);
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Glides run over gate and release together, so with both at 0.1 s the path is halfway
        // when the gate closes. In the filter tail u passes 1 and Path::at holds the last point.
        const double u = soundSeconds > 0.0 ? t / soundSeconds : 1.0;
        double f = v.freqHz.at(u, v.linearGlide) * pitch;
        if (v.vibratoHz > 0.0)
            f *= std::pow(2.0, v.vibratoSemitones * std::sin(kTwoPi * v.vibratoHz * t) / 12.0);
        double x = osc.next(f, rate) * v.env.level(t, e.gateSeconds) * v.gain * e.velocity;
        // Only ever lowers the level: it starts at full and dips to 1 - tremoloDepth in the middle
        // of each cycle.
        if (v.tremoloHz > 0.0)
            x *= 1.0 - v.tremoloDepth * (0.5 - 0.5 * std::cos(kTwoPi * v.tremoloHz * t));
        // True at sample 0, so the filters are tuned before they process anything.
        if (i % kRetuneSamples == 0) {
            if (lowpass) lp.tune(v.lowpassHz.at(u, v.linearGlide), v.q, rate);
            if (highpass) hp.tune(v.highpassHz.at(u, v.linearGlide), v.q, rate);
        }
        if (lowpass) x = lp.process(x);
        if (highpass) x = hp.process(x);
        out[i] = x;
    }

    // Echo as a row of fading repeats rather than a feedback loop: the same sound, but it
    // also folds cleanly round the end of a looping clip.
    const int echoes = echoCount(v);
    if (echoes > 0) {
        const auto delay = static_cast<std::size_t>(std::lround(v.echoSeconds * rate));
        // The repeats are made from this copy, because out changes while they are added and would
        // otherwise feed earlier repeats into later ones.
        const std::vector<double> dry = out;
        out.resize(n + static_cast<std::size_t>(echoes) * delay);
        double g = 1.0;
        for (int k = 1; k <= echoes; ++k) {
            g *= v.echoFeedback;
            const std::size_t shift = static_cast<std::size_t>(k) * delay;
            for (std::size_t i = 0; i < n; ++i) out[i + shift] += g * dry[i];
        }
    }
    return out;
}

void mixInto(std::vector<double>& mix, const std::vector<double>& part, std::size_t offset,
             bool wrap) {
    if (mix.empty()) return;
    for (std::size_t i = 0; i < part.size(); ++i) {
        std::size_t j = offset + i;
        if (j >= mix.size()) {
            if (!wrap) break;
            // A remainder rather than one subtraction, so a part longer than the whole loop goes
            // round as often as it needs.
            j %= mix.size();
        }
        mix[j] += part[i];
    }
}

std::vector<double> renderClip(const Clip& clip) {
    std::vector<double> mix(clip.sampleCount());
    for (const Event& e : clip.events) {
        const auto offset = static_cast<std::size_t>(std::lround(e.atSeconds * clip.rateHz));
        mixInto(mix, renderEvent(e, clip.rateHz), offset, clip.loop);
    }
    const double peak = peakOf(mix);
    // An empty result tells the caller that the clip is silent; it also avoids dividing by a peak
    // of about 0.
    if (peak <= 1e-9) return {};
    const double scale = std::pow(10.0, clip.peakDb / 20.0) / peak;
    for (double& x : mix) x *= scale;
    if (!clip.loop) {
        // At 44100 Hz this is 133 samples: the last is multiplied by 0, the one before by 1/133. A
        // clip shorter than the fade is faded over its whole length.
        const auto fade = std::min(
            mix.size(), static_cast<std::size_t>(std::ceil(kEndFadeSeconds * clip.rateHz)));
        for (std::size_t i = 0; i < fade; ++i)
            mix[mix.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    }
    return mix;
}

double peakOf(const std::vector<double>& samples) {
    double peak = 0;
    for (double x : samples) peak = std::max(peak, std::abs(x));
    return peak;
}

double rmsOf(const std::vector<double>& samples) {
    if (samples.empty()) return 0.0;
    double sum = 0;
    for (double x : samples) sum += x * x;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double toDb(double amplitude) {
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -999.0;
}

}  // namespace al::soundgen
