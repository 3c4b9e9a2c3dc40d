#include "tools/sound/SoundSynth.h"

#include "tools/sound/OggMusic.h"
#include "tools/formats/SourceText.h"

#include <opencore-amrnb/interf_enc.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace tools {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Params {
    std::string recipe;
    int32_t rate = 11025;
    double seconds = 0.2;
    double level = 0.8;
    double pitch = 440;
    double pitch2 = 0;
    std::vector<int> notes;
    int key = 60;
    bool minor = false;
    double tempo = 120;
    std::vector<int> chords;
    std::string style = "menu";
    uint32_t seed = 1;
    bool midi = false;
    bool amr = false;
    bool ogg = false;
};

// A small deterministic generator (xorshift32), so noise and melodies are the same everywhere.
class Noise {
public:
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) { }
    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // -1..1
    float white() { return static_cast<float>(next() % 20001) / 10000.0f - 1.0f; }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint32_t m_state;
};

// A state-variable filter: low-pass and band-pass outputs of one resonant two-pole section.
struct Filter {
    float low = 0, band = 0;
    // Returns the band-pass output; `low` holds the low-pass output.
    float process(float in, double cutoff, int32_t rate, double q)
    {
        const float f = static_cast<float>(2 * std::sin(kPi * std::min(cutoff, rate / 6.0) / rate));
        const float damping = static_cast<float>(1 / q);
        low += f * band;
        const float high = in - low - damping * band;
        band += f * high;
        return band;
    }
};

double midiToHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

std::vector<float> silence(const Params& p, double seconds)
{
    return std::vector<float>(static_cast<size_t>(std::max(1.0, seconds * p.rate)), 0.0f);
}

// Scales to the wanted peak and fades the first and last few milliseconds, so no sound starts
// or stops with a click of its own.
void finish(std::vector<float>& s, const Params& p, double fadeMs = 3)
{
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::abs(v));
    if (peak > 0) {
        const float gain = static_cast<float>(p.level) / peak;
        for (float& v : s)
            v *= gain;
    }
    const size_t fade = std::min(s.size() / 2, static_cast<size_t>(fadeMs * p.rate / 1000));
    for (size_t i = 0; i < fade; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(fade);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

// A click (menu select, back, arrow tick): one bright partial that dies within a few
// milliseconds, on a tiny burst of noise, like a key or a switch.
std::vector<float> click(const Params& p)
{
    std::vector<float> s = silence(p, p.seconds);
    Noise noise(p.seed);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / p.rate;
        const double tone = std::sin(2 * kPi * p.pitch * t) * std::exp(-t / 0.008);
        const double tick = noise.white() * std::exp(-t / 0.0015);
        s[i] = static_cast<float>(0.8 * tone + 0.5 * tick);
    }
    finish(s, p, 0.5);
    return s;
}

// A beep (the start signal, a confirmation): a square-ish tone (fundamental and two odd
// harmonics) with a short attack and release; with pitch2 the second half steps up to it.
std::vector<float> beep(const Params& p)
{
    std::vector<float> s = silence(p, p.seconds);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / p.rate;
        const double hz = p.pitch2 > 0 && t > p.seconds / 2 ? p.pitch2 : p.pitch;
        phase += 2 * kPi * hz / p.rate;
        const double wave = std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5;
        const double attack = std::min(1.0, t / 0.005);
        const double release = std::min(1.0, (p.seconds - t) / 0.03);
        s[i] = static_cast<float>(wave * attack * release);
    }
    finish(s, p);
    return s;
}

