/*
 * Copies the colour settings into a ViewColors and picks each trace's colour by the colour mode:
 * one colour, two colours alternating by parity, or a cycling list.
 */
#include "views/ViewColors.h"

#include "settings/ProgramSettings.h"

namespace ondrix {

ViewColors ViewColors::From(const ProgramSettings& s) {
    ViewColors c;
    c.background = s.BGcolor;
    c.bipolarBackground = s.BGBPcolor;
    c.bipolarSeparate = s.bBPsep != 0;
    c.colorSet = s.ColorSet;
    c.colorOne = s.ColorOne;
    c.color2Odd = s.Color2Odd;
    c.color2Even = s.Color2Even;
    c.numColors = s.NumColors;
    c.colorList = s.ColorList;
    c.trigColors = s.TrigColors;
    c.trigAct = s.TrigAct;
    c.offsetLimits = {s.OffsMv1, s.OffsMv2, s.OffsMv3, s.OffsMv4};
    return c;
}

// Compares exactly the fields TraceColor reads, so equal means every trace keeps its colour.
bool ViewColors::SameTraceColors(const ViewColors& other) const {
    return colorSet == other.colorSet && colorOne == other.colorOne &&
           color2Odd == other.color2Odd && color2Even == other.color2Even &&
           numColors == other.numColors && colorList == other.colorList;
}

uint32_t ViewColors::TraceColor(int d) const {
    switch (colorSet) {
        case 0:
            return colorOne;
        case 1:
            // Even traces take color2Even and odd ones color2Odd: trace 3 gets color2Odd.
            return d % 2 == 0 ? color2Even : color2Odd;
        default: {
            // The settings keep 1 <= NumColors <= list size; a list that breaks
            // it is read within its bounds rather than past its end.
            const int size = static_cast<int>(colorList.size());
            // With numColors 8 and a list of 5, n is 5 and trace 7 gets colorList[2]; an empty
            // list falls back to colorOne.
            const int n = numColors >= 1 && numColors <= size ? numColors : size;
            return n > 0 ? colorList[static_cast<std::size_t>(d % n)] : colorOne;
        }
    }
}

}  // namespace ondrix
