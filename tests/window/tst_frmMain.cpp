/*
 * Drives the main window with clicks and keys and checks its look, its fields, its message boxes
 * and the files a split leaves. init opens a window and cleanup closes it around every row, but
 * the folder lives as long as the test object, so files of earlier tests are still there. Messages
 * are recorded in boxes and kinds unless a test asks for real ones, and file dialogs get their
 * answers beforehand. The program also serves as its own child process: with one environment
 * variable set, main runs a split and clicks Exit instead of testing.
 */
#include "base/AppInfo.h"
#include "jobs/PieceNames.h"
#include "jobs/SplitWorker.h"
#include "lang/LangKeys.h"
#include "lang/LanguageList.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/FileDialog.h"
#include "window/Links.h"
#include "window/MessageBox.h"
#include "window/TfrmMain.h"
#include "window/WindowFont.h"
#include "window/WindowJobView.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// The text built into the program, which is what the window shows as long as no other language is
// chosen.
QString Text(const LangKey::Text& text) {
    return QString::fromUtf8(text.builtIn);
}

// Receives the web addresses that the window asks to open, instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this by the name "open", so it must stay a slot that takes one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// Calls `seen` with each event of one type that reaches the objects it watches.
class EventWatch : public QObject {
public:
    EventWatch(QEvent::Type type, std::function<void(QEvent*)> seen)
        : type(type)
        , seen(std::move(seen)) {}
    // A filter sees the event before the object does.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type)
            seen(event);
        // False lets the event go on to the object, which behaves as if nobody watched.
        return false;
    }

private:
    QEvent::Type type;
    std::function<void(QEvent*)> seen;
};

// Its value is the path of the file that the child splits; that it is set at all is what turns
// main into the child.
const char* ExitChildVariable = "PELLACORN_EXIT_DURING_SPLIT";
// The source tree, whose Langs folder holds the language files that ship.
const QString ShippedFolder = QStringLiteral(PELLACORN_SOURCE_DIR "/");

// The window takes and shows paths as text; the piece names are made from the system's bytes.
QString PieceOf(const QString& folder, const QString& source, qint64 n) {
    // Pieces count from 1. The source may be a full path or a bare name, as only its last part
    // goes into the piece's name.
    return QFile::decodeName(
        PieceFileName(QFile::encodeName(folder), QFile::encodeName(source), n));
}

// Calls `onPaint` for every paint event that `widget` receives.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget* widget, std::function<void()> onPaint)
        : onPaint(std::move(onPaint)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // Called just before the widget draws itself, as the filter runs first and then lets the
        // event through.
        if (event->type() == QEvent::Paint)
            onPaint();
        return false;
    }

private:
    std::function<void()> onPaint;
};

} // namespace

// QObject has to be the first base, as moc requires; the fixture brings the window and the
// recorded boxes.
class TestFrmMain : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir dir;

    // Fills the Splitter tab but leaves the click to the test. The source has the same name each
    // time, so the pieces of earlier tests are found in the folder unless a test removes them.
    void PrepareSplit(const QByteArray& bytes, const QString& size, const QString& unit) {
        const QString source = dir.filePath("movie.avi");
        TestFiles::Write(source, bytes);
        FileDialog::SetNextFileName(source);
        QTest::mouseClick(frm->cmdSplitBrowse, Qt::LeftButton);
        frm->txtSize->setText(size);
        frm->cmbSizeFormat->setCurrentText(unit);
    }
    // Waiting runs the event loop, without which the worker's calls to the window would go
    // unanswered and the split could not end.
    void WaitForSplitToEnd() { QTRY_VERIFY_WITH_TIMEOUT(!frm->SplitRunning, 20000); }