// A buzz (a locked item): two low square waves a few hertz apart, so they beat, cut short.
std::vector<float> buzz(const Params& p)
{
    std::vector<float> s = silence(p, p.seconds);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / p.rate;
        const double a = std::sin(2 * kPi * p.pitch * t) >= 0 ? 1 : -1;
        const double b = std::sin(2 * kPi * (p.pitch * 1.06) * t) >= 0 ? 1 : -1;
        const double envelope = std::min(1.0, t / 0.004) * std::min(1.0, (p.seconds - t) / 0.02);
        s[i] = static_cast<float>((a + b) * 0.5 * envelope);
    }
    Filter soften;
    for (float& v : s) {
        soften.process(v, 2500, p.rate, 0.7);
        v = soften.low;
    }
    finish(s, p);
    return s;
}

// A thud (a landing, a fall): a low sine whose pitch drops to a third within the sound, as a
// body hitting packed snow, over a burst of low-passed noise for the snow itself.
std::vector<float> thud(const Params& p)
{
    std::vector<float> s = silence(p, p.seconds);
    Noise noise(p.seed);
    Filter snow;
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / p.rate;
        const double hz = p.pitch * (1.0 / 3 + (2.0 / 3) * std::exp(-t / 0.05));
        phase += 2 * kPi * hz / p.rate;
        const double body = std::sin(phase) * std::exp(-t / (p.seconds / 4));
        snow.process(noise.white(), 900, p.rate, 0.8);
        const double crunch = snow.low * std::exp(-t / (p.seconds / 6));
        s[i] = static_cast<float>(body + 1.2 * crunch);
    }
    finish(s, p, 1);
    return s;
}

// A whoosh (a carve, a jump): noise through a resonant band-pass whose centre sweeps from pitch
// to pitch2, swelling and fading like air rushing past.
std::vector<float> whoosh(const Params& p)
{
    std::vector<float> s = silence(p, p.seconds);
    Noise noise(p.seed);
    Filter air;
    const double to = p.pitch2 > 0 ? p.pitch2 : p.pitch * 2;
    for (size_t i = 0; i < s.size(); ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(s.size());
        const double centre = p.pitch * std::pow(to / p.pitch, x);
        const double swell = std::sin(kPi * x) * std::sin(kPi * x);
        s[i] = static_cast<float>(air.process(noise.white(), centre, p.rate, 2.0) * swell);
    }
    finish(s, p);
    return s;
}

// A crunch (pushing off in snow): short grains of low-passed noise at uneven intervals, each
// decaying fast, getting quieter.
std::vector<float> crunch(const Params& p)
{
    std::vector<float> s = silence(p, p.seconds);
    Noise noise(p.seed);
    Filter snow;
    double grain = 0;
    size_t nextGrain = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i >= nextGrain) {
            grain = 0.4 + noise.below(60) / 100.0;
            nextGrain = i + static_cast<size_t>(p.rate * (0.012 + noise.below(30) / 1000.0));
        }
        grain *= std::exp(-1.0 / (0.004 * p.rate));
        snow.process(noise.white(), 2200, p.rate, 0.9);
        const double fade = 1 - static_cast<double>(i) / static_cast<double>(s.size());
        s[i] = static_cast<float>(snow.low * grain * fade);
    }
    finish(s, p);
    return s;
}

// A grind (a board on a rail): noise through a narrow resonance at the rail's pitch with its
// inharmonic overtones, roughened by a fast irregular scrape, held for the whole sound.
std::vector<float> grind(const Params& p)
{
    std::vector<float> s = silence(p, p.seconds);
    Noise noise(p.seed);
    std::array<Filter, 3> ring;
    const std::array<double, 3> partials = { 1.0, 2.76, 5.40 };
    double scrape = 0.5;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i % static_cast<size_t>(std::max(1, p.rate / 45)) == 0)
            scrape = 0.4 + noise.below(60) / 100.0;
        const float excitation = noise.white();
        double metal = 0;
        for (size_t k = 0; k < ring.size(); ++k)
            metal += ring[k].process(excitation, p.pitch * partials[k], p.rate, 25.0) / (k + 1);
        const double t = static_cast<double>(i) / p.rate;
        const double envelope = std::min(1.0, t / 0.02) * std::min(1.0, (p.seconds - t) / 0.06);
        s[i] = static_cast<float>((metal + 0.15 * excitation) * scrape * envelope);
    }
    finish(s, p);
    return s;
}

