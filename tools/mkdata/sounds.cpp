// The game's sounds: every entry of content/sounds.xml is synthesised here,
// encoded as Ogg Vorbis and packed into Data/Sounds/sounds.sfp; sounds.xml is
// copied beside it. The effects are short enveloped chimes, pops, swooshes,
// sparkles and thuds (mono); the two music loops are calm chord progressions
// with a pad, a bass and a light melody (stereo) that repeat without a seam.

#include "Generator.h"

#include "core/ByteReader.h"

#include <pugixml.hpp>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace mkdata {
namespace {

// Turns the list in sounds.xml into one pack of synthesised, encoded audio. BuildSounds checks
// each path against the Synthesisers table, then starts one asynchronous job per distinct name,
// which calls the synthesiser and passes its Audio to EncodeVorbis; BuildPack joins the results in
// list order. An effect layers Add* voices into a Blank buffer and ends in Mono, which fades and
// levels it. Music goes through RenderSong, which writes wrapping notes into a Loop, adds reverb
// and levels both channels together. Noise generators are local and have fixed seeds, so thread
// timing cannot change a sound.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// Passed to vorbis_encode_init_vbr, whose quality scale runs from -0.1 to 1.0.
constexpr float kQuality = 0.3f;

using Samples = std::vector<float>;

// One sound ready to encode: one or two channels of equal length.
struct Audio {
    // EncodeVorbis takes the frame count from channel 0 and copies that many samples from each
    // channel, so a shorter second channel would be read past its end.
    std::vector<Samples> channels;
};

// Deterministic noise, so the data tree is the same on every build.
class Noise {
public:
    // An xorshift state of zero stays zero for ever, so seed 0 is replaced by 1.
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The low 24 bits divided by 2^23 give 0 up to just under 2, so the result lies in [-1,
        // 1).
        return (state_ & 0xFFFFFF) / double(0x800000) - 1.0;
    }
    // Maps the same draw to [0, 1). It advances the state just as Next does, so both share one
    // sequence.
    double Uniform() { return (Next() + 1.0) * 0.5; }

private:
    uint32_t state_;
};

// Equal temperament around note 69 at 440 Hz: note 81 gives 880. Fractional notes are valid, and
// the detuned glides and jittered sparkles use them.
double MidiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Adding 0.5 rounds to the nearest frame: 0.003 s is 132.3 frames and gives 132. The argument must
// not be negative, since the result is unsigned.
size_t Frames(double seconds) { return static_cast<size_t>(seconds * kRate + 0.5); }

// Attack rising as a half cosine, then an exponential decay.
double Envelope(double t, double attack, double decay) {
    if (t < 0) return 0;
    // The half cosine reaches 1 exactly where the decay starts from exp(0) = 1, so the two parts
    // join without a jump. With an attack of 0 this branch is skipped and nothing is divided by
    // zero.
    if (t < attack) return 0.5 - 0.5 * std::cos(kPi * t / attack);
    // decay is a time constant, not a length: the level drops to about 37% after each further
    // decay seconds.
    return std::exp(-(t - attack) / decay);
}

// Raised-cosine fades at both ends so no sound starts or ends with a step.
void FadeEdges(Samples& s, double inSeconds, double outSeconds) {
    // Both fades are limited to the buffer length, so a very short sound cannot be indexed out of
    // range. On an empty buffer neither loop runs, and in and out are never used as divisors while
    // zero.
    const size_t in = std::min(s.size(), Frames(inSeconds));
    const size_t out = std::min(s.size(), Frames(outSeconds));
    for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / in));
    // Runs backwards from the last sample. At i = 0 the factor is 0, so the final sample is
    // exactly silent, as the first one is after the loop above.
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / out));
}

void Normalize(Samples& s, double peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    // A silent buffer has no peak to scale to and is left as it is; dividing by m would fill it
    // with NaN.
    if (m > 0)
        for (float& v : s) v = static_cast<float>(v * peak / m);
}

// A bell: frequency modulation with a decaying index gives the bright strike
// and the mellow ring.
void AddBell(Samples& out, double start, double freq, double amp, double decay, double ratio = 3.5,
             double index = 2.0) {
    const size_t begin = Frames(start);
    // The inner min keeps the unsigned subtraction from wrapping when the bell would start beyond
    // the buffer; the length is then 0. Otherwise the bell lasts six decay times, when about 0.25%
    // of its level is left, or is cut at the end of the buffer. In LevelWon a decay of 0.45 asks
    // for 2.71 s in a 2.2 s buffer, and the fade in Mono smooths the cut.
    const size_t length = std::min(out.size() - std::min(out.size(), begin), Frames(decay * 6 + 0.01));
    for (size_t i = 0; i < length; ++i) {
        const double t = double(i) / kRate;
        // The modulation depth dies away in 0.4 of the bell's own decay time, so the overtones
        // vanish before the tone does. An integer ratio such as 2.0 keeps the sidebands harmonic,
        // while 3.5 or 2.76 puts them between the harmonics and sounds more metallic.
        const double mod = index * std::exp(-t / (decay * 0.4)) * std::sin(kTwoPi * freq * ratio * t);
        out[begin + i] += static_cast<float>(amp * Envelope(t, 0.002, decay) * std::sin(kTwoPi * freq * t + mod));
    }
}

