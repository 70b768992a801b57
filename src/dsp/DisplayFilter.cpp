/*
 * Runs each trace through the high-pass and then the low-pass stage, each only when active, with
 * coefficients from DisplayFilterTable. Live blocks keep one history per trace in states and use
 * Repeat for their first value, which duplicates the previous block's last. A filter change or
 * Rebuild sets reset so that every trace's next block restarts instead, and EndBlock clears it.
 * Snapshot traces use a local history restarted at their first value.
 */
#include "dsp/DisplayFilter.h"

#include "dsp/DisplayFilterTable.h"

namespace ondrix {

namespace {

using Step = DisplayFilter::Step;

double HighPassStep(const HighPassCoeffs& c, TraceFilterState& s, double v, Step step) {
    switch (step) {
        case Step::Restart:
            // Steady state after a constant v: the output is exactly 0.
            s.hpX0 = s.hpX1 = v;
            s.hpY0 = s.hpY1 = 0.0;
            return 0.0;
        case Step::Advance:
            s.hpX1 = s.hpX0;
            s.hpY1 = s.hpY0;
            break;
        case Step::Repeat:
            break;
    }
    s.hpX0 = v;
    // y0 = b0·x0 + b1·x1 - a1·y1; a0 is taken as 1 and never read.
    s.hpY0 = c.b1 * s.hpX1 + c.b0 * s.hpX0 - c.a1 * s.hpY1;
    return s.hpY0;
}

double LowPassStep(const LowPassCoeffs& c, TraceFilterState& s, double v, Step step) {
    switch (step) {
        case Step::Restart:
            // Steady state after a constant v; taken as is, since computing it
            // through rounded coefficients may land just below v and truncate.
            s.lpX0 = s.lpX1 = s.lpX2 = v;
            s.lpY0 = s.lpY1 = s.lpY2 = v;
            return v;
        case Step::Advance:
            s.lpX2 = s.lpX1;
            s.lpX1 = s.lpX0;
            s.lpY2 = s.lpY1;
            s.lpY1 = s.lpY0;
            break;
        case Step::Repeat:
            break;
    }
    s.lpX0 = v;
    s.lpY0 = c.b2 * s.lpX2 + c.b1 * s.lpX1 + c.b0 * s.lpX0 - c.a1 * s.lpY1 - c.a2 * s.lpY2;
    return s.lpY0;
}

}  // namespace

void DisplayFilter::SetLowPass(int index, int rate) {
    lp = DisplayFilterTable::LowPass(index, rate);
    reset = true;
}

void DisplayFilter::SetHighPass(int index, int rate) {
    hp = DisplayFilterTable::HighPass(index, rate);
    reset = true;
}

void DisplayFilter::Rebuild(int traces, int lowPassIndex, int highPassIndex, int rate) {
    states.assign(static_cast<size_t>(traces > 0 ? traces : 0), TraceFilterState{});
    lp = DisplayFilterTable::LowPass(lowPassIndex, rate);
    hp = DisplayFilterTable::HighPass(highPassIndex, rate);
    reset = true;
}

int32_t DisplayFilter::Apply(const HighPassCoeffs& hp, const LowPassCoeffs& lp,
                             TraceFilterState& state, int32_t value, Step step) {
    int32_t v = value;
    // Each stage's output is truncated to int32 before the next stage. With both stages on, a
    // Restart gives 0: the high-pass returns 0 and the low-pass restarts at it.
    if (hp.Active()) v = static_cast<int32_t>(HighPassStep(hp, state, v, step));
    if (lp.Active()) v = static_cast<int32_t>(LowPassStep(lp, state, v, step));
    return v;
}

void DisplayFilter::FilterBlock(int trace, std::span<int32_t> values) {
    if (values.empty() || (!hp.Active() && !lp.Active())) return;
    // at throws std::out_of_range for a trace beyond the count given to Rebuild.
    TraceFilterState& state = states.at(static_cast<size_t>(trace));
    // After a reset the first value seeds the history. Otherwise it recomputes the last output
    // from unchanged history, since the block repeats the previous block's last value.
    values[0] = Apply(hp, lp, state, values[0], reset ? Step::Restart : Step::Repeat);
    for (size_t i = 1; i < values.size(); ++i) {
        values[i] = Apply(hp, lp, state, values[i], Step::Advance);
    }
}

void DisplayFilter::FilterTrace(std::span<int32_t> values) const {
    if (values.empty() || (!hp.Active() && !lp.Active())) return;
    TraceFilterState state;
    values[0] = Apply(hp, lp, state, values[0], Step::Restart);
    for (size_t i = 1; i < values.size(); ++i) {
        values[i] = Apply(hp, lp, state, values[i], Step::Advance);
    }
}

}  // namespace ondrix