// A clank (landing on a box or a bench): the ring of struck metal (inharmonic partials that
// decay at different speeds) followed by a short scrape.
std::vector<float> clank(const Params& p)
{
    std::vector<float> s = silence(p, p.seconds);
    Noise noise(p.seed);
    Filter scrape;
    const std::array<double, 4> partials = { 1.0, 1.93, 2.87, 4.11 };
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / p.rate;
        double metal = 0;
        for (size_t k = 0; k < partials.size(); ++k)
            metal += std::sin(2 * kPi * p.pitch * partials[k] * t) * std::exp(-t / (0.12 / (k + 1))) / (k + 1);
        const double scraping = scrape.process(noise.white(), 3000, p.rate, 1.5) * std::exp(-t / 0.1) * std::min(1.0, t / 0.03);
        s[i] = static_cast<float>(metal + 0.6 * scraping);
    }
    finish(s, p, 1);
    return s;
}

// A bell note: a sine with two overtones that decay faster than it.
double bell(double hz, double t)
{
    if (t < 0)
        return 0;
    return std::exp(-t / 0.5) * (std::sin(2 * kPi * hz * t) + 0.4 * std::sin(2 * kPi * 2 * hz * t) * std::exp(-t / 0.15)
                                 + 0.2 * std::sin(2 * kPi * 3.01 * hz * t) * std::exp(-t / 0.08));
}

// A chime (an unlock, an objective met): the notes struck one after another as bells, 90 ms
// apart, ringing on together.
std::vector<float> chime(const Params& p)
{
    std::vector<float> s = silence(p, p.seconds);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / p.rate;
        double v = 0;
        for (size_t n = 0; n < p.notes.size(); ++n)
            v += bell(midiToHz(p.key + p.notes[n]), t - 0.09 * static_cast<double>(n));
        s[i] = static_cast<float>(v);
    }
    finish(s, p);
    return s;
}

// Adds one note to the mix: `shape` gives the wave for a phase, `decay` the envelope's time
// constant after a 5 ms attack; the note is cut (with a short release) after `length` seconds.
template<typename Shape>
void addNote(std::vector<float>& mix, int32_t rate, double start, double length, double hz, double gain, double decay, Shape shape)
{
    const size_t first = static_cast<size_t>(start * rate);
    const size_t count = static_cast<size_t>((length + 0.02) * rate);
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double attack = std::min(1.0, t / 0.005);
        const double release = t > length ? std::max(0.0, 1 - (t - length) / 0.02) : 1.0;
        mix[first + i] += static_cast<float>(gain * shape(2 * kPi * hz * t) * attack * release * std::exp(-t / decay));
    }
}

double triangle(double phase)
{
    const double x = std::fmod(phase / (2 * kPi), 1.0);
    return 4 * std::abs(x - 0.5) - 1;
}

// A reedy pluck from three harmonics: a sharp-edged wave would alias at the low sample rates.
double pluck(double phase)
{
    return std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase);
}

// Music in the key: one triad of the key's scale per bar, four beats to the bar.
//   bass     the chord's root on eighth notes, with the fifth and the octave above on the
//            off-beats (menu and race)
//   pad      the triad held for the bar, soft (menu and jingle)
//   arpeggio the triad's notes in sixteenths, up and down, plucked (menu and race)
//   melody   a tune drawn from the chord's notes on the beats and neighbouring scale steps
//            between them, ending on the key's root; the seed picks it
//   drums    race: kick on every beat, snare on 2 and 4, hi-hat on the eighths
// A jingle rings out on its last chord; the loops end exactly on the bar line, so a restart
// continues in time. The same score is either synthesised here or written as a MIDI file.
enum class Part { Bass, Pad, Arpeggio, Melody };
enum class Drum { Kick, Snare, HiHat };

