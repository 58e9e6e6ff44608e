#include "app/controltable.h"

#include "app/look.h"
#include "app/toolkit.h"
#include "core/serialsettings.h"
#include "core/validation.h"
#include "links/tcpaddress.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include <span>
#include <type_traits>
#include <utility>

namespace {

using C = FormControls;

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

const QString kPanelStyle = QStringLiteral("Windows");
constexpr int kClientWidthTwips = 8385;
constexpr int kClientHeightTwips = 10650;

constexpr ControlStyles kBold = S::Bold;
constexpr ControlStyles kBoxedLabel = S::Border | S::Centred;

// clang-format off
const ControlDesign kControls[] = {
    {"Frame5", at<&C::Frame5>(), nullptr, 60, 90, 8265, 3075, "Communication Settings", kBold},
    {"chkCom(0)", item<&C::chkCom, 0>(), in<&C::Frame5>, 840, 240, 2325, 255, "Connect Via TCP", kBold},
    {"chkCom(1)", item<&C::chkCom, 1>(), in<&C::Frame5>, 4590, 270, 2325, 255, "Connect Via Serial", kBold},
    {"Frame1", at<&C::Frame1>(), in<&C::Frame5>, 180, 570, 3585, 2415, "TCP Settings", kBold},
    {"Picture1", at<&C::Picture1>(), in<&C::Frame1>, 150, 270, 3165, 825, "", S::BlackBack},
    {"Label6", at<&C::Label6>(), in<&C::Picture1>, 690, 30, 1725, 255, "Connection Status",
     S::CyanText | S::Centred | S::Bold | S::Underline},
    {"lblStat", at<&C::lblStat>(), in<&C::Picture1>, 90, 300, 2955, 255, "", S::GreenText | S::Centred | S::Bold},
    {"Label4", at<&C::Label4>(), in<&C::Frame1>, 390, 1170, 915, 315, "IP Address", kBoxedLabel},
    {"txtIP", at<&C::txtIP>(), in<&C::Frame1>, 1350, 1170, 1695, 315, kDefaultHost, S::Centred},
    {"Label5", at<&C::Label5>(), in<&C::Frame1>, 390, 1530, 915, 315, "TCP Port", kBoxedLabel},
    {"txtPort", at<&C::txtPort>(), in<&C::Frame1>, 1350, 1530, 1725, 315, kDefaultTcpPort, S::Centred},
    {"cmdConnect", at<&C::cmdConnect>(), in<&C::Frame1>, 780, 1890, 1005, 375, "Connect", {}},
    {"cmdClose", at<&C::cmdClose>(), in<&C::Frame1>, 1830, 1890, 1005, 375, "Close", S::Disabled},
    {"Frame2", at<&C::Frame2>(), in<&C::Frame5>, 3900, 570, 4185, 2415, "Serial Port Settings", kBold},
    {"Frame13", at<&C::Frame13>(), in<&C::Frame2>, 90, 240, 1065, 675, "Comm Port", {}},
    {"cmbPort", at<&C::cmbPort>(), in<&C::Frame13>, 180, 240, 735, 315, "", {}},
    {"Frame14", at<&C::Frame14>(), in<&C::Frame2>, 1200, 240, 1065, 675, "Baud Rate", {}},
    {"cmbRate", at<&C::cmbRate>(), in<&C::Frame14>, 90, 210, 915, 315, "", {}},
    {"Frame17", at<&C::Frame17>(), in<&C::Frame2>, 2310, 240, 1065, 675, "Parity", {}},
    {"cmbParity", at<&C::cmbParity>(), in<&C::Frame17>, 120, 210, 795, 315, "", {}},
    {"Frame15", at<&C::Frame15>(), in<&C::Frame2>, 120, 930, 1065, 675, "Byte Size", {}},
    {"cmbSize", at<&C::cmbSize>(), in<&C::Frame15>, 150, 210, 825, 315, "", {}},
    {"Frame16", at<&C::Frame16>(), in<&C::Frame2>, 1230, 930, 1065, 675, "Stop Bits", {}},
    {"cmbStop", at<&C::cmbStop>(), in<&C::Frame16>, 150, 210, 795, 315, "", {}},
    {"cmdPort", at<&C::cmdPort>(), in<&C::Frame2>, 2340, 1020, 1005, 555, "Apply", {}},
    {"Frame19", at<&C::Frame19>(), in<&C::Frame2>, 90, 1590, 2205, 645, "Port Status", {}},
    {"lblPort", at<&C::lblPort>(), in<&C::Frame19>, 180, 240, 1725, 315, "",
     S::BlackBack | S::CyanText | S::Border | S::Centred},

    {"Frame3", at<&C::Frame3>(), nullptr, 60, 3210, 8265, 2835, "Raw Data ", kBold},
    {"Frame4", at<&C::Frame4>(), in<&C::Frame3>, 120, 180, 7995, 1155, "Transmit", {}},
    {"lblTX", at<&C::lblTX>(), in<&C::Frame4>, 120, 180, 7335, 345, "", S::FixedPitch | S::Bold},
    {"lblTXHex", at<&C::lblTXHex>(), in<&C::Frame4>, 120, 570, 7305, 405, "", S::Wrap},
    {"Frame18", at<&C::Frame18>(), in<&C::Frame3>, 120, 1350, 7995, 1395, "Receive", {}},
    {"lblRX", at<&C::lblRX>(), in<&C::Frame18>, 120, 270, 7335, 315, "", S::FixedPitch | S::Bold},
    {"lblRXHex", at<&C::lblRXHex>(), in<&C::Frame18>, 120, 600, 7305, 435, "", S::Wrap},
    {"cmdClear", at<&C::cmdClear>(), in<&C::Frame18>, 210, 1020, 1725, 315, "Clear", S::Disabled},
    {"cmdGet", at<&C::cmdGet>(), in<&C::Frame18>, 1980, 1020, 1725, 315, "Get", S::Disabled},
    {"txtRX", at<&C::txtRX>(), in<&C::Frame18>, 3810, 1020, 3855, 285, "", {}},

    {"frameTake", at<&C::frameTake>(), nullptr, 60, 6090, 8265, 2385, "Take Command", kBold},
    {"frameSrcTake", at<&C::frameSrcTake>(), in<&C::frameTake>, 180, 210, 2595, 2055, "Source", {}},
    {"frameSrcInput", at<&C::frameSrcInput>(), in<&C::frameSrcTake>, 150, 240, 2295, 675, "Input", {}},
    {"cmbSRC", at<&C::cmbSRC>(), in<&C::frameSrcInput>, 570, 240, 1185, 315, "", {}},
    {"frameLevels", at<&C::frameLevels>(), in<&C::frameSrcTake>, 150, 960, 2295, 975, "Levels", {}},
    {"chkLevel(1)", item<&C::chkLevel, 1>(), in<&C::frameLevels>, 210, 330, 435, 195, "1", S::Ticked},
    {"chkLevel(2)", item<&C::chkLevel, 2>(), in<&C::frameLevels>, 630, 330, 435, 195, "2", S::Ticked},
    {"chkLevel(3)", item<&C::chkLevel, 3>(), in<&C::frameLevels>, 1080, 330, 435, 195, "3", S::Ticked},
    {"chkLevel(4)", item<&C::chkLevel, 4>(), in<&C::frameLevels>, 1500, 330, 435, 195, "4", {}},
    {"chkLevel(5)", item<&C::chkLevel, 5>(), in<&C::frameLevels>, 210, 570, 435, 195, "5", {}},
    {"chkLevel(6)", item<&C::chkLevel, 6>(), in<&C::frameLevels>, 630, 570, 435, 195, "6", {}},
    {"chkLevel(7)", item<&C::chkLevel, 7>(), in<&C::frameLevels>, 1080, 570, 435, 195, "7", {}},
    {"chkLevel(8)", item<&C::chkLevel, 8>(), in<&C::frameLevels>, 1500, 570, 435, 195, "8", {}},
    {"frameDesTake", at<&C::frameDesTake>(), in<&C::frameTake>, 2940, 210, 2805, 2055, "Destination", {}},
    {"frameDesOutput", at<&C::frameDesOutput>(), in<&C::frameDesTake>, 180, 270, 2295, 675, "Output", {}},
    {"cmbDES", at<&C::cmbDES>(), in<&C::frameDesOutput>, 570, 240, 1185, 315, "", {}},
    {"frameTakeAction", at<&C::frameTakeAction>(), in<&C::frameTake>, 5910, 210, 1875, 2025, "Action", {}},
    {"cmdTake", at<&C::cmdTake>(), in<&C::frameTakeAction>, 180, 300, 1485, 435, "Take", {}},

    {"frameDownload", at<&C::frameDownload>(), nullptr, 60, 8520, 8265, 2055, "Download Labels", kBold},
    {"frameSrc", at<&C::frameSrc>(), in<&C::frameDownload>, 240, 330, 2535, 1605, "Source Names", {}},
    {"lblSrcStart", at<&C::lblSrcStart>(), in<&C::frameSrc>, 120, 300, 1275, 315, "Start Source", kBoxedLabel},
    {"cmbSrcStart", at<&C::cmbSrcStart>(), in<&C::frameSrc>, 1410, 300, 1005, 315, "", {}},
    {"lblSrcEnd", at<&C::lblSrcEnd>(), in<&C::frameSrc>, 120, 660, 1275, 315, "End Source", kBoxedLabel},
    {"cmbSrcEnd", at<&C::cmbSrcEnd>(), in<&C::frameSrc>, 1410, 660, 1005, 315, "", {}},
    {"cmdSrcDownload", at<&C::cmdSrcDownload>(), in<&C::frameSrc>, 540, 1050, 1305, 345, "Download", {}},
    {"frameDes", at<&C::frameDes>(), in<&C::frameDownload>, 2880, 330, 2535, 1605, "Destination Names", {}},
    {"lblDesStart", at<&C::lblDesStart>(), in<&C::frameDes>, 120, 300, 1275, 315, "Start Destination", kBoxedLabel},
    {"cmbDesStart", at<&C::cmbDesStart>(), in<&C::frameDes>, 1410, 300, 1005, 315, "", {}},
    {"lblDesEnd", at<&C::lblDesEnd>(), in<&C::frameDes>, 120, 660, 1275, 315, "End Destination", kBoxedLabel},
    {"cmbDesEnd", at<&C::cmbDesEnd>(), in<&C::frameDes>, 1410, 660, 1005, 315, "", {}},
    {"cmdDesDownload", at<&C::cmdDesDownload>(), in<&C::frameDes>, 540, 1050, 1305, 345, "Download", {}},
    {"frameMakeRTR", at<&C::frameMakeRTR>(), in<&C::frameDownload>, 5550, 330, 2565, 1545, "Make Router Files", {}},
    {"cmdMakeRTR", at<&C::cmdMakeRTR>(), in<&C::frameMakeRTR>, 270, 330, 2025, 705, "Make RTR Files", {}},
    {"progBar", at<&C::progBar>(), in<&C::frameMakeRTR>, 120, 1140, 2355, 315, "", {}},
};
// clang-format on
// Every member of FormControls is a control pointer, and each is filled by one row; element 0 of
// the level boxes is not a control.
static_assert(std::size(kControls) == sizeof(FormControls) / sizeof(QWidget *) - 1,
              "a member of FormControls has no row in the control table, or a row too many");

// What a screen reader calls the controls whose caption does not name them: boxes and lists named
// by the label or frame beside them. The status and traffic labels are not named: a screen
// reader reads their caption, which is their value, and their description says what they are.
struct AccessibleName
{
    Container control;
    const char *name;
};
const AccessibleName kAccessibleNames[] = {
    {in<&C::Picture1>, "Connection status panel"},
    {in<&C::txtIP>, "IP Address"},
    {in<&C::txtPort>, "TCP Port"},
    {in<&C::cmbPort>, "Comm Port"},
    {in<&C::cmbRate>, "Baud Rate"},
    {in<&C::cmbParity>, "Parity"},
    {in<&C::cmbSize>, "Byte Size"},
    {in<&C::cmbStop>, "Stop Bits"},
    {in<&C::txtRX>, "Last received chunk"},
    {in<&C::frameSrcInput>, "Source input"}, // its caption alone says "Input"
    {in<&C::cmbSRC>, "Source input"},
    {in<&C::frameDesOutput>, "Destination output"},
    {in<&C::cmbDES>, "Destination output"},
    {in<&C::cmbSrcStart>, "Start Source"},
    {in<&C::cmbSrcEnd>, "End Source"},
    {in<&C::cmbDesStart>, "Start Destination"},
    {in<&C::cmbDesEnd>, "End Destination"},
    {in<&C::progBar>, "Duplicate check progress"},
};

// What the labels that show a value are, for a screen reader (their name is the value).
const AccessibleName kAccessibleDescriptions[] = {
    {in<&C::lblStat>, "Connection status"}, {in<&C::lblPort>, "Port status"},
    {in<&C::lblTX>, "Transmitted text"},    {in<&C::lblTXHex>, "Transmitted hex"},
    {in<&C::lblRX>, "Received text"},       {in<&C::lblRXHex>, "Received hex"},
};

// Labels that name the box or list beside them. On Linux a list's accessible name is its value,
// and a screen reader names it by the label or frame it is "labelled by": these, or its frame.
struct Buddy
{
    QLabel *C::*label;
    Container buddy;
};
const Buddy kBuddies[] = {
    {&C::Label4, in<&C::txtIP>},
    {&C::Label5, in<&C::txtPort>},
    {&C::lblSrcStart, in<&C::cmbSrcStart>},
    {&C::lblSrcEnd, in<&C::cmbSrcEnd>},
    {&C::lblDesStart, in<&C::cmbDesStart>},
    {&C::lblDesEnd, in<&C::cmbDesEnd>},
};

// Drop-down lists whose items are part of the design.
struct DesignItems
{
    QComboBox *C::*list;
    std::span<const char *const> items;
};
const DesignItems kDesignItems[] = {
    {&C::cmbRate, serialchoices::kRates},
    {&C::cmbParity, serialchoices::kParities},
    {&C::cmbSize, serialchoices::kDataBits},
    {&C::cmbStop, serialchoices::kStopBits},
};
// The design font is narrower than the sans serifs found on Linux; 7.5 pt keeps every caption
// inside its designed width. Windows' dialog font is as narrow, at the design's 8 pt.
#if defined(Q_OS_WIN)
constexpr qreal kFontPoints = 8;
#else
constexpr qreal kFontPoints = 7.5;
#endif
constexpr qreal kFixedFontPoints = 7;
// Lists size themselves for this many characters instead of measuring every item.
constexpr int kListMinimumChars = 4;

// A drop-down list that builds its popup (frame, list view, scroll bars) when it is first opened
// or asked for its size, not at start-up: the size policy that keeps it from measuring every item
// is applied then, since applying it builds the popup too.
class LazyList : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        prepare();
        // A popup made while its list is disabled does not inherit that, being a window: disable
        // it as a child, so that it follows the list again when the list is enabled.
        if (QWidget *popup = view()->window(); !isEnabled() && popup->isEnabled()) {
            popup->setEnabled(false);
            popup->setAttribute(Qt::WA_ForceDisabled, false);
        }
        QComboBox::showPopup();
    }
    QSize sizeHint() const override
    {
        prepare();
        return QComboBox::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        prepare();
        return QComboBox::minimumSizeHint();
    }