private slots:
    void init() { QVERIFY(Open()); }
    void cleanup() { QVERIFY(Close()); }

    void startsAsDesigned() {
        QCOMPARE(frm->windowTitle(), QString("Pellacorn v1.6"));
        frm->resize(900, 600); // the window keeps its size
        // The larger size asked for just before has no effect.
        QCOMPARE(frm->size(), QSize(637, 371));
        QVERIFY(!(frm->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(frm->pgcMain->currentWidget(), frm->TabSheet1);
        QStringList tabs;
        for (int i = 0; i < frm->pgcMain->count(); ++i)
            tabs << frm->pgcMain->tabText(i);
        QCOMPARE(tabs, (QStringList{"  Splitter  ", "  Joiner  ", "  Checksum  ", "  Language  ",
                                    "  About  "}));
        QCOMPARE(frm->txtSize->text(), QString("100"));
        QCOMPARE(frm->cmbSizeFormat->currentText(), QString("MBs"));
        QCOMPARE(frm->cmbSizeFormat->count(), 2);
        QCOMPARE(frm->SplitProgress->value(), 0);
        // The file field takes no typing; the size field does.
        QTest::keyClicks(frm->txtSourceFile, "typed");
        // The digit lands behind the 100 that is already there, which gives 1005.
        QTest::keyClicks(frm->txtSize, "5");
        QCOMPARE(frm->txtSourceFile->text(), QString());
        QCOMPARE(frm->txtSize->text(), QString("1005"));
    }

    void picturesAreSharpAtTheScreensDensity_data() {
        QTest::addColumn<QString>("label");
        // In logical pixels, before the screen's density is counted in.
        QTest::addColumn<QSize>("size");
        QTest::newRow("banner") << "Image1" << QSize(800, 60);
        QTest::newRow("Facebook") << "imgFacebookLike" << QSize(60, 23);
        QTest::newRow("Twitter") << "imgTweet" << QSize(60, 23);
        QTest::newRow("donate") << "imgDonate" << QSize(61, 23);
    }
    void picturesAreSharpAtTheScreensDensity() {
        QFETCH(QString, label);
        QFETCH(QSize, size);
        const QPixmap picture = frm->findChild<QLabel*>(label)->pixmap();
        // One pixel of the picture to each pixel of the screen: a 1x picture blown up would
        // come with fewer pixels than that.
        const qreal ratio = frm->devicePixelRatioF();
        // On a screen of density 2 the banner must come as 1600 by 120 real pixels and be marked
        // with ratio 2, so that it still covers 800 by 60.
        QCOMPARE(picture.devicePixelRatio(), ratio);
        QCOMPARE(picture.size(), (QSizeF(size) * ratio).toSize());
    }

    void drawsInTahomaFoundOnTheSystem() {
        // QFontInfo tells the font that is really used, where QFont would only repeat the name
        // asked for.
        QCOMPARE(QFontInfo(frm->font()).family(), QString("Tahoma"));
        const QFontInfo title(frm->Label1->font());
        QCOMPARE(title.family(), QString("Tahoma"));
        QVERIFY(title.bold());
        // The family has a bold face of its own, so the title's weight need not be imitated from
        // the regular one.
        QVERIFY(QFontDatabase::styles("Tahoma").contains("Bold"));
    }

    void everyControlLiesInsideItsPageAndHoldsItsText_data() {
        QTest::addColumn<QString>("language");
        // A row per language file found, so a new language is measured without a change here.
        for (const QString& language : ListLanguageFiles(ShippedFolder + "Langs/"))
            QTest::newRow(qPrintable(language)) << language;
    }
    void everyControlLiesInsideItsPageAndHoldsItsText() {
        QFETCH(QString, language);
        // A window that lists the shipped language files; the choice is forgotten afterwards.
        SetAppFolderForTesting(ShippedFolder);
        // Runs however the test ends, also on a failed check, so later tests neither list these
        // languages nor start in the one chosen here.
        const auto forget = qScopeGuard([] {
            SetAppFolderForTesting({});
            QSettings(QStringLiteral("Orbelline"), QStringLiteral("Cleftware")).remove("Lang");
        });
        // The window from init was opened before the folder was set; this one is opened after it
        // and so lists the shipped languages.
        QVERIFY(Open());
        frm->cbLang->setCurrentText(language);
        // Makes sure the choice took, or the texts measured below would be those of another
        // language.
        QCOMPARE(frm->cbLang->currentText(), language);

        QStringList faults;
        for (int tab = 0; tab < frm->pgcMain->count(); ++tab) {
            // The page must be on show: controls of the other pages count as hidden and are
            // skipped below.
            frm->pgcMain->setCurrentIndex(tab);
            for (QWidget* control : frm->findChildren<QWidget*>()) {
                const QString name = control->objectName();
                // Names that start with "qt_" belong to the inner parts of Qt's own widgets, which
                // the window does not lay out.
                if (name.isEmpty() || name.startsWith("qt_") || !control->isVisibleTo(frm.get()))
                    continue;
                // A control's geometry is given in its parent's coordinates, so it is held against
                // the parent's own rectangle.
                if (!control->parentWidget()->rect().contains(control->geometry()))
                    faults << name + " sticks out of " + control->parentWidget()->objectName();
                QString text;
                if (auto* button = qobject_cast<QAbstractButton*>(control))
                    text = button->text();
                else if (auto* label = qobject_cast<QLabel*>(control))
                    text = label->text();
                // The "&" marks the shortcut letter and takes no room, so "&Save" is measured as
                // "Save". A control that is neither button nor label has an empty text here and
                // needs 0 px.
                int needed = control->fontMetrics().horizontalAdvance(text.remove('&'));
                // A check box needs room for its box beside the text.
                if (auto* box = qobject_cast<QCheckBox*>(control)) {
                    needed = box->sizeHint().width();
                    if (box->sizeHint().height() > box->height())
                        faults << QString("%1 needs %2 px of height")
                                      .arg(name)
                                      .arg(box->sizeHint().height());
                }
                if (needed > control->contentsRect().width())
                    faults << QString("%1 needs %2 px for '%3'").arg(name).arg(needed).arg(text);
            }
        }
        // The faults are gathered first, so one run names all the controls of a language that do
        // not fit.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    void opensCentredAndNeverOffTheDesktop_data() {
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("topLeft");
        // Half of what is left over, rounded down: (1280 - 645) / 2 gives 317 and (800 - 400) / 2
        // gives 200.
        QTest::newRow("roomy screen")
            << QRect(0, 0, 1280, 800) << QSize(645, 400) << QPoint(317, 200);
        // Centred in the work area, not on the screen: 40 + (1240 - 641) / 2 gives 339, and (800 -
        // 401) / 2 gives 199.
        QTest::newRow("panel on the left")
            << QRect(40, 0, 1240, 800) << QSize(641, 401) << QPoint(339, 199);
        // Centring would give a negative corner, (300 - 400) / 2 = -50 from the top; it is held at
        // the area's corner, so the title bar stays in reach.
        QTest::newRow("smaller than the window")
            << QRect(0, 0, 600, 300) << QSize(653, 400) << QPoint(0, 0);
    }
    void opensCentredAndNeverOffTheDesktop() {
        QFETCH(QRect, workArea);
        QFETCH(QSize, outer);
        QFETCH(QPoint, topLeft);
        QCOMPARE(CentredTopLeft(workArea, outer), topLeft);
    }

    void linksOpenTheirAddresses_data() {
        QTest::addColumn<int>("key"); // 0: a click with the mouse; -1: a screen reader's press
        QTest::newRow("click") << 0;
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("press action") << -1;
    }
    void linksOpenTheirAddresses() {
        QFETCH(int, key);
        // Works a link in the way the row asks for, so the same four links are tried with the
        // mouse, the keyboard and the accessibility interface.
        const auto press = [key](QWidget* link) {
            if (key == 0) {
                QTest::mouseClick(link, Qt::LeftButton);
            } else if (key > 0) {
                // Keys go to the widget with the focus, so the link has to accept the focus as
                // well as the key.
                link->setFocus(Qt::TabFocusReason);
                QTest::keyClick(link, Qt::Key(key));
            } else {
                QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(link);
                QVERIFY(reader && reader->actionInterface());
                reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            }
        };
        UrlCatcher catcher;
        // Takes https addresses away from the browser. The handler is global and points to a local
        // object, so it is unset before the test ends.
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        press(frm->imgFacebookLike);
        press(frm->imgTweet);
        press(frm->imgDonate);
        // Label3 is on another page than the three pictures, and has to be on show to be clicked
        // or focused.
        frm->pgcMain->setCurrentWidget(frm->TabSheet3);
        press(frm->Label3);
        QDesktopServices::unsetUrlHandler("https");
        // In the order of the presses; a link that opened twice or not at all would also show
        // here.
        QCOMPARE(catcher.opened, (QList<QUrl>{QUrl(Links::Facebook), QUrl(Links::Twitter),
                                              QUrl(Links::Donate), QUrl(Links::WebSite)}));
        for (const QUrl& url : catcher.opened)
            QVERIFY2(url.isValid() && !url.host().isEmpty(), qPrintable(url.toString()));
        QVERIFY(boxes.isEmpty());
    }

    void pickersFillTheFields() {
        const QString file = dir.filePath("data.bin");
        TestFiles::Write(file, "x");
        FileDialog::SetNextFileName(file);
        QTest::mouseClick(frm->cmdSplitBrowse, Qt::LeftButton);
        QCOMPARE(frm->txtSourceFile->text(), file);
        // Picking a file also sets the destination to the file's own folder, with a slash at the
        // end.
        QCOMPARE(frm->txtSplitDestination->text(), dir.path() + "/");

        // The folder does not exist; the field takes what the dialog returns, and only the slash
        // is added.
        FileDialog::SetNextDirectory(dir.path() + "/sub");
        QTest::mouseClick(frm->cmdDestinationBrowse, Qt::LeftButton);
        QCOMPARE(frm->txtSplitDestination->text(), dir.path() + "/sub/");

        // An empty answer is what a cancelled dialog gives: both fields must keep what they held.
        FileDialog::SetNextDirectory("");
        QTest::mouseClick(frm->cmdDestinationBrowse, Qt::LeftButton);
        FileDialog::SetNextFileName("");
        QTest::mouseClick(frm->cmdSplitBrowse, Qt::LeftButton);
        QCOMPARE(frm->txtSourceFile->text(), file);
        QCOMPARE(frm->txtSplitDestination->text(), dir.path() + "/sub/");
    }

    void splitsThroughTheWindow_data() {
        QTest::addColumn<bool>("earlierSet"); // pieces 4 to 6 of an earlier split are there
        QTest::addColumn<QString>("message");
        const QString done = Text(LangKey::MSG_SPLIT_SUCCESS);
        QTest::newRow("into an empty folder") << false << done;
        QTest::newRow("over a longer earlier set")
            << true
            << done + "\nmovie.avi.004 … movie.avi.006 are left from an earlier split; a join "
                      "of this set refuses them, as the set's checksum list does not name them.";
    }
    // 12000 bytes in pieces of 5120 make three: two full ones and a last one of 1760 bytes. Pieces
    // 4 to 6 therefore lie just past the end of this set.
    void splitsThroughTheWindow() {
        QFETCH(bool, earlierSet);
        QFETCH(QString, message);
        const QByteArray bytes = TestFiles::Pattern(12000);
        PrepareSplit(bytes, "5", "KBs");
        const QString source = frm->txtSourceFile->text();
        const QString dest = frm->txtSplitDestination->text();
        // Other tests and the other row use the same folder and names, so the row starts by
        // clearing these three.
        for (int n = 4; n <= 6; ++n)
            QFile::remove(PieceOf(dest, source, n));
        if (earlierSet)
            for (int n = 4; n <= 6; ++n)
                TestFiles::Write(PieceOf(dest, source, n), "earlier");

        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        // The click only starts the worker; the button becomes Cancel before the event loop runs
        // again.
        QCOMPARE(frm->cmdSplit->text(), Text(LangKey::CMD_CANCEL));
        QTRY_COMPARE(frm->cmdSplit->text(), Text(LangKey::CMD_SPLIT));
        // The button changing back is not taken as the end: the checks wait until the split no
        // longer counts as running.
        WaitForSplitToEnd();

        QCOMPARE(boxes, QStringList{message});
        QCOMPARE(kinds, QList<MessageBox::Kind>{MessageBox::Kind::Information});
        QCOMPARE(frm->SplitProgress->value(), 100);
        QCOMPARE(TestFiles::Read(PieceOf(dest, source, 1)), bytes.left(5120));
        QCOMPARE(TestFiles::Read(PieceOf(dest, source, 2)), bytes.mid(5120, 5120));
        QCOMPARE(TestFiles::Read(PieceOf(dest, source, 3)), bytes.mid(10240));
        // The split leaves the earlier pieces where they are and only tells the user about them.
        for (int n = 4; n <= 6; ++n)
            QCOMPARE(QFile::exists(PieceOf(dest, source, n)), earlierSet);
    }

    // A worker waits for each of its effects on the window, but not for the bar's drawing: the
    // bar takes its figure at once and is drawn once the window is back in its event loop.
    void theBarIsDrawnAfterTheWorkerGoesOn() {
        JobControl control;
        WindowJobView view(*frm, *frm->SplitProgress, *frm->cmdSplit, SplitTexts, control);
        // Set from the moment the bar takes its figure until the window is back in its loop;
        // pending calls end with this scope.
        QObject scope;
        bool takingFigure = false;
        bool drawnWhileTaking = false;
        int draws = 0;
        // Tied to scope, so the connection ends with it and cannot touch these locals after the
        // test.
        connect(frm->SplitProgress, &QProgressBar::valueChanged, &scope, [&] {
            takingFigure = true;
            // A queued call waits for the event loop. If the bar were drawn directly while taking
            // its value, takingFigure would still be true at that moment.
            QMetaObject::invokeMethod(
                &scope, [&] { takingFigure = false; }, Qt::QueuedConnection);
        });
        const PaintWatcher watcher(frm->SplitProgress, [&] {
            ++draws;
            drawnWhileTaking = drawnWhileTaking || takingFigure;
        });

        // Written by the worker's thread and read by the window's, hence atomic.
        std::atomic<bool> returned{false};
        std::thread worker([&] {
            view.ShowProgress({40, 40, 100});
            returned = true;
        });
        // A std::thread destroyed before it is joined ends the program, so it is joined on every
        // way out of the test.
        const auto joinWorker = qScopeGuard([&] { worker.join(); });
        // Runs the event loop while it waits, which lets the window serve the call that the worker
        // waits for.
        QTRY_VERIFY(returned);

        QCOMPARE(frm->SplitProgress->value(), 40);
        // Without a single drawing the next check would prove nothing.
        QTRY_VERIFY(draws > 0);
        QVERIFY(!drawnWhileTaking);
    }

    // The Splitter tab writes the set's checksum list unless its box is off; the box starts on,
    // is named for screen readers, and keeps the user's choice from one start to the next.
    void checksumListBoxDecidesTheList() {
        const auto forgetTheChoice = [] {
            QSettings(QStringLiteral("Orbelline"), QStringLiteral("Cleftware"))
                .remove("ChecksumList");
        };
        // Before Open, so the window finds no stored choice and shows the default.
        forgetTheChoice();
        const auto forget = qScopeGuard(forgetTheChoice);
        QVERIFY(Open());
        QVERIFY(frm->chkChecksumList->isChecked());
        QCOMPARE(
            QAccessible::queryAccessibleInterface(frm->chkChecksumList)->text(QAccessible::Name),
            Text(LangKey::ChecksumListBox));
        const QByteArray bytes = TestFiles::Pattern(12000);
        PrepareSplit(bytes, "5", "KBs");
        const QString dest = frm->txtSplitDestination->text();
        for (int n = 4; n <= 6; ++n)
            QFile::remove(PieceOf(dest, "movie.avi", n));
        // Cutting the four characters of ".001" leaves movie.avi, so the list is movie.avi.md5 in
        // the same folder.
        const QString list = PieceOf(dest, "movie.avi", 1).chopped(4) + ".md5";
        const auto split = [this] {
            QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
            WaitForSplitToEnd();
        };
        // Clicks near the left edge, where the box itself is: a check box may be wider than its
        // content and ignore a click in its middle.
        const auto click = [this] {
            QTest::mouseClick(frm->chkChecksumList, Qt::LeftButton, {},
                              QPoint(5, frm->chkChecksumList->height() / 2));
        };

        split();
        // The list must equal the output of md5sum byte for byte: the pieces in order, then the
        // whole file, with names relative to the folder.
        const ChildProcess::Result sums = ChildProcess::Run(
            "md5sum", {"movie.avi.001", "movie.avi.002", "movie.avi.003", "movie.avi"}, dir.path());
        QCOMPARE(TestFiles::Read(list), sums.out);
        click();
        QVERIFY(!frm->chkChecksumList->isChecked());
        split();
        // The first split wrote this list. A split without one also removes it, so no list of an
        // earlier split stays beside the new pieces.
        QVERIFY(!QFile::exists(list));
        QCOMPARE(boxes,
                 (QStringList{Text(LangKey::MSG_SPLIT_SUCCESS), Text(LangKey::MSG_SPLIT_SUCCESS)}));

        // A new window, to see that the choice was stored; the same is then done with the box on
        // again.
        QVERIFY(Open());
        QVERIFY(!frm->chkChecksumList->isChecked());
        click();
        QVERIFY(Open());
        QVERIFY(frm->chkChecksumList->isChecked());
    }

    void badInputIsRefusedBeforeAnyWorker_data() {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("kind"); // -1: no box at all
        QTest::addColumn<QString>("message");
        const int warning = int(MessageBox::Kind::Warning);
        const int error = int(MessageBox::Kind::Error);
        // The missing file is noticed first, so the bad size brings no message.
        QTest::newRow("no file, letters") << false << "abc" << -1 << "";
        QTest::newRow("letters") << true << "abc" << error << "'abc' is not a valid integer value";
        QTest::newRow("empty") << true << "" << error << "'' is not a valid integer value";
        // 2147483648 is 2^31, one more than the largest signed 32-bit number.
        QTest::newRow("above 32 bits")
            << true << "2147483648" << error << "'2147483648' is not a valid integer value";
        // Zero and negative sizes are valid numbers, so they pass the first check and get a
        // warning, not the error about the text.
        QTest::newRow("zero") << true << "0" << warning << Text(LangKey::MSG_CHUNK_IS_ZERO);
        QTest::newRow("negative") << true << "-5" << warning << Text(LangKey::MSG_CHUNK_IS_ZERO);
    }
    void badInputIsRefusedBeforeAnyWorker() {
        QFETCH(bool, withFile);
        QFETCH(QString, size);
        QFETCH(int, kind);
        QFETCH(QString, message);
        PrepareSplit("some bytes", size, "KBs");
        if (!withFile)
            frm->txtSourceFile->clear();

        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);

        // Looked at right after the click, with no wait: the refusal comes before a worker is
        // started.
        QVERIFY(!frm->SplitRunning);
        QCOMPARE(frm->cmdSplit->text(), Text(LangKey::CMD_SPLIT));
        QCOMPARE(boxes, kind < 0 ? QStringList() : QStringList{message});
        QCOMPARE(kinds, kind < 0 ? QList<MessageBox::Kind>() : QList{MessageBox::Kind(kind)});
    }

    void cancelStopsTheSplitAndAStartWhileStoppingDoesNothing() {
        const QByteArray bytes = TestFiles::Pattern(1024 * 1024);
        PrepareSplit(bytes, "1", "KBs");

        // The worker waits for the window for each effect, so it cannot end between these clicks.
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        // The button reads Cancel by now, so the second click asks the split to stop. The message
        // and the button's old text come back at once, while the worker is still ending.
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        QCOMPARE(boxes, QStringList{Text(LangKey::MSG_SPLIT_CANCEL)});
        QCOMPARE(kinds, QList<MessageBox::Kind>{MessageBox::Kind::Information});
        QCOMPARE(frm->cmdSplit->text(), Text(LangKey::CMD_SPLIT));
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        // A third click is a start again, but the worker has not ended: a new split would have
        // cleared the flag.
        QVERIFY(frm->CancelSplit);
        QCOMPARE(frm->cmdSplit->text(), Text(LangKey::CMD_SPLIT));

        WaitForSplitToEnd();
        // The worker's own end adds no second message to the one that the cancel gave.
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(frm->SplitProgress->value(), 0);
        const QString dest = frm->txtSplitDestination->text();
        const QString source = frm->txtSourceFile->text();
        // One megabyte in pieces of one kilobyte makes 1024; the last one missing shows that the
        // split stopped early.
        QVERIFY(!QFile::exists(PieceOf(dest, source, 1024)));
    }

    void warningsAreRealMessageBoxesTitledWithTheApplication() {
        // Without an answerer the window shows real boxes instead of having them recorded.
        MessageBox::SetAnswerer({});
        PrepareSplit("some bytes", "0", "MBs");
        QString title, text;
        // Set up before the click, since the click does not return while the box is open. The
        // timer fires inside the box's own event loop.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            QCOMPARE(box->icon(), QMessageBox::Warning);
            // Closes the box; otherwise the click below would never return.
            box->accept();
        });
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        QCOMPARE(title, AppTitle);
        QCOMPARE(text, Text(LangKey::MSG_CHUNK_IS_ZERO));
    }

    void longPastedSizeGivesABoxThatFitsTheScreen() {
        MessageBox::SetAnswerer({});
        // 45056 nines and a letter, so the size is refused as no number and the message has to
        // quote it.
        PrepareSplit("some bytes", QString(44 * 1024, '9') + "x", "KBs");
        QString text;
        int height = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // Less the places where the box may break the long run of digits.
            text = box->text().remove(QChar(0x200B));
            height = box->frameGeometry().height();
            box->accept();
        });
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        // Only the first 60 characters are quoted, with an ellipsis for the rest.
        QCOMPARE(text, "'" + QString(60, '9') + "…' is not a valid integer value");
        // Still 0 if no box was seen, which would let the next check pass by itself.
        QVERIFY(height > 0);
        QVERIFY2(height <= frm->screen()->availableGeometry().height(),
                 qPrintable(QString::number(height)));
    }

    void exitDuringASplitEndsAtOnceKeepingThePiece() {
        const QString source = dir.filePath("big.bin");
        const QByteArray head = TestFiles::Pattern(8 * 1024 * 1024);
        // 8 GiB in size, but sparse, so it takes little room on the disk; the pattern gives its
        // first 8 MiB contents that can be compared.
        TestFiles::WriteSparse(source, 8LL << 30, {0}, head);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(ExitChildVariable, source);
        // Starts this same program, as Exit ends the whole process and would take the test run
        // with it.
        const ChildProcess::Result child =
            ChildProcess::Run(QCoreApplication::applicationFilePath(), {}, dir.path(), env);

        // 0 comes from Exit; the child returns 3 if it gets past the click.
        QCOMPARE(child.status, 0);
        const QString piece = PieceOf(dir.path() + "/", source, 1);
        const qint64 written = QFileInfo(piece).size();
        // The child waits for 1 MiB before it clicks Exit, and a whole piece would be 4 GiB: a
        // size in between shows a split that was cut short.
        QVERIFY2(written >= 1024 * 1024 && written < (4LL << 30),
                 qPrintable(QString::number(written)));
        QFile file(piece);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares only as far as both the piece and the pattern reach, at most 8 MiB.
        QCOMPARE(file.read(head.size()), head.left(std::min<qint64>(written, head.size())));
        QFile::remove(piece);
    }

    // The close box, the window menu and Alt+F4 ask the window system to close the window: it
    // closes, asking nothing, and counts as closing from then on.
    void closeBoxSetsAppClosing() {
        bool spontaneous = false;
        // Notes whether Qt marks the close as coming from the window system or from the program's
        // own code.
        EventWatch watch(QEvent::Close, [&](QEvent* event) { spontaneous = event->spontaneous(); });
        frm->installEventFilter(&watch);
        QVERIFY(!frm->AppClosing.load());

        // What the window system sends the window when the close box is pressed.
        QCloseEvent request;
        // Sent to the native window's object, not to the widget, so it takes the same way as a
        // request from outside.
        QCoreApplication::sendEvent(frm->windowHandle(), &request);

        QVERIFY(request.isAccepted());
        QVERIFY(spontaneous);
        QVERIFY(frm->AppClosing.load());
        QVERIFY(!frm->isVisible());
        QVERIFY(boxes.isEmpty());
    }
};

