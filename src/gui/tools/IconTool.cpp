// Writes the application icon as PNG files: ortlan_icon_tool DIR SIZE...
// makes DIR/<size>x<size>/ortlan.png for each size.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>

#include "app/AppIcon.h"

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    // The program name counts as the first argument, so three means DIR and one size.
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: ortlan_icon_tool DIR SIZE...\n");
        return 2;
    }
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        // Text that is no number gives 0, which the test below refuses.
        const int size = arguments.at(i).toInt();
        const QString folder = QStringLiteral("%1/%2x%2").arg(arguments.at(1)).arg(size);
        // Checked left to right, so a refused size creates no folder. Icons written before a
        // failure stay.
        if (size <= 0 || !QDir().mkpath(folder) || !DrawAppIcon(size).save(folder + QStringLiteral("/ortlan.png"))) {
            std::fprintf(stderr, "cannot write the %s icon\n", qPrintable(arguments.at(i)));
            return 1;
        }
    }
    return 0;
}