struct ScoreNote {
    Part part;
    double start, length; // seconds
    int note;             // MIDI note number
    double gain;
};

struct ScoreHit {
    Drum drum;
    double start;
};

struct Score {
    double length = 0;
    double beat = 0.5;
    std::vector<ScoreNote> notes;
    std::vector<ScoreHit> hits;
};

Score compose(const Params& p)
{
    static const int kMajor[7] = { 0, 2, 4, 5, 7, 9, 11 };
    static const int kMinor[7] = { 0, 2, 3, 5, 7, 8, 10 };
    const int* scale = p.minor ? kMinor : kMajor;
    auto degree = [&](int d) { return 12 * (d / 7) + scale[d % 7]; };

    const bool race = p.style == "race";
    const bool jingle = p.style == "jingle";
    Score score;
    score.beat = 60.0 / p.tempo;
    const double beat = score.beat;
    const double bar = 4 * beat;
    score.length = bar * static_cast<double>(p.chords.size()) + (jingle ? bar : 0);
    Noise noise(p.seed);

    int lastMelody = 7; // the root an octave up, in scale steps
    for (size_t b = 0; b < p.chords.size(); ++b) {
        const int root = p.chords[b];
        const double t0 = bar * static_cast<double>(b);
        const bool last = b + 1 == p.chords.size();
        const int triad[3] = { degree(root), degree(root + 2), degree(root + 4) };

        if (!jingle) {
            const int pattern[8] = { 0, 0, 7, 0, 0, 12, 7, 0 };
            for (int e = 0; e < 8; ++e)
                score.notes.push_back({ Part::Bass, t0 + e * beat / 2, beat / 2 * 0.9, p.key - 24 + triad[0] + pattern[e], race ? 0.5 : 0.4 });
        }
        if (!race) {
            const double held = jingle && last ? bar * 2 : bar;
            for (int k = 0; k < 3; ++k)
                score.notes.push_back({ Part::Pad, t0, held, p.key + triad[k], 0.09 });
        }
        if (!jingle) {
            const int order[4] = { 0, 1, 2, 1 };
            for (int s16 = 0; s16 < 16; ++s16) {
                const int note = triad[order[s16 % 4]] + (s16 >= 8 ? 12 : 0);
                score.notes.push_back({ Part::Arpeggio, t0 + s16 * beat / 4, beat / 4, p.key + 12 + note, race ? 0.11 : 0.09 });
            }
        }

        // The melody: on each beat a chord note near the last one; on the off-beat, half the
        // time, a step of the scale towards the next beat.
        const int beats = jingle ? 8 : 4;
        const double step = bar / beats;
        for (int k = 0; k < beats; ++k) {
            int target;
            if (last && k == beats - 1) {
                target = 7; // home
            } else {
                const int choices[3] = { root, root + 2, root + 4 };
                int best = choices[noise.below(3)] + 7;
                while (best - lastMelody > 4)
                    best -= 7;
                while (lastMelody - best > 4)
                    best += 7;
                target = std::clamp(best, 3, 13);
            }
            const bool passing = !(last && k == beats - 1) && noise.below(2) == 0 && std::abs(target - lastMelody) >= 2;
            const double noteLength = (last && k == beats - 1) ? (jingle ? bar : step) : step;
            if (passing) {
                score.notes.push_back({ Part::Melody, t0 + k * step, step / 2, p.key + 12 + degree(target), 0.22 });
                const int between = target + (lastMelody > target ? 1 : -1);
                score.notes.push_back({ Part::Melody, t0 + k * step + step / 2, step / 2, p.key + 12 + degree(between), 0.18 });
            } else {
                score.notes.push_back({ Part::Melody, t0 + k * step, noteLength, p.key + 12 + degree(target), 0.22 });
            }
            lastMelody = target;
        }

        if (race) {
            for (int k = 0; k < 4; ++k)
                score.hits.push_back({ Drum::Kick, t0 + k * beat });
            for (int e = 0; e < 8; ++e)
                score.hits.push_back({ e == 2 || e == 6 ? Drum::Snare : Drum::HiHat, t0 + e * beat / 2 });
        }
    }
    return score;
}