// The child of exitDuringASplitEndsAtOnceKeepingThePiece: starts a long split of the given file,
// then clicks Exit once the first piece has grown.
static int ExitDuringSplit(const QString& source) {
    // Swallows any message: nobody would close a box in the child, and the click on Exit would
    // never be reached.
    MessageBox::SetAnswerer([](MessageBox::Kind, const QString&) {});
    TfrmMain frm;
    frm.show();
    frm.txtSourceFile->setText(source);
    frm.txtSplitDestination->setText(QFileInfo(source).path() + "/");
    // The unit stays at its default of MBs, so a piece is 4 GiB and the first one is still being
    // written when Exit is clicked.
    frm.txtSize->setText("4096");
    QTest::mouseClick(frm.cmdSplit, Qt::LeftButton);
    const QString piece = PieceOf(frm.txtSplitDestination->text(), source, 1);
    QDeadlineTimer deadline(30000);
    // The wait runs the event loop, which the worker depends on. After 30 seconds Exit is clicked
    // anyway, and the parent then finds the piece too small.
    while (QFileInfo(piece).size() < 1024 * 1024 && !deadline.hasExpired())
        QTest::qWait(1);
    QTest::mouseClick(frm.cmdExitSplit, Qt::LeftButton);
    return 3; // not reached: Exit ends the process with 0
}

// Written out instead of using QTEST_MAIN, because the font must be loaded before the first window
// is made and the child must turn off before the tests run.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    LoadWindowFont();
    if (qEnvironmentVariableIsSet(ExitChildVariable))
        return ExitDuringSplit(qEnvironmentVariable(ExitChildVariable));
    TestFrmMain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmMain.moc"