// A sine whose pitch glides exponentially from f0 to f1, with a few harmonics.
void AddGlide(Samples& out, double start, double duration, double f0, double f1, double amp, double attack,
              double decay, double harmonics = 0.0) {
    const size_t begin = Frames(start);
    const size_t length = std::min(out.size() - std::min(out.size(), begin), Frames(duration));
    double phase = 0;
    for (size_t i = 0; i < length; ++i) {
        const double t = double(i) / kRate;
        // Equal times cover equal musical intervals: halfway from 600 to 1100 Hz the pitch is the
        // geometric mean, about 812 Hz. Both frequencies must be above zero.
        const double f = f0 * std::pow(f1 / f0, t / duration);
        // The phase is summed sample by sample because the frequency changes. Computing sin(2 pi f
        // t) from the current f would also sweep the phase already passed and give the wrong
        // pitch.
        phase += kTwoPi * f / kRate;
        const double v = std::sin(phase) + harmonics * (0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase));
        out[begin + i] += static_cast<float>(amp * Envelope(t, attack, decay) * v);
    }
}

// Noise through a resonant band-pass whose centre glides from f0 to f1: the
// body of swooshes, bursts and crumbles.
void AddNoiseSweep(Samples& out, double start, double duration, double f0, double f1, double q, double amp,
                   double attack, double decay, uint32_t seed) {
    Noise noise(seed);
    const size_t begin = Frames(start);
    const size_t length = std::min(out.size() - std::min(out.size(), begin), Frames(duration));
    // The two states of a state-variable filter. They start at rest and carry over from sample to
    // sample.
    double low = 0, band = 0;
    for (size_t i = 0; i < length; ++i) {
        const double t = double(i) / kRate;
        const double fc = f0 * std::pow(f1 / f0, t / duration);
        // The filter coefficient. The centre is capped at a sixth of the sample rate, 7350 Hz,
        // where the coefficient is 2 sin(pi/6) = 1; much higher values would make this filter
        // unstable. The sweep to 8000 Hz in PowerCreated therefore stays at 7350 near its end.
        const double f = 2 * std::sin(kPi * std::min(fc, kRate / 6.0) / kRate);
        // q works as damping here: a smaller value gives a narrower, more resonant band. The order
        // matters: high uses the previous low and band, then band is updated, and low takes the
        // new band.
        const double high = noise.Next() - low - q * band;
        band += f * high;
        low += f * band;
        out[begin + i] += static_cast<float>(amp * Envelope(t, attack, decay) * band);
    }
}

// A quick upward run of tiny bells: sparkles.
void AddSparkle(Samples& out, double start, double duration, double lowNote, double highNote, int count,
                double amp, uint32_t seed) {
    Noise noise(seed);
    for (int k = 0; k < count; ++k) {
        // Starts are spaced by duration / count, so the last bell begins one step before the
        // duration is over and rings on after it.
        const double at = start + duration * k / count;
        // Dividing by count - 1 lets the run reach both end notes: ten bells from 84 to 98 climb
        // about 1.56 semitones each. The max avoids a division by zero for a single bell. The
        // noise then shifts each note by up to a semitone either way.
        const double note = lowNote + (highNote - lowNote) * k / std::max(1, count - 1) + noise.Next();
        AddBell(out, at, MidiHz(note), amp * (0.6 + 0.4 * noise.Uniform()), 0.12, 2.0, 1.2);
    }
}

Audio Mono(Samples s, double peak = 0.85) {
    // Fading comes first because it can lower the loudest sample; levelling afterwards makes the
    // final peak equal to the requested one.
    FadeEdges(s, 0.003, 0.02);
    Normalize(s, peak);
    return Audio{{std::move(s)}};
}

Samples Blank(double seconds) { return Samples(Frames(seconds), 0.0f); }

// The effects, one function each, named after their pack entries.
Audio LevelWon() {
    Samples s = Blank(2.2);
    const double notes[] = {72, 76, 79, 84};
    // The four notes rise one by one at 0, 0.12, 0.24 and 0.36 s, and the full chord with a fifth
    // note on top answers at 0.55 s.
    for (int i = 0; i < 4; ++i) AddBell(s, 0.12 * i, MidiHz(notes[i]), 0.5, 0.45, 2.0, 1.5);
    for (double n : {72.0, 76.0, 79.0, 84.0, 88.0}) AddBell(s, 0.55, MidiHz(n), 0.3, 0.5, 2.0, 1.0);
    AddSparkle(s, 0.55, 0.6, 84, 98, 10, 0.12, 7);
    return Mono(s);
}

