/*
 * Describes the measurement form as constant data: a table of controls with number, kind, text,
 * position, size and flags, and a second table of spoken names. The view builds its widgets from
 * the first and then applies the second, matching the two by control number. It later fetches
 * controls by number and expected widget type, so a row's number, kind and flags must agree with
 * what the view asks for. Rows without a number carry kNoId and are fixed decoration: group boxes,
 * captions and the banner picture.
 */
#include "form_template.h"

#include <array>

namespace qlr {
namespace {

using qt_layer::ControlKind;
using qt_layer::ControlSpec;
using qt_layer::kNoId;
using namespace qt_layer::flags;

// Short names that keep each row of the table on one line. In that table the first radio button of
// each set carries kGroup and the ones after it do not, so a button added to a set belongs after
// the first one. The edits marked kCustom are the ones the view fetches as CShadedEdit: the Moon
// fraction, the six flux values and G/T.
constexpr ControlKind kGroupBox = ControlKind::GroupBox;
constexpr ControlKind kRadio = ControlKind::RadioButton;
constexpr ControlKind kEdit = ControlKind::Edit;
constexpr ControlKind kSpin = ControlKind::UpDown;
constexpr ControlKind kLabel = ControlKind::Label;
constexpr ControlKind kButton = ControlKind::PushButton;
constexpr ControlKind kPicture = ControlKind::Picture;
constexpr ControlKind kList = ControlKind::ListBox;

// In template order, which is the Tab order. kCustom marks the shaded edits.
constexpr std::array kControls = std::to_array<ControlSpec>({
    {kNoId, kGroupBox, "Source", 12, 36, 54, 54, 0},
    {1000, kRadio, "Solar", 18, 48, 32, 10, kGroup},
    {1001, kRadio, "Moon", 18, 60, 33, 10, 0},
    {1002, kRadio, "Cass-A", 18, 72, 36, 10, 0},
    {1049, kGroupBox, "Solar Flux Station", 222, 36, 72, 78, 0},
    {1003, kRadio, "Learmonth", 228, 48, 50, 10, kGroup},
    {1004, kRadio, "San Vito", 228, 60, 42, 10, 0},
    {1005, kRadio, "Sag Hill", 228, 72, 39, 10, 0},
    {1006, kRadio, "Penticton", 228, 84, 46, 10, 0},
    {1007, kRadio, "Palehua", 228, 96, 41, 10, 0},
    {kNoId, kGroupBox, "Antenna Type", 72, 36, 66, 66, 0},
    {1008, kRadio, "Prime Focus", 78, 48, 54, 10, kGroup},
    {1009, kRadio, "Cassegrain", 78, 72, 51, 10, 0},
    {1010, kEdit, "", 18, 108, 46, 12, kTabStop},
    {1012, kSpin, "", 66, 108, 11, 14, 0},
    {kNoId, kLabel, "Antenna Size (meters)", 72, 108, 72, 8, kGroup},
    {1013, kEdit, "", 18, 126, 46, 13, kTabStop | kDigits},
    {1014, kSpin, "", 66, 126, 11, 14, kSetBuddyInt},
    {kNoId, kLabel, "Antenna Elevation Angle (degrees)", 72, 126, 113, 8, kGroup},
    {1060, kButton, "Sky", 188, 125, 28, 13, kTabStop},
    {1015, kEdit, "", 18, 144, 46, 13, kTabStop | kDigits},
    {1016, kSpin, "", 66, 144, 11, 14, kSetBuddyInt},
    {kNoId, kLabel, "RF Frequency of Test (MHz)", 72, 144, 91, 8, kGroup},
    {1017, kEdit, "", 18, 162, 46, 12, kTabStop},
    {1018, kSpin, "", 66, 162, 11, 14, 0},
    {kNoId, kLabel, "Delta Noise Power Measurement (dB)", 72, 162, 120, 8, kGroup},
    {1019, kButton, "Calculate G/T", 438, 138, 90, 24, kTabStop},
    {1020, kButton, "Add Test To Report", 432, 90, 102, 14, kTabStop},
    {1021, kButton, "View Report", 432, 108, 102, 14, kTabStop},
    {1023, kEdit, "", 12, 204, 240, 30, kTabStop | kMultiLine | kVScroll},
    {1048, kGroupBox, "Solar Flux Values", 300, 36, 120, 132, 0},
    {1024, kEdit, "", 312, 54, 40, 14, kTabStop | kDigits | kCustom},
    {1025, kEdit, "", 312, 72, 40, 14, kTabStop | kDigits | kCustom},
    {1026, kEdit, "", 312, 90, 40, 14, kTabStop | kDigits | kCustom},
    {1027, kEdit, "", 312, 108, 40, 14, kTabStop | kDigits | kCustom},
    {1028, kEdit, "", 312, 126, 40, 14, kTabStop | kDigits | kCustom},
    {1029, kEdit, "", 312, 144, 40, 14, kTabStop | kDigits | kCustom},
    {1042, kLabel, "@ 1415 MHz", 360, 54, 41, 8, kGroup},
    {1043, kLabel, "@ 2695 MHz", 360, 72, 41, 8, kGroup},
    {1044, kLabel, "@ 2800 MHz", 360, 90, 41, 8, kGroup},
    {1045, kLabel, "@ 4995 MHz", 360, 108, 41, 8, kGroup},
    {1046, kLabel, "@ 8800 MHz", 360, 126, 41, 8, kGroup},
    {1047, kLabel, "@ 15400 MHz", 360, 144, 45, 8, kGroup},
    {kNoId, kPicture, "141", 7, 7, 533, 25, 0},
    {1030, kButton, "Get Current Solar Flux", 432, 36, 102, 14, kTabStop},
    {1035, kButton, "Close Out Test Report", 432, 72, 102, 14, kTabStop},
    {1022, kEdit, "", 18, 180, 46, 13, kTabStop | kCustom},
    {1036, kSpin, "", 66, 180, 11, 14, 0},
    {1050, kLabel, "Fraction of MOON Illumination", 72, 180, 96, 8, kGroup},
    {kNoId, kGroupBox, "Polarization", 222, 126, 72, 42, 0},
    {1037, kRadio, "RHCP", 228, 138, 34, 10, kGroup},
    {1038, kRadio, "LHCP", 228, 150, 33, 10, 0},
    {1039, kEdit, "", 222, 180, 120, 12, kTabStop},
    {kNoId, kLabel, "Antenna Under Test ID", 348, 180, 75, 8, kGroup},
    {kNoId, kGroupBox, "G/T", 432, 126, 102, 60, 0},
    {kNoId, kGroupBox, "Transmitter", 144, 36, 72, 54, 0},
    {1051, kRadio, "ON", 150, 48, 26, 10, kGroup},
    {1052, kRadio, "OFF", 150, 60, 29, 10, 0},
    {1053, kRadio, "NO XMITTER", 150, 72, 57, 10, 0},
    {1054, kEdit, "", 438, 168, 40, 14, kTabStop | kCustom},
    {kNoId, kLabel, "dB/K", 486, 174, 16, 8, kGroup},
    {1055, kButton, "Use Previous Flux File", 432, 54, 102, 14, kTabStop},
    {1041, kEdit, "", 102, 57, 26, 12, kTabStop},
    {kNoId, kLabel, "BF =", 84, 60, 16, 8, kGroup},
    {1056, kEdit, "", 102, 82, 26, 12, kTabStop},
    {kNoId, kLabel, "BF =", 84, 84, 16, 8, kGroup},
    {1058, kList, "", 270, 204, 162, 25, kTabStop},
    {kNoId, kLabel, "Antenna ID List Selections", 438, 204, 84, 8, kGroup},
});

// Every edit of the form has an entry here, as do the antenna list and the "Sky" button, because
// their own text is empty or too short to explain them. Most names repeat the caption beside the
// field and must be changed along with it. The two beam factor edits share the caption "BF =", so
// their names add the antenna type to tell them apart.
constexpr std::pair<int, const char*> kAccessibleNames[] = {
    {1010, "Antenna Size (meters)"},
    {1013, "Antenna Elevation Angle (degrees)"},
    {1015, "RF Frequency of Test (MHz)"},
    {1017, "Delta Noise Power Measurement (dB)"},
    {1022, "Fraction of MOON Illumination"},
    {1039, "Antenna Under Test ID"},
    {1041, "Prime Focus BF"},
    {1056, "Cassegrain BF"},
    {1024, "@ 1415 MHz"},
    {1025, "@ 2695 MHz"},
    {1026, "@ 2800 MHz"},
    {1027, "@ 4995 MHz"},
    {1028, "@ 8800 MHz"},
    {1029, "@ 15400 MHz"},
    {1054, "G/T dB/K"},
    {1023, "Status"},
    {1058, "Antenna ID List Selections"},
    {1060, "Fill from the sky"},
};

} // namespace

// The span refers to the constant table itself, which lasts as long as the program, so the caller
// may keep it without copying.
std::span<const std::pair<int, const char*>> FormAccessibleNames() {
    return kAccessibleNames;
}

const qt_layer::DialogTemplate& FormTemplate() {
    // Built on the first call and shared by all later ones, so the returned reference stays valid.
    // The size is in the same units as the rows: the height of 234 is just the bottom edge of the
    // status edit (204 + 30), and the width of 549 leaves 9 to the right of the banner, which ends
    // at 7 + 533 = 540. A control placed lower or further right needs a larger size here.
    static const qt_layer::DialogTemplate kTemplate{101, 549, 234, kControls};
    return kTemplate;
}

} // namespace qlr
