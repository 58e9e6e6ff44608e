#pragma once

#include <QByteArray>
#include <QImage>

// The panel's icon: a small crosspoint grid, the router's sources across and destinations down,
// one crosspoint lit in each row. The window, the desktop's menu (a scalable SVG and a PNG) all
// draw it from the one description here.
QImage iconImage(int size);
QByteArray iconSvg();