Audio LevelFailed() {
    Samples s = Blank(1.8);
    const double notes[] = {67, 63, 60};
    // A falling minor triad whose notes each sag by 0.4 of a semitone. They start 0.25 s apart but
    // last 0.7 s, so they overlap.
    for (int i = 0; i < 3; ++i) AddGlide(s, 0.25 * i, 0.7, MidiHz(notes[i]), MidiHz(notes[i] - 0.4), 0.45, 0.02, 0.25, 0.6);
    // The low closing note follows in the same 0.25 s rhythm and ends at 1.75 s, just inside the
    // buffer.
    AddGlide(s, 0.75, 1.0, MidiHz(48), MidiHz(47.5), 0.35, 0.05, 0.4, 0.8);
    return Mono(s);
}

Audio Cascade() {
    Samples s = Blank(0.3);
    AddGlide(s, 0, 0.12, 600, 1100, 0.6, 0.003, 0.04);
    AddBell(s, 0.015, MidiHz(84), 0.35, 0.09, 2.0, 1.0);
    return Mono(s);
}

Audio SlotCharged() {
    Samples s = Blank(0.8);
    // The attack takes half of the sweep, so the noise swells while its centre rises, instead of
    // striking at once.
    AddNoiseSweep(s, 0, 0.5, 800, 6000, 0.4, 0.25, 0.25, 0.2, 11);
    AddSparkle(s, 0.05, 0.45, 79, 96, 8, 0.3, 12);
    // Placed to land right after the last sparkle, which starts at 0.05 + 0.45 * 7 / 8 = 0.44 s.
    AddBell(s, 0.45, MidiHz(91), 0.4, 0.25, 2.0, 1.0);
    return Mono(s);
}

Audio Blast() {
    Samples s = Blank(0.8);
    // The drop from 140 to 40 Hz behind a 4 ms attack gives the thump; the noise below adds the
    // burst on top.
    AddGlide(s, 0, 0.5, 140, 40, 0.9, 0.004, 0.18);
    AddNoiseSweep(s, 0, 0.7, 2500, 200, 0.6, 0.6, 0.002, 0.15, 21);
    return Mono(s);
}

Audio ComboBig() {
    Samples s = Blank(1.4);
    AddGlide(s, 0, 0.8, 110, 30, 1.0, 0.005, 0.3);
    AddNoiseSweep(s, 0, 1.0, 3000, 150, 0.5, 0.6, 0.003, 0.25, 31);
    AddSparkle(s, 0.1, 0.8, 84, 103, 14, 0.18, 32);
    return Mono(s);
}

Audio PlusBlast() {
    Samples s = Blank(0.55);
    AddGlide(s, 0, 0.3, 260, 90, 0.7, 0.003, 0.09);
    AddNoiseSweep(s, 0, 0.45, 4000, 600, 0.7, 0.45, 0.002, 0.09, 41);
    return Mono(s);
}

Audio BoosterUsed() {
    Samples s = Blank(0.7);
    AddNoiseSweep(s, 0, 0.6, 300, 4000, 0.3, 0.5, 0.2, 0.2, 51);
    AddGlide(s, 0.05, 0.5, 300, 900, 0.3, 0.15, 0.25);
    return Mono(s);
}

Audio Praise() {
    Samples s = Blank(1.1);
    AddBell(s, 0.0, MidiHz(79), 0.45, 0.3, 2.0, 1.2);
    AddBell(s, 0.14, MidiHz(84), 0.5, 0.5, 2.0, 1.2);
    AddBell(s, 0.14, MidiHz(88), 0.3, 0.5, 2.0, 1.0);
    AddSparkle(s, 0.2, 0.5, 88, 100, 7, 0.12, 61);
    return Mono(s);
}

Audio Click() {
    Samples s = Blank(0.05);
    // With a decay of 8 ms the tone has almost gone before the 20 ms closing fade of Mono matters.
    AddGlide(s, 0, 0.05, 2200, 1500, 0.6, 0.001, 0.008);
    AddNoiseSweep(s, 0, 0.03, 5000, 3000, 0.8, 0.25, 0.0005, 0.004, 71);
    return Mono(s, 0.7);
}

Audio Star() {
    Samples s = Blank(0.8);
    AddBell(s, 0, MidiHz(91), 0.4, 0.3, 2.0, 1.0);
    AddSparkle(s, 0.03, 0.35, 86, 100, 8, 0.2, 81);
    return Mono(s);
}

Audio Progress() {
    Samples s = Blank(0.4);
    AddBell(s, 0, MidiHz(88), 0.5, 0.12, 2.0, 0.8);
    AddBell(s, 0.06, MidiHz(95), 0.3, 0.1, 2.0, 0.8);
    return Mono(s, 0.75);
}

Audio LineBlast() {
    Samples s = Blank(0.6);
    AddNoiseSweep(s, 0, 0.5, 4000, 400, 0.4, 0.7, 0.005, 0.14, 91);
    AddGlide(s, 0, 0.35, 1500, 200, 0.35, 0.002, 0.1);
    return Mono(s);
}

