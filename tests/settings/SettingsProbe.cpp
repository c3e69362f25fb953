// Reads one value as a later start of the program would: prints "exists" or "absent" on the first
// line and the value's text after it, or the error on the first line.
#include "settings/uSaveReg.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString name = app.arguments().value(1);
    try {
        const bool exists = RegValueExists(name);
        const QByteArray text = RegLoadString(name).toUtf8();
        std::printf("%s\n%s", exists ? "exists" : "absent", text.constData());
    } catch (const SettingsError& error) {
        std::printf("error: %s\n", error.what());
        return 1;
    }
    return 0;
}
