#include "controltable.h"

#include "platform/toolkit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <array>

namespace {

using K = ControlKind;
using S = ControlStyle;

constexpr ControlStyles kBold = S::Bold;
constexpr ControlStyles kBoxedLabel = S::Border | S::Centred;

// clang-format off
const ControlDesign kControls[] = {
    {"Frame5", K::Frame, nullptr, 60, 90, 8265, 3075, "Communication Settings", kBold},
    {"chkCom(0)", K::CheckBox, "Frame5", 840, 240, 2325, 255, "Connect Via TCP", kBold},
    {"chkCom(1)", K::CheckBox, "Frame5", 4590, 270, 2325, 255, "Connect Via Serial", kBold},
    {"Frame1", K::Frame, "Frame5", 180, 570, 3585, 2415, "TCP Settings", kBold},
    {"Picture1", K::Picture, "Frame1", 150, 270, 3165, 825, "", S::BlackBack},
    {"Label6", K::Label, "Picture1", 690, 30, 1725, 255, "Connection Status",
     S::CyanText | S::Centred | S::Bold | S::Underline},
    {"lblStat", K::Label, "Picture1", 90, 300, 2955, 255, "", S::GreenText | S::Centred | S::Bold},
    {"Label4", K::Label, "Frame1", 390, 1170, 915, 315, "IP Address", kBoxedLabel},
    {"txtIP", K::TextBox, "Frame1", 1350, 1170, 1695, 315, "127.0.0.1", S::Centred},
    {"Label5", K::Label, "Frame1", 390, 1530, 915, 315, "TCP Port", kBoxedLabel},
    {"txtPort", K::TextBox, "Frame1", 1350, 1530, 1725, 315, "23", S::Centred},
    {"cmdConnect", K::Button, "Frame1", 780, 1890, 1005, 375, "Connect", {}},
    {"cmdClose", K::Button, "Frame1", 1830, 1890, 1005, 375, "Close", S::Disabled},
    {"Frame2", K::Frame, "Frame5", 3900, 570, 4185, 2415, "Serial Port Settings", kBold},
    {"Frame13", K::Frame, "Frame2", 90, 240, 1065, 675, "Comm Port", {}},
    {"cmbPort", K::ComboBox, "Frame13", 180, 240, 735, 315, "", {}},
    {"Frame14", K::Frame, "Frame2", 1200, 240, 1065, 675, "Baud Rate", {}},
    {"cmbRate", K::ComboBox, "Frame14", 90, 210, 915, 315, "", {}},
    {"Frame17", K::Frame, "Frame2", 2310, 240, 1065, 675, "Parity", {}},
    {"cmbParity", K::ComboBox, "Frame17", 120, 210, 795, 315, "", {}},
    {"Frame15", K::Frame, "Frame2", 120, 930, 1065, 675, "Byte Size", {}},
    {"cmbSize", K::ComboBox, "Frame15", 150, 210, 825, 315, "", {}},
    {"Frame16", K::Frame, "Frame2", 1230, 930, 1065, 675, "Stop Bits", {}},
    {"cmbStop", K::ComboBox, "Frame16", 150, 210, 795, 315, "", {}},
    {"cmdPort", K::Button, "Frame2", 2340, 1020, 1005, 555, "Apply", {}},
    {"Frame19", K::Frame, "Frame2", 90, 1590, 2205, 645, "Port Status", {}},
    {"lblPort", K::Label, "Frame19", 180, 240, 1725, 315, "",
     S::BlackBack | S::CyanText | S::Border | S::Centred},

    {"Frame3", K::Frame, nullptr, 60, 3210, 8265, 2835, "Raw Data ", kBold},
    {"Frame4", K::Frame, "Frame3", 120, 180, 7995, 1155, "Transmit", {}},
    {"lblTX", K::Label, "Frame4", 120, 180, 7335, 345, "", S::FixedPitch | S::Bold},
    {"lblTXHex", K::Label, "Frame4", 120, 570, 7305, 405, "", S::Wrap},
    {"Frame18", K::Frame, "Frame3", 120, 1350, 7995, 1395, "Receive", {}},
    {"lblRX", K::Label, "Frame18", 120, 270, 7335, 315, "", S::FixedPitch | S::Bold},
    {"lblRXHex", K::Label, "Frame18", 120, 600, 7305, 435, "", S::Wrap},
    {"cmdClear", K::Button, "Frame18", 210, 1020, 1725, 315, "Clear", S::Disabled},
    {"cmdGet", K::Button, "Frame18", 1980, 1020, 1725, 315, "Get", S::Disabled},
    {"txtRX", K::TextBox, "Frame18", 3810, 1020, 3855, 285, "", {}},

    {"frameTake", K::Frame, nullptr, 60, 6090, 8265, 2385, "Take Command", kBold},
    {"frameSrcTake", K::Frame, "frameTake", 180, 210, 2595, 2055, "Source", {}},
    {"frameSrcInput", K::Frame, "frameSrcTake", 150, 240, 2295, 675, "Input", {}},
    {"cmbSRC", K::ComboBox, "frameSrcInput", 570, 240, 1185, 315, "", {}},
    {"frameLevels", K::Frame, "frameSrcTake", 150, 960, 2295, 975, "Levels", {}},
    {"chkLevel(1)", K::CheckBox, "frameLevels", 210, 330, 435, 195, "1", S::Ticked},
    {"chkLevel(2)", K::CheckBox, "frameLevels", 630, 330, 435, 195, "2", S::Ticked},
    {"chkLevel(3)", K::CheckBox, "frameLevels", 1080, 330, 435, 195, "3", S::Ticked},
    {"chkLevel(4)", K::CheckBox, "frameLevels", 1500, 330, 435, 195, "4", {}},
    {"chkLevel(5)", K::CheckBox, "frameLevels", 210, 570, 435, 195, "5", {}},
    {"chkLevel(6)", K::CheckBox, "frameLevels", 630, 570, 435, 195, "6", {}},
    {"chkLevel(7)", K::CheckBox, "frameLevels", 1080, 570, 435, 195, "7", {}},
    {"chkLevel(8)", K::CheckBox, "frameLevels", 1500, 570, 435, 195, "8", {}},
    {"frameDesTake", K::Frame, "frameTake", 2940, 210, 2805, 2055, "Destination", {}},
    {"frameDesOutput", K::Frame, "frameDesTake", 180, 270, 2295, 675, "Output", {}},
    {"cmbDES", K::ComboBox, "frameDesOutput", 570, 240, 1185, 315, "", {}},
    {"frameTakeAction", K::Frame, "frameTake", 5910, 210, 1875, 2025, "Action", {}},
    {"cmdTake", K::Button, "frameTakeAction", 180, 300, 1485, 435, "Take", {}},

    {"frameDownload", K::Frame, nullptr, 60, 8520, 8265, 2055, "Download Labels", kBold},
    {"frameSrc", K::Frame, "frameDownload", 240, 330, 2535, 1605, "Source Names", {}},
    {"lblSrcStart", K::Label, "frameSrc", 120, 300, 1275, 315, "Start Source", kBoxedLabel},
    {"cmbSrcStart", K::ComboBox, "frameSrc", 1410, 300, 1005, 315, "", {}},
    {"lblSrcEnd", K::Label, "frameSrc", 120, 660, 1275, 315, "End Source", kBoxedLabel},
    {"cmbSrcEnd", K::ComboBox, "frameSrc", 1410, 660, 1005, 315, "", {}},
    {"cmdSrcDownload", K::Button, "frameSrc", 540, 1050, 1305, 345, "Download", {}},
    {"frameDes", K::Frame, "frameDownload", 2880, 330, 2535, 1605, "Destination Names", {}},
    {"lblDesStart", K::Label, "frameDes", 120, 300, 1275, 315, "Start Destination", kBoxedLabel},
    {"cmbDesStart", K::ComboBox, "frameDes", 1410, 300, 1005, 315, "", {}},
    {"lblDesEnd", K::Label, "frameDes", 120, 660, 1275, 315, "End Destination", kBoxedLabel},
    {"cmbDesEnd", K::ComboBox, "frameDes", 1410, 660, 1005, 315, "", {}},
    {"cmdDesDownload", K::Button, "frameDes", 540, 1050, 1305, 345, "Download", {}},
    {"frameMakeRTR", K::Frame, "frameDownload", 5550, 330, 2565, 1545, "Make Router Files", {}},
    {"cmdMakeRTR", K::Button, "frameMakeRTR", 270, 330, 2025, 705, "Make RTR Files", {}},
    {"progBar", K::ProgressBar, "frameMakeRTR", 120, 1140, 2355, 315, "", {}},
};
// clang-format on

// Drop-down lists whose items are part of the design.
struct DesignItems
{
    const char *list;
    std::initializer_list<const char *> items;
};
const DesignItems kDesignItems[] = {
    {"cmbRate", {"300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400"}},
    {"cmbParity", {"None", "Odd", "Even"}},
    {"cmbSize", {"6", "7", "8"}},
    {"cmbStop", {"1", "1.5", "2"}},
};

constexpr int kProgressMax = 1024;
// The design font is narrower than the sans serifs found here; 7.5 pt keeps every caption inside
// its designed width.
constexpr qreal kFontPoints = 7.5;
constexpr qreal kFixedFontPoints = 7;
// Lists size themselves for this many characters instead of measuring every item.
constexpr int kListMinimumChars = 4;

QFont fontFor(ControlStyles style)
{
    QFont font = style.testFlag(S::FixedPitch) ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                                               : QFont(QStringLiteral("Sans Serif"));
    font.setStyleHint(style.testFlag(S::FixedPitch) ? QFont::TypeWriter : QFont::SansSerif);
    font.setPointSizeF(style.testFlag(S::FixedPitch) ? kFixedFontPoints : kFontPoints);
    font.setBold(style.testFlag(S::Bold));
    font.setUnderline(style.testFlag(S::Underline));
    return font;
}

void colour(QWidget *widget, ControlStyles style)
{
    QPalette palette = widget->palette();
    if (style.testFlag(S::CyanText)) {
        palette.setColor(QPalette::WindowText, QColor(0, 255, 255));
    }
    if (style.testFlag(S::GreenText)) {
        palette.setColor(QPalette::WindowText, QColor(0, 255, 0));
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
    switch (design.kind) {
    case K::Frame: {
        // The window paints the face colour behind its outer frames in one go.
        return new QGroupBox(caption, container);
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
    case K::ComboBox: {
        auto *list = new QComboBox(container);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(kListMinimumChars);
        return list;
    }
    case K::ProgressBar: {
        auto *bar = new QProgressBar(container);
        bar->setRange(0, kProgressMax);
        bar->setValue(0);
        bar->setTextVisible(false);
        return bar;
    }
    }
    return nullptr;
}

} // namespace

void buildControls(QWidget *form)
{
    QHash<QByteArray, QWidget *> byName;
    for (const ControlDesign &design : kControls) {
        QWidget *container = design.container ? byName.value(design.container) : form;
        Q_ASSERT(container);
        QWidget *widget = create(design, container);
        widget->setObjectName(QLatin1String(design.name));
        widget->setFont(fontFor(design.style));
        colour(widget, design.style);
        widget->setGeometry(toolkit::px(design.left), toolkit::px(design.top),
                            toolkit::px(design.width), toolkit::px(design.height));
        widget->setEnabled(!design.style.testFlag(S::Disabled));
        byName.insert(design.name, widget);
    }
    for (const DesignItems &design : kDesignItems) {
        auto *list = qobject_cast<QComboBox *>(byName.value(design.list));
        Q_ASSERT(list);
        for (const char *item : design.items) {
            list->addItem(QLatin1String(item));
        }
        list->setCurrentIndex(-1);
    }
}
