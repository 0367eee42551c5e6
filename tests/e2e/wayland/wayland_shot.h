#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// What a screenshot of a whole output says about the station's window on it: the compositor
// paints nothing where no window is (black), so a window that fills the output leaves no black
// column at the right or row at the bottom.
//
// Only for a compositor that repaints: Debian 12's cage (wlroots 0.15) on its headless back end
// with the pixman renderer fails its output commits ("Basic output test failed") and keeps
// showing the first frame a client committed, before the client took the size cage gave it. The
// client's side shows what it really draws (its window's size, the buffers it commits).
struct OutputShot
{
    QImage image;

    bool load(const QString &path) { return image.load(path); }

    // The share of the outermost columns and rows (a 16-pixel band at the right and at the
    // bottom) that is pure black.
    double blackAtTheEdges() const
    {
        if (image.isNull())
            return 1.0;
        qint64 black = 0;
        qint64 all = 0;
        const auto count = [&](int x, int y) {
            ++all;
            if ((image.pixel(x, y) & 0xFFFFFF) == 0)
                ++black;
        };
        for (int x = image.width() - 16; x < image.width(); ++x)
            for (int y = 0; y < image.height(); y += 4)
                count(x, y);
        for (int y = image.height() - 16; y < image.height(); ++y)
            for (int x = 0; x < image.width(); x += 4)
                count(x, y);
        return double(black) / double(all);
    }
};
