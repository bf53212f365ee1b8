// How far a compressed clip sounds from its render: the levels of third-octave bands compared
// frame by frame, where the ear hears them. Waveform difference says little here: a codec
// keeps the spectrum of noise, not its samples.
#pragma once

#include <vector>

namespace al::soundgen {

struct BandDifference {
    double meanDb = 0;  // mean absolute difference of the band levels compared
    double p99Db = 0;   // 99th percentile of it
    int bands = 0;      // how many (frame, band) levels were compared
};

// Frames of 2048 samples (half overlapping, Hann window) of `reference` louder than -60 dBFS;
// in each, the third-octave bands from 45 Hz to 16 kHz within 40 dB of the frame's loudest
// band. `other` is compared sample for sample (missing samples count as silence).
BandDifference bandDifference(const std::vector<double>& reference,
                              const std::vector<double>& other, int rateHz);

}  // namespace al::soundgen