std::vector<float> music(const Params& p)
{
    const Score score = compose(p);
    const bool jingle = p.style == "jingle";
    std::vector<float> mix = silence(p, score.length);
    Noise noise(p.seed ^ 0x5EED);
    for (const ScoreNote& n : score.notes) {
        const double hz = midiToHz(n.note);
        switch (n.part) {
        case Part::Bass:
            addNote(mix, p.rate, n.start, n.length, hz, n.gain, 0.25, [](double ph) { return std::sin(ph) + 0.3 * std::sin(2 * ph); });
            break;
        case Part::Pad:
            addNote(mix, p.rate, n.start, n.length, hz, n.gain, jingle ? 1.2 : 2.0, triangle);
            break;
        case Part::Arpeggio:
            addNote(mix, p.rate, n.start, n.length, hz, n.gain, 0.08, pluck);
            break;
        case Part::Melody:
            addNote(mix, p.rate, n.start, n.length, hz, n.gain, n.length > score.beat * 2 ? 0.6 : 0.5,
                    [](double ph) { return 0.7 * std::sin(ph) + 0.3 * triangle(ph); });
            break;
        }
    }
    for (const ScoreHit& h : score.hits) {
        const size_t at = static_cast<size_t>(h.start * p.rate);
        if (h.drum == Drum::Kick) {
            // A sine falling from 150 to 50 Hz.
            for (size_t i = 0; i < static_cast<size_t>(0.15 * p.rate) && at + i < mix.size(); ++i) {
                const double t = static_cast<double>(i) / p.rate;
                const double hz = 50 + 100 * std::exp(-t / 0.03);
                mix[at + i] += static_cast<float>(0.6 * std::sin(2 * kPi * hz * t) * std::exp(-t / 0.08));
            }
            continue;
        }
        // Snare and hi-hat: band-passed noise, the snare with a drum-head tone under it.
        const bool snare = h.drum == Drum::Snare;
        const double decay = snare ? 0.07 : 0.02;
        Filter shape;
        for (size_t i = 0; i < static_cast<size_t>(decay * 4 * p.rate) && at + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / p.rate;
            const double band = shape.process(noise.white(), snare ? 1800 : 4500, p.rate, snare ? 1.0 : 2.0);
            const double body = snare ? 0.3 * std::sin(2 * kPi * 190 * t) : 0;
            mix[at + i] += static_cast<float>((snare ? 0.45 : 0.15) * (band + body) * std::exp(-t / decay));
        }
    }
    // Gentle saturation keeps the peaks round before the scaling.
    for (float& v : mix)
        v = static_cast<float>(std::tanh(1.2 * v));
    finish(mix, p, jingle ? 20 : 4);
    return mix;
}