Audio DoubleColourBomb() {
    Samples s = Blank(1.6);
    // A four-note chord that slides up a whole octave while the noise below opens upwards with it.
    for (double n : {60.0, 64.0, 67.0, 72.0}) AddGlide(s, 0, 1.4, MidiHz(n), MidiHz(n + 12), 0.2, 0.3, 0.5);
    AddNoiseSweep(s, 0, 1.2, 300, 7000, 0.3, 0.35, 0.5, 0.4, 101);
    AddSparkle(s, 0.4, 1.0, 84, 100, 18, 0.15, 102);
    return Mono(s);
}

Audio ColourBomb() {
    Samples s = Blank(1.0);
    // Three notes glide up from an octave below and arrive at their own pitch as the glide ends.
    for (double n : {67.0, 71.0, 74.0}) AddGlide(s, 0, 0.8, MidiHz(n - 12), MidiHz(n), 0.22, 0.15, 0.3);
    AddNoiseSweep(s, 0, 0.8, 500, 5000, 0.35, 0.3, 0.3, 0.25, 111);
    AddSparkle(s, 0.2, 0.6, 86, 103, 10, 0.14, 112);
    return Mono(s);
}

Audio BoosterPower() {
    Samples s = Blank(0.6);
    AddSparkle(s, 0, 0.35, 84, 100, 7, 0.35, 121);
    AddGlide(s, 0, 0.4, 500, 1500, 0.25, 0.1, 0.15);
    return Mono(s);
}

Audio BoosterHit() {
    Samples s = Blank(0.5);
    AddGlide(s, 0, 0.3, 180, 60, 0.8, 0.002, 0.08);
    AddNoiseSweep(s, 0, 0.05, 6000, 4000, 0.6, 0.4, 0.0005, 0.01, 131);
    AddBell(s, 0.01, MidiHz(76), 0.2, 0.12, 3.5, 1.5);
    return Mono(s);
}

Audio Shuffle() {
    Samples s = Blank(1.0);
    // Three swooshes 0.28 s apart, each 0.35 s long, so each overlaps the next by 0.07 s. The seed
    // changes with k so that they do not repeat the same noise.
    for (int k = 0; k < 3; ++k) AddNoiseSweep(s, 0.28 * k, 0.35, 400, 3000, 0.35, 0.45, 0.15, 0.1, 141 + k);
    AddSparkle(s, 0.1, 0.8, 80, 95, 9, 0.12, 145);
    return Mono(s);
}

Audio Cover() {
    Samples s = Blank(0.45);
    AddGlide(s, 0, 0.3, 220, 110, 0.6, 0.01, 0.09, 0.5);
    AddNoiseSweep(s, 0, 0.3, 1500, 500, 0.6, 0.25, 0.01, 0.08, 151);
    return Mono(s);
}

Audio PowerCreated() {
    Samples s = Blank(0.6);
    AddBell(s, 0.0, MidiHz(81), 0.4, 0.2, 2.0, 1.2);
    AddBell(s, 0.07, MidiHz(88), 0.4, 0.25, 2.0, 1.2);
    AddNoiseSweep(s, 0, 0.3, 2000, 8000, 0.4, 0.12, 0.05, 0.08, 161);
    return Mono(s);
}

Audio TileLayer() {
    Samples s = Blank(0.4);
    // The ratio of 2.76 is not a whole number, which gives these two bells a glassy ring unlike
    // the plain chimes.
    AddBell(s, 0, MidiHz(91), 0.4, 0.09, 2.76, 1.0);
    AddBell(s, 0.03, MidiHz(86), 0.3, 0.09, 2.76, 1.0);
    AddNoiseSweep(s, 0, 0.06, 5000, 3500, 0.5, 0.12, 0.001, 0.015, 171);
    return Mono(s);
}

Audio TokenLanded() {
    Samples s = Blank(0.13);
    AddGlide(s, 0, 0.13, 170, 90, 0.8, 0.002, 0.03, 0.4);
    return Mono(s, 0.7);
}

Audio Swap() {
    Samples s = Blank(0.28);
    AddNoiseSweep(s, 0, 0.26, 700, 2800, 0.3, 0.5, 0.08, 0.06, 181);
    return Mono(s, 0.75);
}

Audio LockBroken() {
    Samples s = Blank(0.45);
    AddBell(s, 0, MidiHz(81), 0.4, 0.1, 3.5, 1.2);
    AddBell(s, 0.02, MidiHz(84), 0.3, 0.08, 3.5, 1.2);
    AddNoiseSweep(s, 0, 0.08, 5000, 2500, 0.5, 0.25, 0.001, 0.02, 191);
    return Mono(s);
}

Audio ObstacleStage() {
    Samples s = Blank(0.35);
    AddNoiseSweep(s, 0, 0.2, 2500, 900, 0.7, 0.6, 0.0005, 0.03, 201);
    AddGlide(s, 0, 0.15, 300, 150, 0.4, 0.001, 0.03);
    return Mono(s);
}

