/*
 * Reads and writes one view's settings in a profile section: scales, filters, trigger and bipolar
 * switches and name, plus length, timer and scrolling for an oscilloscope. A full load also reads
 * the channel maps, bipolar pairs and docking rectangles, which are stored as binary structs.
 * Out-of-range values fall back to defaults on load, and a failed struct read ends the load with
 * false.
 */
#include "views/ViewSettingsStore.h"

#include <cstdio>

#include "settings/ProfileText.h"
#include "views/ScaleRules.h"

namespace ondrix {

namespace {

// Pair keys carry three digits, Bp001 to Bp999, so no more pairs than that are read.
constexpr int kMaxPairs = 999;  // "Bp%03d"

// A hand-edited unit or scale that would divide by zero while drawing falls
// back to its default.
void ReadScale(const ProfileText& file, std::string_view section, const char* unitKey,
               const char* scaleKey, int defaultScale, double& value, int& unit, int& counts) {
    // Any unit other than milli, including a hand-edited zero, is read as micro.
    unit = file.ReadInt(section, unitKey, ScaleRules::kMicro);
    if (unit != ScaleRules::kMilli) unit = ScaleRules::kMicro;
    value = file.ReadInt(section, scaleKey, defaultScale);
    // A scale below 1, or one whose value * unit * 32 reaches the int maximum, falls back to the
    // default. In mV (unit 1000), 67108 passes while 67109 is refused.
    if (value < 1 || value * unit * 32 >= 2147483647.0) value = defaultScale;
    counts = ScaleRules::Counts(value, unit);
}

int ReadRange(const ProfileText& file, std::string_view section, const char* key, int fallback) {
    const int v = file.ReadInt(section, key, fallback);
    // A Length or Timer of 0 or 1000 gives the fallback, 8 or 20.
    return v >= 1 && v <= 999 ? v : fallback;
}

}  // namespace

bool ViewSettingsStore::Load(const ProfileText& file, std::string_view section, Kind kind,
                             bool full, ViewSettings& s) {
    ReadScale(file, section, "ScaleUnit", "Scale", 20, s.scale, s.scaleUnit, s.scaleCounts);
    ReadScale(file, section, "BPScaleUnit", "BPScale", 100, s.bpScale, s.bpScaleUnit,
              s.bpScaleCounts);
    s.lowPass = file.ReadInt(section, "FLP", 0);
    s.highPass = file.ReadInt(section, "FHP", 0);
    s.showTrigger = file.ReadInt(section, "bTrigger", 1) != 0;
    s.showBipolar = file.ReadInt(section, "bBiPol", 0) != 0;
    s.name = file.ReadString(section, "OscName", "");
    s.saveOnClose = file.ReadInt(section, "SaveOnClose", 1) != 0;
    if (kind == Kind::Oscilloscope) {
        s.lengthSec = ReadRange(file, section, "Length", 8);
        s.timerMs = ReadRange(file, section, "Timer", 20);
        s.scrolling = file.ReadInt(section, "bScroll", 0) != 0;
    }
    // A partial load leaves the maps, pairs and rectangles already in s untouched.
    if (!full) return true;

    if (!file.ReadStruct(section, "DispMap", s.displayMap.data(), s.displayMap.size()))
        return false;
    if (!file.ReadStruct(section, "RefMap", s.referenceMap.data(), s.referenceMap.size())) {
        return false;
    }
    // The pairs are cleared first so a reload does not add to old ones; a failed pair read returns
    // false and keeps the pairs read before it.
    s.pairs.clear();
    const int count = file.ReadInt(section, "BiPolNum", 0);
    // A zero or negative count reads no pair; counts above 999 stop at Bp999.
    for (int k = 1; k <= count && k <= kMaxPairs; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "Bp%03d", k);
        BipolarPair pair;
        if (!file.ReadStruct(section, key, &pair, sizeof pair)) return false;
        // The stored name may lack a terminator, so its last byte is forced to one.
        pair.name[BipolarPair::kNameSize - 1] = '\0';
        s.pairs.push_back(pair);
    }
    s.docked = file.ReadInt(section, "bChild", 1) != 0;
    if (!file.ReadStruct(section, "rcIn", &s.dockedRect, sizeof s.dockedRect)) return false;
    if (!file.ReadStruct(section, "rcOut", &s.floatingRect, sizeof s.floatingRect)) return false;
    return true;
}

bool ViewSettingsStore::Save(ProfileText& file, std::string_view section, Kind kind,
                             const ViewSettings& s) {
    // Every key is written even after a failed write; ok reports whether all writes succeeded.
    bool ok = true;
    if (kind == Kind::Oscilloscope) {
        ok &= file.WriteInt(section, "bScroll", s.scrolling ? 1 : 0);
        ok &= file.WriteInt(section, "Length", s.lengthSec);
        ok &= file.WriteInt(section, "Timer", s.timerMs);
    }
    ok &= file.WriteInt(section, "ScaleUnit", s.scaleUnit);
    // The scales are written as whole numbers, which is how Load reads them back.
    ok &= file.WriteInt(section, "Scale", static_cast<int>(s.scale));
    ok &= file.WriteInt(section, "FLP", s.lowPass);
    ok &= file.WriteInt(section, "FHP", s.highPass);
    ok &= file.WriteInt(section, "bTrigger", s.showTrigger ? 1 : 0);
    ok &= file.WriteInt(section, "bBiPol", s.showBipolar ? 1 : 0);
    ok &= file.WriteInt(section, "SaveOnClose", s.saveOnClose ? 1 : 0);
    ok &= file.WriteStruct(section, "DispMap", s.displayMap.data(), s.displayMap.size());
    ok &= file.WriteStruct(section, "RefMap", s.referenceMap.data(), s.referenceMap.size());
    ok &= file.WriteInt(section, "BiPolNum", static_cast<int>(s.pairs.size()));
    for (std::size_t k = 0; k < s.pairs.size(); ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "Bp%03d", static_cast<int>(k + 1));
        ok &= file.WriteStruct(section, key, &s.pairs[k], sizeof s.pairs[k]);
    }
    ok &= file.WriteString(section, "OscName", s.name);
    // Timer is written for every kind of view, while Load reads it back only for an oscilloscope.
    ok &= file.WriteInt(section, "Timer", s.timerMs);
    ok &= file.WriteInt(section, "bChild", s.docked ? 1 : 0);
    ok &= file.WriteStruct(section, "rcIn", &s.dockedRect, sizeof s.dockedRect);
    ok &= file.WriteStruct(section, "rcOut", &s.floatingRect, sizeof s.floatingRect);
    ok &= file.WriteInt(section, "BPScaleUnit", s.bpScaleUnit);
    ok &= file.WriteInt(section, "BPScale", static_cast<int>(s.bpScale));
    return ok;
}

}  // namespace ondrix
