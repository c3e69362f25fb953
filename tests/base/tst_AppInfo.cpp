#include "base/AppInfo.h"

#include <QFile>
#include <QtTest>

// The version comes from the build; what is written by hand beside the program must agree with it.
class TestAppInfo : public QObject {
    Q_OBJECT

    static QString SourceFile(const QString& path) {
        QFile file(QStringLiteral(PELLACORN_SOURCE_DIR "/") + path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private slots:
    // The version that the window and `--version` show is major.minor of the project's version,
    // and the About tab's four-part version is the whole of it and a fourth part of 0.
    void versionIsTheBuildsOwn() {
        const QStringList parts = QStringLiteral(PELLACORN_PROJECT_VERSION).split(QLatin1Char('.'));
        QCOMPARE(parts.size(), 3);
        QCOMPARE(AppVersion, parts[0] + QLatin1Char('.') + parts[1]);
        QCOMPARE(AppFileVersion, QStringLiteral(PELLACORN_PROJECT_VERSION ".0"));
    }

    void packagingFilesNameTheVersion_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("manual page")
            << "packaging/pellacorn.1" << QStringLiteral("\"Pellacorn %1\"").arg(AppVersion);
        QTest::newRow("metainfo") << "packaging/org.example.Pellacorn.metainfo.xml"
                                  << QStringLiteral("<release version=\"%1\"").arg(AppVersion);
        QTest::newRow("changelog") << "packaging/changelog"
                                   << QStringLiteral("pellacorn (" PELLACORN_PROJECT_VERSION ") ");
    }
    void packagingFilesNameTheVersion() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QString text = SourceFile(path);
        QVERIFY2(!text.isEmpty(), qPrintable(path));
        QVERIFY2(text.contains(expected), qPrintable(path + " does not hold " + expected));
    }
};

QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_AppInfo.moc"
