#pragma once

#include <QByteArray>
#include <QImage>

// The panel's icon: a small crosspoint grid, the router's sources across and destinations down,
// one crosspoint lit in each row. The window, the desktop's menu (a scalable SVG and a PNG) all
// draw it from the one description here, and so does the icon in the Windows program.
QImage iconImage(int size);
QByteArray iconSvg();
// A Windows icon file holding the icon at each size (1 to 256 pixels), each as a PNG image.
QByteArray iconIco(const QList<int> &sizes);