Audio ObstacleBurst() {
    Samples s = Blank(0.6);
    AddGlide(s, 0, 0.2, 400, 120, 0.5, 0.002, 0.05);
    // Six bursts 40 ms apart that grow duller and quieter: from k = 0 to 5 the starting centre
    // falls from 3000 to 1500 Hz and the level from 0.35 to 0.15. A separate seed for each keeps
    // them from sounding like echoes.
    for (int k = 0; k < 6; ++k)
        AddNoiseSweep(s, 0.04 * k, 0.12, 3000 - 300 * k, 1200, 0.8, 0.35 - 0.04 * k, 0.001, 0.025, 211 + k);
    return Mono(s);
}

// The music: notes are written into a loop of an exact number of samples;
// a note's tail that runs past the end continues at the start, so the loop
// has no seam.
struct Loop {
    Samples left, right;
    explicit Loop(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t Length() const { return left.size(); }
    void Add(size_t at, double l, double r) {
        // The modulo carries a note's tail over to the start of the loop. Samples are added, not
        // stored, so overlapping notes mix. The loop must not be empty.
        at %= left.size();
        left[at] += static_cast<float>(l);
        right[at] += static_cast<float>(r);
    }
};

// One cycle of a warm wave (odd and even harmonics falling off quickly).
class WaveTable {
public:
    // The table has one entry more than a cycle needs. The last repeats the first, so At can read
    // i + 1 at the end of the cycle without wrapping the index.
    explicit WaveTable(int harmonics, double falloff) : table_(kSize + 1) {
        for (int i = 0; i <= kSize; ++i) {
            double v = 0;
            for (int h = 1; h <= harmonics; ++h) v += std::pow(falloff, h - 1) / h * std::sin(kTwoPi * h * i / kSize);
            table_[i] = v;
        }
        double m = 0;
        for (double v : table_) m = std::max(m, std::abs(v));
        // Scales the peak to 1, so the amplitude given to a note does not depend on the number of
        // harmonics.
        for (double& v : table_) v /= m;
    }
    double At(double phase) const {  // phase in cycles
        // Only the fraction of the phase counts, so callers may let it grow without wrapping it
        // themselves.
        const double p = (phase - std::floor(phase)) * kSize;
        const int i = static_cast<int>(p);
        return table_[i] + (table_[i + 1] - table_[i]) * (p - i);
    }

private:
    static constexpr int kSize = 2048;
    std::vector<double> table_;
};

// Pad chord tone: two slightly detuned voices, one leaning to each side.
void AddPad(Loop& loop, const WaveTable& wave, size_t start, double seconds, double note, double amp) {
    const double f = MidiHz(note);
    const double release = 1.2;
    const size_t frames = Frames(seconds + release);
    // The right voice starts a quarter cycle ahead, so the two voices do not begin in step.
    double pl = 0, pr = 0.25;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        // The 0.9 s rise is shaped by 3e^2 - 2e^3 on the next line, which has zero slope at both
        // ends and so avoids an audible corner.
        double e = std::min(1.0, t / 0.9);
        e = e * e * (3 - 2 * e);
        if (t > seconds) e *= std::max(0.0, 1.0 - (t - seconds) / release);
        // The voices lie about 3 cents below and above the note and drift slowly against each
        // other: for note 60, near 262 Hz, they beat about 0.9 times a second.
        pl += f * 0.9983 / kRate;
        pr += f * 1.0017 / kRate;
        const double l = wave.At(pl), r = wave.At(pr);
        // Each side takes 70% of its own voice and 30% of the other, so the pad is wide without
        // splitting completely.
        loop.Add(start + i, amp * e * (0.7 * l + 0.3 * r), amp * e * (0.3 * l + 0.7 * r));
    }
}

void AddBass(Loop& loop, size_t start, double seconds, double note, double amp) {
    const double f = MidiHz(note);
    const size_t frames = Frames(seconds + 0.15);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        // 70% of the level decays and 30% is held, so a long bass note stays audible until its
        // release. The release then brings the sum down to zero, which the held part would not do
        // by itself.
        double e = Envelope(t, 0.012, 0.6) * 0.7 + 0.3 * std::min(1.0, t / 0.012);
        if (t > seconds) e *= std::max(0.0, 1.0 - (t - seconds) / 0.15);
        const double ph = kTwoPi * f * t;
        const double v = std::sin(ph) + 0.25 * std::sin(2 * ph) + 0.08 * std::sin(3 * ph);
        loop.Add(start + i, amp * e * v, amp * e * v);
    }
}

// A soft electric-piano bell for the melody.
void AddLead(Loop& loop, size_t start, double seconds, double note, double amp, double pan) {
    const double f = MidiHz(note);
    const size_t frames = Frames(seconds + 0.6);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        double e = Envelope(t, 0.006, 0.7);
        if (t > seconds) e *= std::max(0.0, 1.0 - (t - seconds) / 0.6);
        // Carrier and modulator share one frequency, so the overtones stay harmonic. The depth
        // starts at 1.2 and fades with a 0.25 s time constant, leaving nearly a pure sine.
        const double v = std::sin(kTwoPi * f * t + 1.2 * std::exp(-t / 0.25) * std::sin(kTwoPi * f * t));
        // A pan of 0 is the centre. The 0.25 used by RenderSong gives gains of 0.75 left and 1.25
        // right.
        loop.Add(start + i, amp * e * v * (1 - pan) , amp * e * v * (1 + pan));
    }
}

