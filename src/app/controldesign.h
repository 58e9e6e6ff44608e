#pragma once

// The types of the control table's rows, shared by the table, the widget factory and the
// accessibility tables of the window.
#include "app/controltable.h"

#include <QFlags>

#include <span>
#include <type_traits>
#include <utility>

namespace controldesign {

using C = FormControls;

enum class ControlKind {
    Frame,
    Picture,
    Label,
    TextBox,
    ChunkBox,
    Button,
    CheckBox,
    ComboBox,
    ProgressBar
};

enum class ControlStyle {
    Plain = 0,
    Bold = 1 << 0,
    Underline = 1 << 1,
    Border = 1 << 2,
    Centred = 1 << 3,
    Disabled = 1 << 4,
    Ticked = 1 << 5,
    CyanText = 1 << 6,
    GreenText = 1 << 7,
    BlackBack = 1 << 8,
    FixedPitch = 1 << 9,
    Wrap = 1 << 10,
    Selectable = 1 << 11,
};
Q_DECLARE_FLAGS(ControlStyles, ControlStyle)

using K = ControlKind;
using S = ControlStyle;

// A control's member in FormControls; its type gives the control's kind.
struct ControlSlot
{
    ControlKind kind;
    void (*fill)(C &controls, QWidget *widget);
};
using Container = QWidget *(*)(const C &controls);

template <typename T> constexpr ControlKind kindOf()
{
    if constexpr (std::is_same_v<T, QGroupBox>) {
        return K::Frame;
    } else if constexpr (std::is_same_v<T, QLabel>) {
        return K::Label;
    } else if constexpr (std::is_same_v<T, QLineEdit>) {
        return K::TextBox;
    } else if constexpr (std::is_same_v<T, ChunkBox>) {
        return K::ChunkBox;
    } else if constexpr (std::is_same_v<T, QPushButton>) {
        return K::Button;
    } else if constexpr (std::is_same_v<T, QCheckBox>) {
        return K::CheckBox;
    } else if constexpr (std::is_same_v<T, QComboBox>) {
        return K::ComboBox;
    } else if constexpr (std::is_same_v<T, QProgressBar>) {
        return K::ProgressBar;
    } else {
        static_assert(std::is_same_v<T, QWidget>);
        return K::Picture;
    }
}

// A plain member.
template <auto Member> constexpr ControlSlot at()
{
    using T = std::remove_pointer_t<std::remove_cvref_t<decltype(std::declval<C &>().*Member)>>;
    return {kindOf<T>(),
            [](C &controls, QWidget *widget) { controls.*Member = static_cast<T *>(widget); }};
}

// An element of an indexed control array.
template <auto Member, size_t Index> constexpr ControlSlot item()
{
    using T =
        std::remove_pointer_t<std::remove_cvref_t<decltype((std::declval<C &>().*Member)[Index])>>;
    return {kindOf<T>(), [](C &controls, QWidget *widget) {
                (controls.*Member)[Index] = static_cast<T *>(widget);
            }};
}

// A control by its member: the container a row's control is placed in (filled by an earlier
// row), or the control a table after the rows speaks of.
template <auto Member> QWidget *in(const C &controls)
{
    return controls.*Member;
}

struct ControlDesign
{
    const char *name;
    ControlSlot slot;
    Container container; // nullptr: the window's client area
    int left;
    int top;
    int width;
    int height;
    const char *caption;
    ControlStyles style;
};

// Drop-down lists whose items are part of the design.
struct DesignItems
{
    QComboBox *C::*list;
    std::span<const char *const> items;
};

// A name or description for a screen reader, of the control a member holds.
struct AccessibleName
{
    Container control;
    const char *name;
};

// A label that names the box or list beside it.
struct Buddy
{
    QLabel *C::*label;
    Container buddy;
};

inline constexpr int kClientWidthTwips = 8385;
inline constexpr int kClientHeightTwips = 10650;

// The rows, in creation order (a container before what it holds), and the design's list items.
std::span<const ControlDesign> controlDesigns();
std::span<const DesignItems> designItems();

// Names, describes and pairs with their labels the controls a screen reader needs told.
void describeControls(const FormControls &controls);

} // namespace controldesign

Q_DECLARE_OPERATORS_FOR_FLAGS(controldesign::ControlStyles)
