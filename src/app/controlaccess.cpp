// What a screen reader is told beyond the captions: names, descriptions and label pairs.
#include "app/controldesign.h"

#include "app/chunkbox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace controldesign {
namespace {

// What a screen reader calls the controls whose caption does not name them: boxes and lists named
// by the label or frame beside them. The status and traffic labels are not named: a screen
// reader reads their caption, which is their value, and their description says what they are.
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
const Buddy kBuddies[] = {
    {&C::Label4, in<&C::txtIP>},
    {&C::Label5, in<&C::txtPort>},
    {&C::lblSrcStart, in<&C::cmbSrcStart>},
    {&C::lblSrcEnd, in<&C::cmbSrcEnd>},
    {&C::lblDesStart, in<&C::cmbDesStart>},
    {&C::lblDesEnd, in<&C::cmbDesEnd>},
};

} // namespace

void describeControls(const FormControls &controls)
{
    for (const AccessibleName &named : kAccessibleNames) {
        named.control(controls)->setAccessibleName(QLatin1String(named.name));
    }
    for (const AccessibleName &described : kAccessibleDescriptions) {
        described.control(controls)->setAccessibleDescription(QLatin1String(described.name));
    }
    for (const Buddy &pair : kBuddies) {
        (controls.*pair.label)->setBuddy(pair.buddy(controls));
    }
}

} // namespace controldesign