// The score as a standard MIDI file (format 0, 480 ticks to the quarter note): bass, pad,
// arpeggio and melody on channels 1 to 4 with General MIDI instruments, drums on channel 10.
// The file ends at the score's end, so a loop restarts on the bar line.
//
// Loudness: a General MIDI synthesiser's volume and velocity curves are square laws (the
// amplitude follows the square of the value). The source's level becomes every channel's
// volume, 127 * sqrt(level), so the tune's amplitude follows the level as a synthesised tune's
// peak does. The loudest part of the score plays at full velocity and the others at
// 127 * (gain / loudest)^(1/4), a flatter balance than the gains': the sound font's pad and
// vibraphone are soft beside its bass, and with the parts under the melody brought up a tune
// reaches the loudness of the synthesised ones while its peaks (the drum hits, kept at 80 and
// 48) stay below full scale at the demo's levels.
std::vector<uint8_t> writeMidi(const Params& p)
{
    const Score score = compose(p);
    double loudest = 0;
    for (const ScoreNote& n : score.notes)
        loudest = std::max(loudest, n.gain);
    constexpr int kTicks = 480;
    auto ticksOf = [&](double seconds) { return static_cast<uint32_t>(std::lround(seconds / score.beat * kTicks)); };
    struct Event {
        uint32_t tick;
        int order; // note-offs before note-ons at the same tick
        std::vector<uint8_t> bytes;
    };
    std::vector<Event> events;
    struct Voice {
        uint8_t channel, program;
    };
    const Voice voices[4] = { { 0, 33 }, { 1, 89 }, { 2, 11 }, { 3, 73 } }; // bass, pad, vibraphone, flute
    constexpr uint8_t kDrumChannel = 9;
    const uint8_t volume = static_cast<uint8_t>(std::clamp(std::lround(127 * std::sqrt(p.level)), 0L, 127L));
    for (const Voice& v : voices) {
        events.push_back({ 0, 0, { static_cast<uint8_t>(0xC0 | v.channel), v.program } });
        events.push_back({ 0, 0, { static_cast<uint8_t>(0xB0 | v.channel), 7, volume } });
    }
    events.push_back({ 0, 0, { static_cast<uint8_t>(0xB0 | kDrumChannel), 7, volume } });
    for (const ScoreNote& n : score.notes) {
        const Voice& v = voices[static_cast<int>(n.part)];
        const long soft = std::lround(127 * std::pow(loudest > 0 ? n.gain / loudest : 1.0, 0.25));
        const uint8_t velocity = static_cast<uint8_t>(std::clamp(soft, 1L, 127L));
        const uint8_t note = static_cast<uint8_t>(std::clamp(n.note, 0, 127));
        events.push_back({ ticksOf(n.start), 2, { static_cast<uint8_t>(0x90 | v.channel), note, velocity } });
        events.push_back({ std::min(ticksOf(n.start + n.length), ticksOf(score.length)), 1, { static_cast<uint8_t>(0x80 | v.channel), note, 0 } });
    }
    for (const ScoreHit& h : score.hits) {
        const uint8_t note = h.drum == Drum::Kick ? 36 : h.drum == Drum::Snare ? 38 : 42;
        const uint8_t velocity = h.drum == Drum::HiHat ? 48 : 80;
        events.push_back({ ticksOf(h.start), 2, { static_cast<uint8_t>(0x90 | kDrumChannel), note, velocity } });
        events.push_back({ std::min(ticksOf(h.start) + kTicks / 8, ticksOf(score.length)), 1, { static_cast<uint8_t>(0x80 | kDrumChannel), note, 0 } });
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    std::vector<uint8_t> track;
    auto varLength = [&](uint32_t v) {
        uint8_t bytes[5];
        int n = 0;
        bytes[n++] = static_cast<uint8_t>(v & 0x7F);
        while (v >>= 7)
            bytes[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
        while (n > 0)
            track.push_back(bytes[--n]);
    };
    const uint32_t tempo = static_cast<uint32_t>(std::lround(score.beat * 1'000'000));
    varLength(0);
    track.insert(track.end(), { 0xFF, 0x51, 0x03, static_cast<uint8_t>(tempo >> 16), static_cast<uint8_t>(tempo >> 8), static_cast<uint8_t>(tempo) });
    uint32_t now = 0;
    for (const Event& e : events) {
        varLength(e.tick - now);
        now = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    varLength(ticksOf(score.length) - now);
    track.insert(track.end(), { 0xFF, 0x2F, 0x00 });

    std::vector<uint8_t> file = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, kTicks >> 8, kTicks & 0xFF, 'M', 'T', 'r', 'k' };
    const uint32_t size = static_cast<uint32_t>(track.size());
    file.insert(file.end(), { static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size) });
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

bool parseDouble(const std::string& text, double& out)
{
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && ptr == end;
}

// "C4", "F#3", "Bb3" as a MIDI note number.
bool parseKey(const std::string& text, int& out)
{
    static const std::map<char, int> names = { { 'C', 0 }, { 'D', 2 }, { 'E', 4 }, { 'F', 5 }, { 'G', 7 }, { 'A', 9 }, { 'B', 11 } };
    if (text.size() < 2 || !names.count(text[0]))
        return false;
    int note = names.at(text[0]);
    size_t at = 1;
    if (text[at] == '#' || text[at] == 'b') {
        note += text[at] == '#' ? 1 : -1;
        ++at;
    }
    if (at + 1 != text.size() || text[at] < '0' || text[at] > '8')
        return false;
    out = 12 * (text[at] - '0' + 1) + note;
    return true;
}

bool parseRoman(const std::string& text, int& out)
{
    static const char* numerals[7] = { "i", "ii", "iii", "iv", "v", "vi", "vii" };
    std::string lower;
    for (char c : text)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (int i = 0; i < 7; ++i) {
        if (lower == numerals[i]) {
            out = i;
            return true;
        }
    }
    return false;
}

std::vector<std::string> splitCommas(const std::string& text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t comma = text.find(',', pos);
        out.push_back(text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return out;
}

}

std::vector<uint8_t> writeWave8(const std::vector<float>& samples, int32_t rate)
{
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    auto id = [&](const char* four) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(four[i]));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size());
    id("RIFF");
    u32(36 + dataBytes + (dataBytes & 1));
    id("WAVE");
    id("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate));
    u16(1);
    u16(8);
    id("data");
    u32(dataBytes);
    for (float v : samples) {
        const long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f) + 128;
        out.push_back(static_cast<uint8_t>(std::clamp(q, 0L, 255L)));
    }
    if (dataBytes & 1)
        out.push_back(128);
    return out;
}