void AddShaker(Loop& loop, size_t start, double amp, uint32_t seed) {
    Noise noise(seed);
    const size_t frames = Frames(0.05);
    double prev = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / kRate;
        const double n = noise.Next();
        const double high = n - prev;  // a first difference keeps only the hiss
        prev = n;
        const double v = amp * Envelope(t, 0.004, 0.012) * high;
        loop.Add(start + i, v * 0.8, v);
    }
}

// A small room: four combs and two all-passes per side. It runs over the loop
// twice and keeps the second pass, whose start already holds the tail of the
// end, so the reverberation loops as well.
void Reverb(Samples& s, int spread, double wet) {
    // The delays differ so that their echoes do not pile up on the same samples; they last about
    // 32 to 37 ms. spread lengthens them all for one channel, so left and right reverberate
    // differently.
    const int combs[4] = {1557 + spread, 1617 + spread, 1491 + spread, 1422 + spread};
    const int passes[2] = {225 + spread, 556 + spread};
    std::vector<std::vector<double>> comb(4), pass(2);
    for (int k = 0; k < 4; ++k) comb[k].assign(combs[k], 0.0);
    for (int k = 0; k < 2; ++k) pass[k].assign(passes[k], 0.0);
    size_t ci[4] = {}, pi[2] = {};
    double damp[4] = {};
    Samples out(s.size());
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < s.size(); ++i) {
            const double x = s[i] * 0.2;
            double y = 0;
            for (int k = 0; k < 4; ++k) {
                const double d = comb[k][ci[k]];
                // A one-pole low-pass inside the feedback path: every trip round the comb loses
                // some treble, and the 0.8 below makes the echo die away.
                damp[k] = d * 0.6 + damp[k] * 0.4;
                comb[k][ci[k]] = x + damp[k] * 0.8;
                ci[k] = (ci[k] + 1) % comb[k].size();
                y += d;
            }
            for (int k = 0; k < 2; ++k) {
                const double d = pass[k][pi[k]];
                // The cell must be read into d before it is overwritten, and it has to receive the
                // incoming y, which is replaced two lines below.
                pass[k][pi[k]] = y + d * 0.5;
                pi[k] = (pi[k] + 1) % pass[k].size();
                y = d - y * 0.5;
            }
            // The delay lines keep their contents between rounds while s stays dry until the end,
            // so the second round gets the same input as the first but starts with the
            // reverberation still ringing.
            if (round == 1) out[i] = static_cast<float>(s[i] + wet * y);
        }
    }
    s = std::move(out);
}

struct Song {
    int samplesPerBeat;                          // an exact number of samples, so the loop is exact
    // Each chord needs at least two notes: the pad uses those from index 1 on, and the melody
    // reads chord[1] directly.
    std::vector<std::vector<double>> chords;     // MIDI notes, the first is the bass root
    int beatsPerChord;
    int repeats;
    bool shaker;
    uint32_t seed;
};

