// Ortlan: compares two 24-bit BMP images pixel by pixel.

#include <QApplication>

#include <cstdio>
#include <string_view>

#include "app/COrtlanApp.h"
#include "app/Strings.h"

namespace {

bool asksForVersion(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version")
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Answered before the application object exists, so that it needs no
    // display (scripts and package checks ask it anywhere).
    if (asksForVersion(argc, argv))
        return std::fputs(ui::kVersionLine, stdout) < 0 || std::fflush(stdout) != 0 ? 1 : 0;
    QApplication application(argc, argv);
    COrtlanApp theApp;
    if (!theApp.InitInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}
