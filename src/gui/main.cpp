// Ortlan: compares two 24-bit BMP images pixel by pixel.

#include <QApplication>

#include "app/COrtlanApp.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    COrtlanApp theApp;
    if (!theApp.InitInstance(QApplication::arguments()))
        return 1;
    return QApplication::exec();
}