Audio RenderSong(const Song& song) {
    const int beatsPerPass = static_cast<int>(song.chords.size()) * song.beatsPerChord;
    const int beats = beatsPerPass * song.repeats;
    // The length is counted in whole samples per beat, not in seconds, so no rounding error builds
    // up between beats and the loop point falls exactly on one.
    Loop loop(static_cast<size_t>(beats) * song.samplesPerBeat);
    const WaveTable padWave(8, 0.55);
    const double beat = double(song.samplesPerBeat) / kRate;
    // One generator makes all the melody's choices in order, so adding or removing a single draw
    // changes every later note of the song.
    Noise noise(song.seed);
    double lastNote = 72;
    for (int pass = 0; pass < song.repeats; ++pass) {
        for (size_t c = 0; c < song.chords.size(); ++c) {
            const auto& chord = song.chords[c];
            const int first = pass * beatsPerPass + static_cast<int>(c) * song.beatsPerChord;
            const size_t at = static_cast<size_t>(first) * song.samplesPerBeat;
            const double length = beat * song.beatsPerChord;
            // The pad is held until 0.2 s before the chord ends and then releases for 1.2 s, so it
            // blends into the first second of the next chord. The last chord blends into the first
            // through the wrap in Loop::Add.
            for (size_t n = 1; n < chord.size(); ++n) AddPad(loop, padWave, at, length - 0.2, chord[n], 0.11);
            // Bass: root on every other beat, a fifth above in between.
            for (int b = 0; b < song.beatsPerChord; b += 2) {
                const size_t bat = at + static_cast<size_t>(b) * song.samplesPerBeat;
                AddBass(loop, bat, beat * 1.6, chord[0], 0.32);
                if (b + 1 < song.beatsPerChord)
                    AddBass(loop, bat + song.samplesPerBeat, beat * 0.8, chord[0] + 7, 0.18);
            }
            // Melody: chord tones an octave up, mostly stepwise, with rests;
            // the second pass is busier than the first.
            for (int b = 0; b < song.beatsPerChord; ++b) {
                const bool busy = pass % 2 == 1;
                // A beat is left as a rest with a chance of 45% in even passes and 20% in odd
                // ones. lastNote is kept across rests.
                if (noise.Uniform() < (busy ? 0.2 : 0.45)) continue;
                std::vector<double> tones;
                for (size_t n = 1; n < chord.size(); ++n) tones.push_back(chord[n] + 12);
                tones.push_back(chord[1] + 24);
                double best = tones[0];
                for (double t : tones)
                    if (std::abs(t - lastNote) + noise.Uniform() * 5 < std::abs(best - lastNote) + 2) best = t;
                lastNote = best;
                const size_t nat = at + static_cast<size_t>(b) * song.samplesPerBeat;
                // The short circuit means that quiet passes make no draw here.
                const bool half = busy && noise.Uniform() < 0.4;
                AddLead(loop, nat, beat * (half ? 0.45 : 0.9), best, 0.13, 0.25);
                // The second half-beat note moves two semitones up or three down from the first.
                // It is not stored in lastNote, so the next choice still starts from the chord
                // tone.
                if (half) AddLead(loop, nat + song.samplesPerBeat / 2, beat * 0.45, best + (noise.Uniform() < 0.5 ? 2 : -3), 0.1, 0.25);
            }
            if (song.shaker)
                for (int b = 0; b < song.beatsPerChord; ++b)
                    AddShaker(loop, at + static_cast<size_t>(b) * song.samplesPerBeat + song.samplesPerBeat / 2,
                              0.05, song.seed + first * 7 + b);
        }
    }
    Reverb(loop.left, 0, 0.35);
    Reverb(loop.right, 23, 0.35);
    float m = 0;
    // One peak is taken over both sides, after the reverb has changed the levels. Scaling each
    // side by its own peak would shift the stereo balance.
    for (size_t i = 0; i < loop.Length(); ++i) m = std::max({m, std::abs(loop.left[i]), std::abs(loop.right[i])});
    for (size_t i = 0; i < loop.Length(); ++i) {
        loop.left[i] = loop.left[i] * 0.7f / m;
        loop.right[i] = loop.right[i] * 0.7f / m;
    }
    // The music does not pass through Mono: fading its ends would put a gap at the loop point.
    return Audio{{std::move(loop.left), std::move(loop.right)}};
}

// Menu: C major at 84 beats a minute (31,500 samples a beat), 64 beats, about 46 s.
Audio MenuMusic() {
    // Four chords of eight beats, played twice, make the 64 beats. The second time is the busier
    // melody pass; this song has no shaker.
    return RenderSong({31500,
                       {{36, 60, 64, 67, 71}, {45, 57, 60, 64, 67}, {41, 57, 60, 65, 69}, {43, 59, 62, 67, 69}},
                       8, 2, false, 1001});
}

// Level: D minor to F at 98 beats a minute (27,000 samples a beat), 64 beats, about 39 s.
Audio LevelMusic() {
    return RenderSong({27000,
                       {{38, 62, 65, 69, 72}, {46, 58, 62, 65, 69}, {41, 60, 65, 69, 72}, {48, 60, 64, 67, 70}},
                       8, 2, true, 2002});
}

const std::map<std::string, std::function<Audio()>>& Synthesisers() {
    // Built once on first use; the language makes that initialisation thread-safe. Afterwards the
    // table is only read, so the encoding jobs can share it without a lock. The keys must match
    // the path attributes in sounds.xml exactly.
    static const std::map<std::string, std::function<Audio()>> table = {
        {"music_menu.ogg", MenuMusic},          {"music_level.ogg", LevelMusic},
        {"level_won.ogg", LevelWon},            {"level_failed.ogg", LevelFailed},
        {"cascade.ogg", Cascade},               {"slot_charged.ogg", SlotCharged},
        {"blast.ogg", Blast},                   {"combo_big.ogg", ComboBig},
        {"plus_blast.ogg", PlusBlast},          {"booster_used.ogg", BoosterUsed},
        {"praise.ogg", Praise},                 {"click.ogg", Click},
        {"star.ogg", Star},                     {"progress.ogg", Progress},
        {"line_blast.ogg", LineBlast},          {"double_colour_bomb.ogg", DoubleColourBomb},
        {"colour_bomb.ogg", ColourBomb},        {"booster_power.ogg", BoosterPower},
        {"booster_hit.ogg", BoosterHit},        {"shuffle.ogg", Shuffle},
        {"cover.ogg", Cover},                   {"power_created.ogg", PowerCreated},
        {"tile_layer.ogg", TileLayer},          {"token_landed.ogg", TokenLanded},
        {"swap.ogg", Swap},                     {"lock_broken.ogg", LockBroken},
        {"obstacle_stage.ogg", ObstacleStage},  {"obstacle_burst.ogg", ObstacleBurst},
    };
    return table;
}

