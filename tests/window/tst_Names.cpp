#include "lang/LangKeys.h"
#include "lang/LangText.h"
#include "lang/LanguageList.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/FileDialog.h"
#include "window/MessageBox.h"
#include "window/TfrmMain.h"

#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QtTest>
#include <sys/stat.h>

namespace {

// A message box as the user saw it: its text, and what of it the box cut off, if anything.
struct SeenBox {
    QString text;
    QString cut;
};

// What the box cuts off its text, if anything: the text must fit its label, the label the box, and
// the box the screen.
QString WhatIsCut(const QMessageBox& box) {
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return QStringLiteral("no label");
    const QRect room = label->contentsRect();
    const QRect needed =
        QFontMetrics(label->font()).boundingRect(room, Qt::TextWordWrap, label->text());
    if (!room.contains(needed))
        return QStringLiteral("the text needs %1 in a label of %2")
            .arg(QDebug::toString(needed.size()), QDebug::toString(room.size()));
    if (!box.rect().contains(label->geometry()))
        return QStringLiteral("the label reaches out of the box");
    // Where the box opens is the window's business; the whole box fits the screen.
    const QSize screen = box.screen()->availableGeometry().size();
    if (box.frameGeometry().width() > screen.width() ||
        box.frameGeometry().height() > screen.height())
        return QStringLiteral("the box is larger than the screen");
    return {};
}

} // namespace

// Names as the window shows them in its messages and finds them on the disk, however long.
class TestNames : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir dir;

    // Joins the set of `piece` into the test's folder through the Joiner tab.
    void JoinThroughTheWindow(const QString& piece) {
        FileDialog::SetNextFileName(piece);
        QTest::mouseClick(frm->cmdBrowseJoin, Qt::LeftButton);
        frm->txtJoinDestination->setText(dir.filePath("joined") + "/");
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->JoinRunning, 60000);
    }

private slots:
    void initTestCase() { SetAppFolderForTesting(QStringLiteral(PELLACORN_SOURCE_DIR "/")); }
    void cleanupTestCase() { SetAppFolderForTesting({}); }
    void init() {
        // Each test's window starts in English, whichever language the one before chose.
        QSettings(QStringLiteral("Orbelline"), QStringLiteral("Cleftware")).remove("Lang");
        QVERIFY(Open());
        QVERIFY(QDir(dir.path()).mkpath("joined"));
    }
    void cleanup() {
        QVERIFY(Close());
        QVERIFY(QDir(dir.path()).removeRecursively());
        QVERIFY(QDir().mkpath(dir.path()));
    }

    // The end of a long name says which piece it is; the box wraps the name rather than cut it.
    void errorBoxShowsALongNameWhole_data() {
        QTest::addColumn<QString>("language");
        // The longest of the texts around the name, and the widest letters.
        for (const char* language : {"English", "Deutsch", "Français", "日本語"})
            QTest::newRow(language) << QString::fromUtf8(language);
    }
    void errorBoxShowsALongNameWhole() {
        QFETCH(QString, language);
        frm->cbLang->setCurrentText(language);
        QCOMPARE(frm->cbLang->currentText(), language);
        // Pieces 1 to 9 of a set, and at the name of piece 10, 250 bytes long, a FIFO, which
        // holds no piece's bytes.
        const QString set = dir.filePath(QString(243, u'n') + ".b.00");
        for (int k = 1; k <= 9; ++k)
            TestFiles::Write(set + QString::number(k), "0123456789");
        const QString tenth = set + "10";
        QCOMPARE(QFileInfo(tenth).fileName().size(), 250);
        QCOMPARE(::mkfifo(QFile::encodeName(tenth).constData(), 0600), 0);

        // Shown on the screen this time, and closed once looked at.
        MessageBox::SetAnswerer({});
        QList<SeenBox> seen;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            seen << SeenBox{box->text(), WhatIsCut(*box)};
            box->accept();
        });
        look.start(20);
        JoinThroughTheWindow(set + "1");

        QCOMPARE(seen.size(), 1);
        QString shown = seen[0].text;
        shown.remove(QChar(0x200B)); // the places where the box may break the name
        QCOMPARE(shown, GetLangText(LangKey::MSG_JOIN_ERROR) + '\n' + tenth + ": " +
                            GetLangText(LangKey::MSG_REASON_NOT_A_FILE));
        QVERIFY2(seen[0].cut.isEmpty(), qPrintable(seen[0].cut));
    }

    // Piece 10 of this set could bear no name: the join takes the nine pieces that there are.
    void setOfAsLongANameAsMayBeJoins() {
        const QString source = dir.filePath(QString(251, u's'));
        const QByteArray bytes = TestFiles::Pattern(9 * 1024 - 100);
        TestFiles::Write(source, bytes);
        FileDialog::SetNextFileName(source);
        QTest::mouseClick(frm->cmdSplitBrowse, Qt::LeftButton);
        frm->txtSize->setText("1");
        frm->cmbSizeFormat->setCurrentText("KBs");
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->SplitRunning, 60000);
        QVERIFY(QFileInfo::exists(source + ".009"));

        JoinThroughTheWindow(source + ".001");

        // The set's checksum list, as long a name as the pieces', checked the join.
        const QString list = QFileInfo(source).fileName() + ".md5";
        QCOMPARE(boxes, (QStringList{LangKey::MSG_SPLIT_SUCCESS.builtIn,
                                     QString(LangKey::MSG_JOIN_SUCCESS.builtIn) + '\n' +
                                         QString(LangKey::MSG_JOIN_VERIFIED.builtIn).arg(list)}));
        QCOMPARE(TestFiles::Read(dir.filePath("joined/" + QFileInfo(source).fileName())), bytes);
    }

    // A file that no split wrote leads to no set; the join says so, in the window's language.
    void nameThatIsNoPieceIsRefused_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Deutsch") << "Deutsch";
    }
    void nameThatIsNoPieceIsRefused() {
        QFETCH(QString, language);
        frm->cbLang->setCurrentText(language);
        QCOMPARE(frm->cbLang->currentText(), language);
        const QString file = dir.filePath("m20.bin");
        TestFiles::Write(file, "not a piece");

        JoinThroughTheWindow(file);

        const QString refusal = GetLangText(LangKey::MSG_NOT_A_PIECE);
        QCOMPARE(boxes,
                 QStringList{GetLangText(LangKey::MSG_JOIN_ERROR) + '\n' + refusal.arg(file)});
        QCOMPARE(refusal == LangKey::MSG_NOT_A_PIECE.builtIn, language == "English");
        QVERIFY(QDir(dir.filePath("joined")).isEmpty());
    }
};

QTEST_MAIN(TestNames)
#include "tst_Names.moc"
