#pragma once

// Dialogs described as data, the way resource templates describe them: one row per
// control in template order (which is also the Tab order), positions and sizes in
// dialog units.

#include <cstdint>
#include <span>

namespace qlr::qt_layer {

enum class ControlKind {
    GroupBox,
    RadioButton, // checks itself and unchecks the rest of its group when clicked
    Edit,
    UpDown, // spin arrows for the edit just before it in the template
    Label,
    PushButton,
    Picture, // a bitmap shown at its own size, centred, sunken
    ListBox,
    Icon, // the application icon
};

namespace flags {
inline constexpr std::uint32_t kGroup = 1u << 0;       // begins a new group
inline constexpr std::uint32_t kTabStop = 1u << 1;     // reached with Tab
inline constexpr std::uint32_t kDigits = 1u << 2;      // edit refuses typed non-digits
inline constexpr std::uint32_t kMultiLine = 1u << 3;   // edit with a vertical scroll bar
inline constexpr std::uint32_t kCustom = 1u << 4;      // made by the dialog's own factory
inline constexpr std::uint32_t kSetBuddyInt = 1u << 5; // up-down writes its position
inline constexpr std::uint32_t kDefault = 1u << 6;     // default push button
inline constexpr std::uint32_t kVScroll = 1u << 7;     // vertical scroll bar
} // namespace flags

inline constexpr int kNoId = -1;

struct ControlSpec {
    int id; // control number, kNoId for static decoration
    ControlKind kind;
    const char* text;        // caption; for a Picture, its bitmap resource number as text
    int x, y, width, height; // dialog units
    std::uint32_t flags;
};

struct DialogTemplate {
    int id;
    int width, height; // dialog units
    std::span<const ControlSpec> controls;
};

} // namespace qlr::qt_layer