std::vector<uint8_t> writeAmr(const std::vector<float>& samples)
{
    std::vector<uint8_t> out = { '#', '!', 'A', 'M', 'R', '\n' };
    void* encoder = Encoder_Interface_init(0);
    if (!encoder)
        return out;
    // Whole frames of 160 samples; the last one is filled with silence.
    for (size_t at = 0; at < samples.size(); at += 160) {
        short frame[160] = {};
        for (size_t i = 0; i < 160 && at + i < samples.size(); ++i)
            frame[i] = static_cast<short>(std::lround(std::clamp(samples[at + i], -1.0f, 1.0f) * 32767.0f));
        unsigned char encoded[64];
        const int n = Encoder_Interface_Encode(encoder, MR122, frame, encoded, 0);
        if (n > 0)
            out.insert(out.end(), encoded, encoded + n);
    }
    Encoder_Interface_exit(encoder);
    return out;
}

std::optional<std::vector<uint8_t>> synthesiseSound(std::string_view source, const std::string& sourceName, Issues& issues)
{
    const size_t before = issues.size();
    Params p;
    std::set<std::string> seen;
    source::forEachLine(source, [&](int lineNumber, std::string_view line) {
        auto report = [&](const std::string& message) { issues.push_back({ sourceName, lineNumber, message }); };
        const std::vector<std::string> words = source::words(line);
        if (words.empty())
            return;
        if (words.size() != 2) {
            report("expected \"key value\"");
            return;
        }
        const std::string& key = words[0];
        const std::string& value = words[1];
        if (!seen.insert(key).second) {
            report("\"" + key + "\" is given twice");
            return;
        }
        double number = 0;
        auto numberIn = [&](double low, double high) {
            if (!parseDouble(value, number) || number < low || number > high) {
                report(key + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
                return false;
            }
            return true;
        };
        if (key == "recipe") {
            p.recipe = value;
        } else if (key == "rate") {
            if (numberIn(4000, 48000))
                p.rate = static_cast<int32_t>(number);
        } else if (key == "seconds") {
            if (numberIn(0.01, 30))
                p.seconds = number;
        } else if (key == "level") {
            if (numberIn(0.05, 1))
                p.level = number;
        } else if (key == "pitch") {
            if (numberIn(20, 8000))
                p.pitch = number;
        } else if (key == "pitch2") {
            if (numberIn(20, 8000))
                p.pitch2 = number;
        } else if (key == "tempo") {
            if (numberIn(40, 240))
                p.tempo = number;
        } else if (key == "seed") {
            if (numberIn(0, 4294967295.0))
                p.seed = static_cast<uint32_t>(number);
        } else if (key == "key") {
            if (!parseKey(value, p.key))
                report("key is a note name and octave, such as C4, F#3 or Bb3");
        } else if (key == "mode") {
            if (value != "major" && value != "minor")
                report("mode is major or minor");
            p.minor = value == "minor";
        } else if (key == "style") {
            if (value != "menu" && value != "race" && value != "jingle")
                report("style is menu, race or jingle");
            p.style = value;
        } else if (key == "output") {
            if (value != "wave" && value != "midi" && value != "amr" && value != "ogg")
                report("output is wave, midi, amr or ogg");
            p.midi = value == "midi";
            p.amr = value == "amr";
            p.ogg = value == "ogg";
        } else if (key == "notes") {
            for (const std::string& n : splitCommas(value)) {
                double semitones = 0;
                if (!parseDouble(n, semitones) || semitones < -24 || semitones > 36) {
                    report("notes are semitones -24..36, separated by commas");
                    return;
                }
                p.notes.push_back(static_cast<int>(semitones));
            }
        } else if (key == "chords") {
            for (const std::string& c : splitCommas(value)) {
                int degree = 0;
                if (!parseRoman(c, degree)) {
                    report("chords are roman numerals I..VII separated by commas, not \"" + c + "\"");
                    return;
                }
                p.chords.push_back(degree);
            }
        } else {
            report("unknown key \"" + key + "\"");
        }
    });

    std::vector<float> samples;
    if (p.midi && p.recipe != "music")
        issues.push_back({ sourceName, 0, "only music can be written as MIDI" });
    if (p.ogg && p.recipe != "music")
        issues.push_back({ sourceName, 0, "only music is written as Ogg Vorbis" });
    if (p.recipe == "click") samples = click(p);
    else if (p.recipe == "beep") samples = beep(p);
    else if (p.recipe == "buzz") samples = buzz(p);
    else if (p.recipe == "thud") samples = thud(p);
    else if (p.recipe == "whoosh") samples = whoosh(p);
    else if (p.recipe == "crunch") samples = crunch(p);
    else if (p.recipe == "grind") samples = grind(p);
    else if (p.recipe == "clank") samples = clank(p);
    else if (p.recipe == "chime") {
        if (p.notes.empty())
            issues.push_back({ sourceName, 0, "a chime needs notes" });
        samples = chime(p);
    } else if (p.recipe == "music") {
        if (p.chords.empty())
            issues.push_back({ sourceName, 0, "music needs chords" });
        else if (p.midi)
            return issues.size() != before ? std::nullopt : std::optional<std::vector<uint8_t>>(writeMidi(p));
        else
            samples = music(p);
    } else {
        issues.push_back({ sourceName, 0, "recipe is one of click, beep, buzz, thud, whoosh, crunch, grind, clank, chime, music" });
    }
    if (p.amr && p.rate != 8000)
        issues.push_back({ sourceName, 0, "AMR is spoken at 8,000 samples per second: give rate 8000" });
    if (issues.size() != before)
        return std::nullopt;
    if (p.amr)
        return writeAmr(samples);
    if (p.ogg)
        return writeOgg(samples, p.rate, p.seed, sourceName, issues);
    return writeWave8(samples, p.rate);
}

}