private:
    void prepare() const
    {
        if (std::exchange(m_prepared, true)) {
            return;
        }
        auto *self = const_cast<LazyList *>(this);
        self->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        self->setMinimumContentsLength(kListMinimumChars);
    }

    mutable bool m_prepared = false;
};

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
        return; // the inherited palette is the design's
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

QWidget *create(const ControlDesign &design, QWidget *container)
{
    const QString caption = QString::fromLatin1(design.caption);
    const Qt::Alignment align = design.style.testFlag(S::Centred)
                                    ? Qt::Alignment(Qt::AlignCenter)
                                    : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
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
        auto *label = new QLabel(caption, container);
        // Labels show router traffic and status: plain text, never markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(align);
        label->setWordWrap(design.style.testFlag(S::Wrap));
        if (design.style.testFlag(S::Border)) {
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
        }
        return label;
    }
    case K::TextBox: {
        auto *edit = new QLineEdit(caption, container);
        edit->setAlignment(align);
        return edit;
    }
    case K::Button:
        return new QPushButton(caption, container);
    case K::CheckBox: {
        auto *box = new QCheckBox(caption, container);
        box->setChecked(design.style.testFlag(S::Ticked));
        return box;
    }
    case K::ComboBox:
        return new LazyList(container);
    case K::ProgressBar: {
        auto *bar = new QProgressBar(container);
        bar->setRange(0, tables::kProgressSteps);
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
    if (QApplication::style()->name().compare(kPanelStyle, Qt::CaseInsensitive) != 0) {
        if (QStyle *style = QStyleFactory::create(kPanelStyle)) {
            QApplication::setStyle(style);
        }
    }
    form->setFixedSize(toolkit::px(kClientWidthTwips), toolkit::px(kClientHeightTwips));
    for (const ControlDesign &design : kControls) {
        QWidget *container = design.container ? design.container(controls) : form;
        Q_ASSERT(container);
        QWidget *widget = create(design, container);
        widget->setObjectName(QLatin1String(design.name));
        // A font already inherited is not set again: setting one makes a list build its popup.
        if (const QFont font = fontFor(design.style); font != container->font()) {
            widget->setFont(font);
        }
        colour(widget, design.style);
        widget->setGeometry(toolkit::px(design.left), toolkit::px(design.top),
                            toolkit::px(design.width), toolkit::px(design.height));
        widget->setEnabled(!design.style.testFlag(S::Disabled));
        design.slot.fill(controls, widget);
    }
    for (const AccessibleName &named : kAccessibleNames) {
        named.control(controls)->setAccessibleName(QLatin1String(named.name));
    }
    for (const AccessibleName &described : kAccessibleDescriptions) {
        described.control(controls)->setAccessibleDescription(QLatin1String(described.name));
    }
    for (const Buddy &pair : kBuddies) {
        (controls.*pair.label)->setBuddy(pair.buddy(controls));
    }
    for (const DesignItems &design : kDesignItems) {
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

std::vector<QWidget *> FormControls::tcpGroup() const
{
    return {Frame1, Picture1, Label6,  lblStat,    Label4,
            txtIP,  Label5,   txtPort, cmdConnect, cmdClose};
}

std::vector<QWidget *> FormControls::serialGroup() const
{
    return {Frame2,  Frame13, Frame14, Frame17,   Frame15, Frame16, cmdPort,
            Frame19, cmbPort, cmbRate, cmbParity, cmbSize, cmbStop, lblPort};
}

std::vector<QWidget *> FormControls::routerControlSet() const
{
    return {
        frameTake,      frameDownload,  lblSrcStart,  lblSrcEnd,    lblDesStart,   lblDesEnd,
        frameSrc,       frameDes,       cmbSrcStart,  cmbSrcEnd,    cmbDesStart,   cmbDesEnd,
        cmdSrcDownload, cmdDesDownload, frameSrcTake, frameDesTake, frameSrcInput, frameDesOutput,
        cmbSRC,         cmbDES,         frameLevels,  chkLevel[1],  chkLevel[2],   chkLevel[3],
        chkLevel[4],    chkLevel[5],    chkLevel[6],  chkLevel[7],  chkLevel[8],   frameTakeAction,
        frameMakeRTR,   cmdMakeRTR,     progBar,      Frame4,       Frame18,       Frame3};
}

std::vector<QGroupBox *> FormControls::outerFrames() const
{
    return {Frame5, Frame3, frameTake, frameDownload};
}

std::vector<QComboBox *> FormControls::numberLists() const
{
    return {cmbSRC, cmbDES, cmbSrcStart, cmbSrcEnd, cmbDesStart, cmbDesEnd};
}

#include "controltable.moc"