// Ogg Vorbis at the given quality; empty on an encoder failure.
std::vector<uint8_t> EncodeVorbis(const Audio& audio, uint32_t serial) {
    std::vector<uint8_t> out;
    const int channels = static_cast<int>(audio.channels.size());
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, kRate, kQuality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The serial number identifies the stream inside the Ogg container. The caller passes a fixed
    // number instead of a random one, which keeps the file identical from run to run.
    ogg_stream_init(&os, static_cast<int>(serial));

    auto writePage = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codebooks;
    // A Vorbis stream must open with these three packets in this order. Flushing them below,
    // instead of waiting for a full page, makes the audio start on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) writePage(page);

    const size_t frames = audio.channels[0].size();
    constexpr size_t kChunk = 4096;
    bool done = false;
    size_t pos = 0;
    while (!done) {
        // pos never exceeds frames, so the subtraction cannot wrap. When it reaches 0, the branch
        // below announces the end of the stream, and the encoder then gives out its remaining
        // blocks.
        const size_t n = std::min(kChunk, frames - pos);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (int c = 0; c < channels; ++c) std::copy_n(audio.channels[c].data() + pos, n, buffer[c]);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);  // end of stream
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here: the block goes through the bitrate manager, and the
            // finished packets are fetched from it by the loop below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    writePage(page);
                    // Only the page carrying the end-of-stream mark stops the outer loop, so the
                    // last pages are written before anything is released.
                    if (ogg_page_eos(&page)) done = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    // The block is released before the analysis state it belongs to, and vi last because that
    // state was set up from it.
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

struct PackEntry {
    std::string name;
    std::vector<uint8_t> data;
};

// version 1, count, {name length, name, size} per entry, then the data.
std::vector<uint8_t> BuildPack(const std::vector<PackEntry>& entries) {
    ByteWriter w;
    w.U8(1);
    w.I32(static_cast<int32_t>(entries.size()));
    for (const PackEntry& e : entries) {
        // One byte holds the name length; BuildSounds rejects names over 255 bytes before they get
        // here.
        w.U8(static_cast<uint8_t>(e.name.size()));
        w.Bytes(e.name.data(), e.name.size());
        w.I32(static_cast<int32_t>(e.data.size()));
    }
    for (const PackEntry& e : entries) w.Bytes(e.data.data(), e.data.size());
    return w.bytes();
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the state is tested only afterwards. A failed
    // open or write also leaves the stream in a failed state, and this one test reports all three.
    f.close();
    return static_cast<bool>(f);
}

bool BuildSounds(const Context& ctx) {
    const auto source = ctx.content / "sounds.xml";
    pugi::xml_document doc;
    if (!doc.load_file(source.c_str())) {
        std::fprintf(stderr, "sounds: cannot read %s\n", source.c_str());
        return false;
    }
    std::vector<std::string> names;
    for (pugi::xml_node child : doc.child("Sounds").children()) {
        // Skips comments and other nodes that are not elements.
        if (child.type() != pugi::node_element) continue;
        const std::string name = child.attribute("path").as_string();
        // A missing path attribute reads as an empty string and is refused here. The table check
        // also guarantees that the at() call in the jobs finds its entry.
        if (name.empty() || name.size() > 255 || !Synthesisers().count(name)) {
            std::fprintf(stderr, "sounds: no synthesiser for the entry '%s'\n", name.c_str());
            return false;
        }
        // A path listed twice is packed once, at the position where it first appeared.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }

    // Synthesis and encoding of each sound are independent: run them side by side.
    std::vector<std::future<std::vector<uint8_t>>> jobs;
    for (size_t i = 0; i < names.size(); ++i) {
        // Name and serial are captured by value because the job outlives this turn of the loop.
        // Serials start at 1 and differ between sounds.
        jobs.push_back(std::async(std::launch::async, [name = names[i], serial = static_cast<uint32_t>(i + 1)] {
            return EncodeVorbis(Synthesisers().at(name)(), serial);
        }));
    }
    std::vector<PackEntry> entries;
    for (size_t i = 0; i < names.size(); ++i) {
        // Results are collected in list order whichever job finishes first, so the pack layout
        // does not depend on timing. On an early return the remaining futures still wait for their
        // jobs when destroyed.
        std::vector<uint8_t> data = jobs[i].get();
        if (data.empty()) {
            std::fprintf(stderr, "sounds: encoding '%s' failed\n", names[i].c_str());
            return false;
        }
        entries.push_back({names[i], std::move(data)});
    }

    // Nothing is written before this point, so a bad entry or a failed encoding leaves the output
    // folder as it was.
    const auto folder = ctx.Data() / "Sounds";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // This call overwrites ec, so the test below sees only the copy's result; if the folder could
    // not be created, the copy into it fails too.
    std::filesystem::copy_file(source, folder / "sounds.xml", std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "sounds: cannot copy sounds.xml: %s\n", ec.message().c_str());
        return false;
    }
    if (!WriteFile(folder / "sounds.sfp", BuildPack(entries))) {
        std::fprintf(stderr, "sounds: cannot write sounds.sfp\n");
        return false;
    }
    return true;
}

} // namespace

MKDATA_GENERATOR("sounds", 30, BuildSounds);

} // namespace mkdata
