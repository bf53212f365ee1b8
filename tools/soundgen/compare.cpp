/*
 * Measures in decibels how far one sound's spectrum lies from another's. For each loud enough
 * frame of the reference, bandDifference windows both signals alike, and levels turns each into
 * band energies through the in-place fft. The absolute differences are gathered over the whole
 * sound, then sorted so that the percentile can be read off by index.
 */
#include "tools/soundgen/compare.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace al::soundgen {
namespace {

constexpr std::size_t kFrame = 2048;
constexpr double kQuietFrame = 0.001;  // -60 dBFS rms
constexpr double kBandRangeDb = 40;

// In-place radix-2 transform, so a.size() must be a power of two. Elements first move to their
// bit-reversed places (of 8, 1 swaps with 4 and 3 with 6), then blocks of 2, 4, 8 and so on are
// merged.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Band levels in dB of one windowed frame.
std::vector<double> levels(std::vector<std::complex<double>>& frame,
                           const std::vector<double>& edgesHz, int rateHz) {
    fft(frame);
    std::vector<double> out;
    for (std::size_t k = 0; k + 1 < edgesHz.size(); ++k) {
        // The tiny start keeps log10 finite: a band too narrow to hold a bin comes out at -300 dB.
        double energy = 1e-30;
        const auto from = static_cast<std::size_t>(edgesHz[k] * kFrame / rateHz);
        const auto to =
            std::min(static_cast<std::size_t>(edgesHz[k + 1] * kFrame / rateHz), kFrame / 2);
        for (std::size_t bin = from; bin < to; ++bin) energy += std::norm(frame[bin]);
        out.push_back(10 * std::log10(energy));
    }
    return out;
}

}  // namespace

BandDifference bandDifference(const std::vector<double>& reference,
                              const std::vector<double>& other, int rateHz) {
    std::vector<double> edgesHz;
    for (double f = 44.7; f < 16000; f *= std::cbrt(2.0)) edgesHz.push_back(f);
    std::vector<double> diffs;
    std::vector<std::complex<double>> a(kFrame), b(kFrame);
    for (std::size_t at = 0; at + kFrame <= reference.size(); at += kFrame / 2) {
        double power = 0;
        for (std::size_t i = 0; i < kFrame; ++i) {
            const double w =
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / kFrame);
            const double x = reference[at + i];
            a[i] = x * w;
            b[i] = (at + i < other.size() ? other[at + i] : 0) * w;
            power += x * x;
        }
        if (std::sqrt(power / kFrame) < kQuietFrame) continue;
        // levels overwrites a and b with their spectra, so both are filled anew for the next
        // frame.
        const std::vector<double> la = levels(a, edgesHz, rateHz), lb = levels(b, edgesHz, rateHz);
        const double top = *std::max_element(la.begin(), la.end());
        for (std::size_t k = 0; k < la.size(); ++k)
            if (la[k] > top - kBandRangeDb) diffs.push_back(std::abs(la[k] - lb[k]));
    }
    BandDifference d;
    // With no loud frame, or a reference shorter than one frame, bands stays 0, which tells this
    // result from a perfect match.
    if (diffs.empty()) return d;
    std::sort(diffs.begin(), diffs.end());
    for (double x : diffs) d.meanDb += x;
    d.meanDb /= static_cast<double>(diffs.size());
    // The index stays below the size: of 200 differences it takes index 198, of a single one index
    // 0.
    d.p99Db = diffs[diffs.size() * 99 / 100];
    d.bands = static_cast<int>(diffs.size());
    return d;
}

}  // namespace al::soundgen
