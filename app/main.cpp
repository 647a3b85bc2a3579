#include "Unit1.h"
#include "qtplatform.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QtPlatform platform;
    setUpApplication(platform);
    TForm1 Form1(platform);
    Form1.show();
    return QApplication::exec();
}
