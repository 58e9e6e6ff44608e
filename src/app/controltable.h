#pragma once

#include <QFlags>

class QWidget;

// The window as designed: every control, its container and its place in twips.
enum class ControlKind { Frame, Picture, Label, TextBox, Button, CheckBox, ComboBox, ProgressBar };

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
};
Q_DECLARE_FLAGS(ControlStyles, ControlStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(ControlStyles)

struct ControlDesign
{
    const char *name;
    ControlKind kind;
    const char *container; // nullptr: the window's client area
    int left;
    int top;
    int width;
    int height;
    const char *caption;
    ControlStyles style;
};

// Creates every control of the table as a child of its container, named as in the table.
void buildControls(QWidget *form);
