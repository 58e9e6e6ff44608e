#pragma once

#include <QColor>
#include <QString>

// The classic style the panel was designed in, which is also the lightest to paint; each program
// that shows the window sets it in main().
inline const QString kPanelStyle = QStringLiteral("Windows");

// The panel's colours and the title of its error boxes.
inline const QColor kWindowColour(64, 64, 64);
inline const QColor kCyan(0, 255, 255);
inline const QColor kGreen(0, 255, 0);
inline const QString kErrorTitle = QStringLiteral("Error");
