/*
 * Draws one grid picture in two forms from the same measures and colours: painted into an image of
 * a given size, and written as SVG text. The Windows icon file is built from the painted form, one
 * PNG for each size. The shapes and their order are spelled out in both forms, so a change to one
 * must be made in the other.
 */
#include "app/icon.h"

#include "app/look.h"

#include <QBuffer>
#include <QPainter>

#include <array>

namespace {

// Drawn on a 32-unit square.
constexpr double kUnits = 32;
constexpr double kCorner = 4;
constexpr int kCells = 4;
constexpr double kCell = 6;
// Four cells of 6 from 4 end at 28, which leaves the same margin of 4 on the far side.
constexpr double kOrigin = 4;
constexpr double kDot = 2;
// Each value indexes a column, so it must stay within 0 to kCells - 1.
constexpr std::array<int, kCells> kRouted = {2, 0, 3, 1}; // the source lit in each row

// The middle of cell i, for rows and columns alike: 7, 13, 19 and 25.
double line(int i)
{
    return kOrigin + kCell / 2 + i * kCell;
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'g', 4);
}

QByteArray colour(const QColor &c)
{
    return c.name().toLatin1();
}

} // namespace

QImage iconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kUnits, size / kUnits);
    painter.setBrush(kWindowColour);
    painter.setPen(QPen(Qt::black, 1));
    // The half-unit inset keeps the whole 1-unit outline inside the square, as half of it falls
    // outside the path.
    painter.drawRoundedRect(QRectF(0.5, 0.5, kUnits - 1, kUnits - 1), kCorner, kCorner);
    painter.setPen(QPen(kCyan, 1));
    for (int i = 0; i < kCells; ++i) {
        painter.drawLine(QPointF(kOrigin, line(i)), QPointF(kUnits - kOrigin, line(i)));
        painter.drawLine(QPointF(line(i), kOrigin), QPointF(line(i), kUnits - kOrigin));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen);
    for (int row = 0; row < kCells; ++row) {
        // Row 0 lights column 2, so its dot is centred at (19, 7).
        painter.drawEllipse(QPointF(line(kRouted[row]), line(row)), kDot, kDot);
    }
    return image;
}

QByteArray iconSvg()
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kUnits) +
                     "\" height=\"" + number(kUnits) + "\" viewBox=\"0 0 " + number(kUnits) + ' ' +
                     number(kUnits) + "\">\n";
    svg += "  <rect x=\"0.5\" y=\"0.5\" width=\"" + number(kUnits - 1) + "\" height=\"" +
           number(kUnits - 1) + "\" rx=\"" + number(kCorner) + "\" fill=\"" +
           colour(kWindowColour) + "\" stroke=\"#000000\" stroke-width=\"1\"/>\n";
    svg += "  <g stroke=\"" + colour(kCyan) + "\" stroke-width=\"1\">\n";
    for (int i = 0; i < kCells; ++i) {
        svg += "    <line x1=\"" + number(kOrigin) + "\" y1=\"" + number(line(i)) + "\" x2=\"" +
               number(kUnits - kOrigin) + "\" y2=\"" + number(line(i)) + "\"/>\n";
        svg += "    <line x1=\"" + number(line(i)) + "\" y1=\"" + number(kOrigin) + "\" x2=\"" +
               number(line(i)) + "\" y2=\"" + number(kUnits - kOrigin) + "\"/>\n";
    }
    // The dots come after the lines so that they cover the crossings.
    svg += "  </g>\n  <g fill=\"" + colour(kGreen) + "\">\n";
    for (int row = 0; row < kCells; ++row) {
        svg += "    <circle cx=\"" + number(line(kRouted[row])) + "\" cy=\"" + number(line(row)) +
               "\" r=\"" + number(kDot) + "\"/>\n";
    }
    svg += "  </g>\n</svg>\n";
    return svg;
}

QByteArray iconIco(const QList<int> &sizes)
{
    // The icon directory (reserved 0, type 1, count), one 16-byte entry an image, then the
    // images; numbers little-endian, a size of 256 written as 0.
    constexpr int kHeader = 6;
    constexpr int kEntry = 16;
    QByteArray head;
    QByteArray images;
    auto put16 = [&head](int value) {
        head.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    };
    auto put32 = [&put16](qsizetype value) {
        put16(int(value & 0xffff));
        put16(int((value >> 16) & 0xffff));
    };
    put16(0);
    put16(1);
    put16(int(sizes.size()));
    for (const int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Encoded before its entry is written, because the entry holds the PNG's length.
        iconImage(size).save(&buffer, "PNG");
        const char side = char(size >= 256 ? 0 : size);
        head.append(side).append(side).append('\0').append('\0');
        put16(1);  // planes
        put16(32); // bits a pixel
        put32(png.size());
        // The offset counts from the start of the file, past the whole directory and the images so
        // far: with two sizes the first image is at 6 + 32 = 38, the second at 38 plus the first's
        // length. The image is therefore appended only afterwards.
        put32(kHeader + kEntry * sizes.size() + images.size());
        images += png;
    }
    return head + images;
}
