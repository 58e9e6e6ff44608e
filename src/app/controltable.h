#pragma once

#include "core/routersize.h"

#include <array>
#include <vector>

class ChunkBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// The window's controls, each under its name in the control table (the name the tests, the
// pictures and the accessibility tree know it by). The control table fills every member; a name
// that is not a member does not compile.
struct FormControls
{
    QGroupBox *Frame5 = nullptr;
    std::array<QCheckBox *, 2> chkCom{};
    QGroupBox *Frame1 = nullptr;
    QWidget *Picture1 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *lblStat = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *txtIP = nullptr;
    QLabel *Label5 = nullptr;
    QLineEdit *txtPort = nullptr;
    QPushButton *cmdConnect = nullptr;
    QPushButton *cmdClose = nullptr;
    QGroupBox *Frame2 = nullptr;
    QGroupBox *Frame13 = nullptr;
    QComboBox *cmbPort = nullptr;
    QGroupBox *Frame14 = nullptr;
    QComboBox *cmbRate = nullptr;
    QGroupBox *Frame17 = nullptr;
    QComboBox *cmbParity = nullptr;
    QGroupBox *Frame15 = nullptr;
    QComboBox *cmbSize = nullptr;
    QGroupBox *Frame16 = nullptr;
    QComboBox *cmbStop = nullptr;
    QPushButton *cmdPort = nullptr;
    QGroupBox *Frame19 = nullptr;
    QLabel *lblPort = nullptr;

    QGroupBox *Frame3 = nullptr;
    QGroupBox *Frame4 = nullptr;
    QLabel *lblTX = nullptr;
    QLabel *lblTXHex = nullptr;
    QGroupBox *Frame18 = nullptr;
    QLabel *lblRX = nullptr;
    QLabel *lblRXHex = nullptr;
    QPushButton *cmdClear = nullptr;
    QPushButton *cmdGet = nullptr;
    ChunkBox *txtRX = nullptr;

    QGroupBox *frameTake = nullptr;
    QGroupBox *frameSrcTake = nullptr;
    QGroupBox *frameSrcInput = nullptr;
    QComboBox *cmbSRC = nullptr;
    QGroupBox *frameLevels = nullptr;
    std::array<QCheckBox *, kLevelCount + 1> chkLevel{}; // elements 1 to 8
    QGroupBox *frameDesTake = nullptr;
    QGroupBox *frameDesOutput = nullptr;
    QComboBox *cmbDES = nullptr;
    QGroupBox *frameTakeAction = nullptr;
    QPushButton *cmdTake = nullptr;

    QGroupBox *frameDownload = nullptr;
    QGroupBox *frameSrc = nullptr;
    QLabel *lblSrcStart = nullptr;
    QComboBox *cmbSrcStart = nullptr;
    QLabel *lblSrcEnd = nullptr;
    QComboBox *cmbSrcEnd = nullptr;
    QPushButton *cmdSrcDownload = nullptr;
    QGroupBox *frameDes = nullptr;
    QLabel *lblDesStart = nullptr;
    QComboBox *cmbDesStart = nullptr;
    QLabel *lblDesEnd = nullptr;
    QComboBox *cmbDesEnd = nullptr;
    QPushButton *cmdDesDownload = nullptr;
    QGroupBox *frameMakeRTR = nullptr;
    QPushButton *cmdMakeRTR = nullptr;
    QProgressBar *progBar = nullptr;

    // The groups that the connection mode and the link monitors switch, each in switching order.
    std::vector<QWidget *> tcpGroup() const;
    std::vector<QWidget *> serialGroup() const;
    std::vector<QWidget *> routerControlSet() const;
    // The frames that stand on the window itself.
    std::vector<QGroupBox *> outerFrames() const;
    // The lists that hold the numbers 0001 to 1024.
    std::vector<QComboBox *> numberLists() const;
};

// Gives form the panel's size, creates every control of the table as a child of its container,
// with its design properties, and fills its member.
void buildControls(QWidget *form, FormControls &controls);
// Paints the form behind its controls: dark grey around the frames, the face colour inside.
void paintForm(QWidget *form, const FormControls &controls);
