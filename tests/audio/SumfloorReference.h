/*
 * Computes the expected output and meter readings of two-channel audio, block by block, with state
 * carried from one block to the next. Engine splits each sample pair into mid and side, runs the
 * side through one, two or four high-pass filters in series, and then rebuilds left and right or,
 * when listening, outputs what the filters removed. Two Glide objects smooth the cutoff and the
 * width, while three low-pass filters feed decaying energy sums that become the readings at the
 * end of a block. prepare has to run before process, because it sets the coefficients and ramp
 * lengths for the sample rate.
 */
#pragma once

// A plain, sample-by-sample model of the processor's audio path and meters, written
// without the framework's filter and smoother classes, so that the processor's
// output can be checked against it bit for bit. Everything is float unless the
// algorithm says double; the build uses no fast-math and no fused multiply-add,
// so the same operations in the same order give the same bits.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

namespace sumfloor::reference
{

constexpr double pi = 3.141592653589793238462643383279502884;
constexpr float butterworthQ = 0.70710677f;
constexpr int cutoffGrid = 16;

// Flush-to-zero and denormals-are-zero for the lifetime of the object, the
// previous control register restored afterwards.
class FlushDenormals
{
public:
#if defined(__SSE__) || defined(_M_X64)
    // 0x8000 flushes denormal results to zero and 0x0040 reads denormal inputs as zero. OR-ing
    // them in keeps the caller's rounding mode and exception masks. Without SSE the class is empty
    // and changes nothing.
    FlushDenormals() : saved (_mm_getcsr()) { _mm_setcsr (saved | 0x8040u); }
    ~FlushDenormals() { _mm_setcsr (saved); }

private:
    unsigned int saved;
#endif
};

inline bool approximatelyEqual (float a, float b)
{
    // Infinities equal only themselves and NaN equals nothing; the subtraction below would turn
    // two equal infinities into NaN.
    if (! std::isfinite (a) || ! std::isfinite (b))
        return a == b;

    const auto difference = std::abs (a - b);
    // The margin is relative except near zero. Around 120 it is about 1.43e-5, so neighbouring
    // floats (7.6e-6 apart) count as equal, but floats two steps apart do not.
    return difference <= 1.1754944e-38f || difference <= 1.1920929e-07f * std::max (std::abs (a), std::abs (b));
}

// Second-order state-variable filter in topology-preserving form, one channel.
class SvfFilter
{
public:
    enum class Type { lowpass, highpass };

    explicit SvfFilter (Type t) : type (t) {}

    void setCutoff (float cutoff, double sampleRate)
    {
        g = (float) std::tan (pi * (double) cutoff / sampleRate);
        r2 = (float) (1.0 / (double) butterworthQ);
        const float r2g = r2 * g;
        const float gg = g * g;
        // The products are rounded to float first and only the sum and division are done in
        // double; moving a cast changes the last bits.
        h = (float) (1.0 / (1.0 + (double) r2g + (double) gg));
    }

    void clear() { s1 = s2 = 0.0f; }

    float process (float x)
    {
        // Solves the feedback loop for the high-pass output first, from the two states alone; the
        // band-pass and low-pass outputs follow from it. Each state is overwritten only after its
        // old value has been used.
        const float yHP = h * (x - (g + r2) * s1 - s2);
        const float yBP = g * yHP + s1;
        s1 = g * yHP + yBP;
        const float yLP = g * yBP + s2;
        s2 = g * yBP + yLP;
        return type == Type::highpass ? yHP : yLP;
    }

    float coefficientG() const { return g; }

private:
    Type type;
    float g = 0.0f, r2 = 0.0f, h = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};

// A value that glides to its target over a fixed number of steps, either by a
// constant factor per step (multiplicative) or a constant increment (linear).
template <bool multiplicative>
class Glide
{
public:
    explicit Glide (float initial) : current (initial), target (initial) {}

    void setRampLength (int steps)
    {
        rampLength = steps;
        current = target;
        countdown = 0;
    }

    void jumpTo (float value)
    {
        current = target = value;
        countdown = 0;
    }

    void setTarget (float value)
    {
        // Compares with the target, not the current value, so setting the same target on every
        // block does not restart a running glide.
        if (approximatelyEqual (value, target))
            return;

        if (rampLength <= 0)
        {
            jumpTo (value);
            return;
        }

        target = value;
        // A new target restarts the full ramp from wherever the value is now. Multiplicative, 100
        // to 400 in 2 steps gives a factor of 2: 200, then 400. That form needs a current value
        // and target other than zero, because it takes their logarithms.
        countdown = rampLength;

        if constexpr (multiplicative)
            step = std::exp ((std::log (std::abs (value)) - std::log (std::abs (current))) / (float) countdown);
        else
            step = (value - current) / (float) countdown;
    }

    float next()
    {
        if (countdown <= 0)
            return target;

        --countdown;

        if (countdown > 0)
        {
            if constexpr (multiplicative)
                current = current * step;
            else
                current = current + step;
        }
        else
        {
            // The last step assigns the target itself, so rounding errors gathered along the ramp
            // do not remain.
            current = target;
        }

        return current;
    }

