// The floor under the panel's start-up: the same control table built into a window with its look,
// but no handlers, no timers, no links (their libraries are not even loaded) and in each list
// only the item the panel shows at start.
#include "app/controltable.h"
#include "app/look.h"
#include "startup_probe.h"

#include <QComboBox>

namespace {

class Skeleton : public QWidget, private FormControls
{
public:
    Skeleton()
    {
        buildControls(this, *this);
        const std::pair<QComboBox *, const char *> kShown[] = {
            {cmbPort, "1"},      {cmbRate, "9600"},     {cmbParity, "None"}, {cmbSize, "8"},
            {cmbStop, "1"},      {cmbSRC, "0001"},      {cmbDES, "0001"},    {cmbSrcStart, "0001"},
            {cmbSrcEnd, "0001"}, {cmbDesStart, "0001"}, {cmbDesEnd, "0001"}};
        for (const auto &[list, item] : kShown) {
            list->clear();
            list->addItem(QLatin1String(item));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override { paintForm(this, *this); }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(kPanelStyle);
    Skeleton window;
    FirstPaintProbe probe(&window);
    window.show();
    return app.exec();
}
