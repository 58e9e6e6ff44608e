// The window as designed: every control with its container, place, size, caption and style, the
// design's list items, and the groups of controls the handlers switch together.
#include "app/controldesign.h"

#include "app/chunkbox.h"
#include "core/serialsettings.h"
#include "links/tcpaddress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <iterator>

namespace controldesign {
namespace {

// The style column speaks for its own row alone. buildControls() compares the font a row's style
// gives with its container's font and sets it where they differ, so Frame4, with an empty style
// inside the bold Frame3, is set back to the regular weight. A control that should look bold in a
// bold frame needs the flag in its own row.
constexpr ControlStyles kBold = S::Bold;
// The border does more than draw a box: it also makes buildControls() shrink the caption in steps
// of 0.25 pt until it fits, down to 6 pt at the least. From 7.5 pt that is at most six steps. This
// happens once, with the caption of the row; a text set later is not fitted.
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
    {"lblTX", at<&C::lblTX>(), in<&C::Frame4>, 120, 180, 7335, 345, "", S::FixedPitch | S::Bold | S::Selectable},
    {"lblTXHex", at<&C::lblTXHex>(), in<&C::Frame4>, 120, 570, 7305, 405, "", S::Wrap | S::Selectable},
    {"Frame18", at<&C::Frame18>(), in<&C::Frame3>, 120, 1350, 7995, 1395, "Receive", {}},
    {"lblRX", at<&C::lblRX>(), in<&C::Frame18>, 120, 270, 7335, 315, "", S::FixedPitch | S::Bold | S::Selectable},
    {"lblRXHex", at<&C::lblRXHex>(), in<&C::Frame18>, 120, 600, 7305, 435, "", S::Wrap | S::Selectable},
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

// buildControls() reads these after the last row of kControls, because the list pointers are null
// until their rows have been created. It then sets the index to -1: a combo box selects its first
// item by itself when it is added, and these lists must start with no choice made. The port list
// and the number lists have no entry, so buildControls() adds no items to them.
const DesignItems kDesignItems[] = {
    {&C::cmbRate, serialchoices::kRates},
    {&C::cmbParity, serialchoices::kParities},
    {&C::cmbSize, serialchoices::kDataBits},
    {&C::cmbStop, serialchoices::kStopBits},
};

} // namespace

// The order of the rows is part of the design. A row's container is read from the member an
// earlier row filled, so a row moved above its container would find a null pointer. Qt's default
// tab order also follows the order of creation.
std::span<const ControlDesign> controlDesigns()
{
    // Places are in twips and relative to the container, not to the window. lblStat at 90, 300
    // lies in Picture1 (150, 270), Frame1 (180, 570) and Frame5 (60, 90), which puts it 480 from
    // the window's left and 1230 from its top. Moving a frame therefore moves all it holds.
    return kControls;
}

std::span<const DesignItems> designItems()
{
    // The span is a view of a static array, so it stays valid for the whole run and nothing is
    // copied.
    return kDesignItems;
}

} // namespace controldesign

// The pointers are null until buildControls() has run, and the vector does not own the widgets:
// their Qt parents do.
std::vector<QWidget *> FormControls::tcpGroup() const
{
    // Frame1 and every control inside it, each container before what it holds. The two chkCom
    // boxes stand in Frame5, outside this group and the serial one, so switching either group
    // leaves the choice of connection alone. cmdClose starts disabled but is listed, so a caller
    // that enables the whole group enables it too.
    return {Frame1, Picture1, Label6,  lblStat,    Label4,
            txtIP,  Label5,   txtPort, cmdConnect, cmdClose};
}

std::vector<QWidget *> FormControls::serialGroup() const
{
    // Frame2 and everything inside it; a control added to that frame needs an entry here to be
    // switched by itself.
    return {Frame2,  Frame13, Frame14, Frame17,   Frame15, Frame16, cmdPort,
            Frame19, cmbPort, cmbRate, cmbParity, cmbSize, cmbStop, lblPort};
}

// Shares no control with the TCP and serial groups, so the router's controls can be switched
// without touching the connection settings.
std::vector<QWidget *> FormControls::routerControlSet() const
{
    // cmdTake and the contents of Frame4 and Frame18 have no entry; they follow their frames,
    // since Qt disables or hides children with their parent. Enabling a frame does not enable a
    // child disabled on its own, so cmdClear and cmdGet keep their own state. The level boxes
    // start at 1 because element 0 stays null.
    return {
        frameTake,      frameDownload,  lblSrcStart,  lblSrcEnd,    lblDesStart,   lblDesEnd,
        frameSrc,       frameDes,       cmbSrcStart,  cmbSrcEnd,    cmbDesStart,   cmbDesEnd,
        cmdSrcDownload, cmdDesDownload, frameSrcTake, frameDesTake, frameSrcInput, frameDesOutput,
        cmbSRC,         cmbDES,         frameLevels,  chkLevel[1],  chkLevel[2],   chkLevel[3],
        chkLevel[4],    chkLevel[5],    chkLevel[6],  chkLevel[7],  chkLevel[8],   frameTakeAction,
        frameMakeRTR,   cmdMakeRTR,     progBar,      Frame4,       Frame18,       Frame3};
}

// paintForm() uses each frame's geometry(), which is relative to its parent, as a place in the
// form. That holds only for direct children of the form.
std::vector<QGroupBox *> FormControls::outerFrames() const
{
    // These are the rows whose container is nullptr. A new one must be added here, or the dark
    // window colour shows behind it. Between the frames that colour is meant to show: Frame5 ends
    // at 90 + 3075 = 3165 twips and Frame3 begins at 3210, which leaves a strip of 45.
    return {Frame5, Frame3, frameTake, frameDownload};
}

std::vector<QComboBox *> FormControls::numberLists() const
{
    // All six are also in routerControlSet(), so they are switched with the router's other
    // controls.
    return {cmbSRC, cmbDES, cmbSrcStart, cmbSrcEnd, cmbDesStart, cmbDesEnd};
}