    bool gliding() const { return countdown > 0; }
    float value() const { return current; }
    float targetValue() const { return target; }

private:
    float current, target;
    float step = 0.0f;
    int countdown = 0;
    int rampLength = 0;
};

// The plain parameter values as the audio thread reads them once per block.
struct BlockParameters
{
    float freq = 120.0f, slope = 1.0f, width = 100.0f, listen = 0.0f;
};

inline int stagesForSlope (float slope)
{
    // The cast truncates: 0 gives one stage, 1 gives two, and other values give four, the size of
    // the high-pass array.
    const auto index = (int) slope;
    return index == 0 ? 1 : (index == 1 ? 2 : 4);
}

inline float reading (double midEnergy, double sideEnergy)
{
    const double sum = midEnergy + sideEnergy;
    // 0 means mid only, 100 equal energies and 200 side only; mid 3 and side 1 give 200 / 4 = 50.
    // The threshold avoids dividing by zero in silence.
    return sum > 1e-12 ? (float) ((sideEnergy * 200.0) / sum) : 0.0f;
}

class Engine
{
public:
    using Type = SvfFilter::Type;

    void prepare (double rate, float freqValue, float widthValue)
    {
        sampleRate = rate;

        for (auto& filter : highPass)
        {
            filter.setCutoff (freqValue, rate);
            filter.clear();
        }

        for (auto& filter : lowPass)
        {
            filter.setCutoff (freqValue, rate);
            filter.clear();
        }

        // A ramp of 50 ms in whole samples, 2400 at 48 kHz.
        const auto ramp = (int) std::floor (0.05 * rate);
        freq.setRampLength (ramp);
        freq.jumpTo (freqValue);
        width.setRampLength (ramp);
        width.jumpTo (widthValue / 100.0f);

        midEnergy = sideEnergyIn = sideEnergyOut = 0.0;
        decay = std::exp (-1.0 / (rate * 0.3));
    }

    // Processes one block in place on two channels, then publishes the readings.
    void process (float* left, float* right, int numSamples, const BlockParameters& parameters)
    {
        const FlushDenormals flush;
        const auto stages = stagesForSlope (parameters.slope);
        const auto listen = parameters.listen > 0.5f;

        freq.setTarget (parameters.freq);
        width.setTarget (parameters.width / 100.0f);

        for (int i = 0; i < numSamples; ++i)
        {
            // The first sample is always taken, even with no glide running. If a glide ends at
            // sample 20, its final value falls off the grid and reaches the filters only at the
            // start of the next block.
            if (freq.gliding() || i == 0)
            {
                const auto f = freq.next();

                // The glide advances on every sample but the filters follow every 16th, counted
                // from the block's start: samples 0, 16 and 32 in a block of 40.
                if (i % cutoffGrid == 0)
                    pushCutoff (f);
            }

            // Advanced in listen mode too, where it is not applied, so the glide keeps its timing.
            const float w = width.next();
            const float mid = (left[i] + right[i]) * 0.5f;
            const float side = (left[i] - right[i]) * 0.5f;

            float hi = side;

            for (int k = 0; k < stages; ++k)
                hi = highPass[(size_t) k].process (hi);

            const auto lm = (double) lowPass[0].process (mid);
            const auto ls = (double) lowPass[1].process (side);
            midEnergy = decay * midEnergy + lm * lm;
            sideEnergyIn = decay * sideEnergyIn + ls * ls;

            if (listen)
            {
                // Listening leaves the output-side energy and its low-pass filter untouched.
                const float removed = side - hi;
                left[i] = removed;
                right[i] = -removed;
            }
            else
            {
                const float s = w * hi;
                const auto lo = (double) lowPass[2].process (s);
                sideEnergyOut = decay * sideEnergyOut + lo * lo;
                left[i] = mid + s;
                right[i] = mid - s;
            }
        }

        readingIn = reading (midEnergy, sideEnergyIn);
        // The mid passes through unchanged, so both readings share its energy.
        readingOut = reading (midEnergy, sideEnergyOut);
    }

    float inputReading() const { return readingIn; }
    float outputReading() const { return readingOut; }
    const Glide<true>& freqGlide() const { return freq; }
    const Glide<false>& widthGlide() const { return width; }
    float pushedCutoffG() const { return highPass[0].coefficientG(); }

private:
    void pushCutoff (float f)
    {
        // Stages the present slope does not use are updated as well, so they have the right cutoff
        // when the slope rises.
        for (auto& filter : highPass)
            filter.setCutoff (f, sampleRate);

        for (auto& filter : lowPass)
            filter.setCutoff (f, sampleRate);
    }

    double sampleRate = 44100.0;
    std::array<SvfFilter, 4> highPass { SvfFilter (Type::highpass), SvfFilter (Type::highpass),
                                        SvfFilter (Type::highpass), SvfFilter (Type::highpass) };
    std::array<SvfFilter, 3> lowPass { SvfFilter (Type::lowpass), SvfFilter (Type::lowpass), SvfFilter (Type::lowpass) };
    Glide<true> freq { 120.0f };
    Glide<false> width { 1.0f };
    double midEnergy = 0.0, sideEnergyIn = 0.0, sideEnergyOut = 0.0;
    double decay = 0.999;
    float readingIn = 0.0f, readingOut = 0.0f;
};

} // namespace sumfloor::reference
