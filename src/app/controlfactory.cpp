// Builds the window's controls from the control table: fonts, colours and each kind's widget.
#include "app/controldesign.h"

#include "app/chunkbox.h"
#include "app/lazylist.h"
#include "app/look.h"
#include "app/toolkit.h"
#include "core/validation.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

using namespace controldesign;

namespace {

// The design font is narrower than the sans serifs found on Linux; 7.5 pt keeps every caption
// inside its designed width. Windows' dialog font is as narrow, at the design's 8 pt.
#if defined(Q_OS_WIN)
constexpr qreal kFontPoints = 8;
#else
constexpr qreal kFontPoints = 7.5;
#endif
constexpr qreal kFixedFontPoints = 7;

// The proportional face. Windows has no family of that name and Qt would pick any installed one
// for it (under Wine a maths font, whose line height puts a text box's text outside the box):
// there the system's own dialog font is the design's.
QFont proportionalFont()
{
#if defined(Q_OS_WIN)
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
#else
    return QFont(QStringLiteral("Sans Serif"));
#endif
}

QFont fontFor(ControlStyles style)
{
    QFont font = style.testFlag(S::FixedPitch) ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                               : proportionalFont();
    font.setStyleHint(style.testFlag(S::FixedPitch) ? QFont::TypeWriter : QFont::SansSerif);
    font.setPointSizeF(style.testFlag(S::FixedPitch) ? kFixedFontPoints : kFontPoints);
    font.setBold(style.testFlag(S::Bold));
    font.setUnderline(style.testFlag(S::Underline));
    return font;
}

void colour(QWidget *widget, ControlStyles style)
{
    if (!(style & (S::CyanText | S::GreenText | S::BlackBack))) {
        return; // the window's palette, as every other control has it
    }
    QPalette palette = widget->palette();
    if (style.testFlag(S::CyanText)) {
        palette.setColor(QPalette::WindowText, kCyan);
    }
    if (style.testFlag(S::GreenText)) {
        palette.setColor(QPalette::WindowText, kGreen);
    }
    if (style.testFlag(S::BlackBack)) {
        palette.setColor(QPalette::Window, Qt::black);
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

// A boxed caption wider than its box (the design's font is narrower than the sans serifs here) is
// set a little smaller until it fits with a margin, rather than being cut by the box at both ends.
void fitBoxedCaption(QLabel *label)
{
    constexpr int kMarginPixels = 2;
    constexpr qreal kStepPoints = 0.25;
    constexpr qreal kSmallestPoints = 6;
    QFont font = label->font();
    const int room = label->contentsRect().width() - 2 * kMarginPixels;
    while (QFontMetrics(font).horizontalAdvance(label->text()) > room &&
           font.pointSizeF() - kStepPoints >= kSmallestPoints) {
        font.setPointSizeF(font.pointSizeF() - kStepPoints);
    }
    if (font != label->font()) {
        label->setFont(font);
    }
}

QWidget *create(const ControlDesign &design, QWidget *container)
{
    const QString caption = QString::fromLatin1(design.caption);
    const Qt::Alignment across =
        design.style.testFlag(S::Centred) ? Qt::AlignHCenter : Qt::AlignLeft;
    switch (design.slot.kind) {
    case K::Frame: {
        // The window paints the face colour behind its outer frames in one go.
        auto *frame = new QGroupBox(caption, container);
        // Left alone, a screen reader names a frame after the frame around it.
        frame->setAccessibleName(caption);
        return frame;
    }
    case K::Picture:
        return new QWidget(container);
    case K::Label: {
        // Traffic can be selected and copied, so that a fault can be reported byte for byte.
        auto *label = design.style.testFlag(S::Selectable)
                          ? new toolkit::SelectableLabel(caption, container)
                          : new QLabel(caption, container);
        // Labels show router traffic and status: plain text, never markup.
        label->setTextFormat(Qt::PlainText);
        // A label's text starts at the top; what does not fit is cut at the bottom.
        label->setAlignment(across | Qt::AlignTop);
        label->setWordWrap(design.style.testFlag(S::Wrap));
        if (design.style.testFlag(S::Border)) {
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
        }
        return label;
    }
    case K::TextBox: {
        auto *edit = new QLineEdit(caption, container);
        edit->setAlignment(across | Qt::AlignVCenter);
        return edit;
    }
    case K::ChunkBox:
        return new ChunkBox(container);
    case K::Button:
        return new toolkit::Button(caption, container);
    case K::CheckBox: {
        auto *box = new QCheckBox(caption, container);
        box->setChecked(design.style.testFlag(S::Ticked));
        return box;
    }
    case K::ComboBox:
        return new LazyList(container);
    case K::ProgressBar: {
        auto *bar = new QProgressBar(container);
        bar->setRange(0, kProgressSteps);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    }
    return nullptr;
}

} // namespace

void buildControls(QWidget *form, FormControls &controls)
{
    form->setFixedSize(toolkit::px(kClientWidthTwips), toolkit::px(kClientHeightTwips));
    for (const ControlDesign &design : controlDesigns()) {
        QWidget *container = design.container ? design.container(controls) : form;
        Q_ASSERT(container);
        QWidget *widget = create(design, container);
        widget->setObjectName(QLatin1String(design.name));
        const bool showsTraffic =
            design.style.testFlag(S::Selectable) || design.slot.kind == K::ChunkBox;
        QFont font = fontFor(design.style);
        // Traffic is shown character for character: no ligature joins two of a router's bytes
        // into one glyph. Unshaped text is also far cheaper to lay out 25 times a second.
        if (showsTraffic) {
            font.setStyleStrategy(QFont::PreferNoShaping);
        }
        // A font already inherited is not set again: setting one makes a list build its popup.
        if (font != container->font()) {
            widget->setFont(font);
        }
        colour(widget, design.style);
        widget->setGeometry(toolkit::px(design.left), toolkit::px(design.top),
                            toolkit::px(design.width), toolkit::px(design.height));
        if (showsTraffic) {
            // A label of fixed size asks nothing of its frame's layout for each new text.
            widget->setFixedSize(widget->size());
            // The traffic labels sit in an outer frame, which paintForm() fills with the face
            // colour; a label paints its own background in that.
            widget->setBackgroundRole(QPalette::Button);
        }
        widget->setEnabled(!design.style.testFlag(S::Disabled));
        if (design.slot.kind == K::Label && design.style.testFlag(S::Border)) {
            fitBoxedCaption(static_cast<QLabel *>(widget));
        }
        design.slot.fill(controls, widget);
    }
    describeControls(controls);
    for (const DesignItems &design : designItems()) {
        QComboBox *list = controls.*design.list;
        for (const char *item : design.items) {
            list->addItem(QLatin1String(item));
        }
        list->setCurrentIndex(-1);
    }
}

void paintForm(QWidget *form, const FormControls &controls)
{
    QPainter painter(form);
    painter.fillRect(form->rect(), kWindowColour);
    for (const QGroupBox *frame : controls.outerFrames()) {
        painter.fillRect(frame->geometry(), form->palette().color(QPalette::Button));
    }
}
