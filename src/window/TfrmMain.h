#pragma once

#include "jobs/JobControl.h"
#include "lang/LangKeys.h"
#include "lang/QtTranslations.h"
#include "ui_TfrmMain.h"
#include "window/DesktopSignals.h"
#include "window/FileDialog.h"
#include "window/WindowJobView.h"

#include <QWidget>
#include <atomic>
#include <optional>

class QMimeData;
class QTimer;

// The program's one window: the banner with its links, and the Splitter, Joiner, Checksum,
// Language and About tabs.
class TfrmMain : public QWidget, public Ui::TfrmMain {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);

    // Puts the current language's captions, labels and hints on the window.
    void SetLanguage();
    // Starts the MD5 of `sFile`: txtMD5 shows the busy dots until its worker ends, and then the
    // result at once, whatever the window does meanwhile, a message box open included. Does nothing
    // during a run.
    void CalculateFileChecksum(const QByteArray& sFile);

    void ShowWarning(const QString& text);
    void ShowInfo(const QString& text);
    // The chosen folder's path in `path`; false, leaving `path` alone, when the user cancels.
    bool SelectFolder(QString& path);

    QTimer* Timer1; // the checksum's busy dots

    // The window's jobs, one of each kind at a time, and their flags under the names the window's
    // code uses.
    JobControl SplitJob;
    JobControl JoinJob;
    JobControl ChecksumJob;
    std::atomic<bool>& CancelSplit = SplitJob.cancel;
    std::atomic<bool>& SplitRunning = SplitJob.running;
    std::atomic<bool>& CancelJoin = JoinJob.cancel;
    std::atomic<bool>& JoinRunning = JoinJob.running;
    // Set once the window starts closing and never cleared: a running checksum is cancelled, and
    // its result is not shown.
    std::atomic<bool> AppClosing{false};

public slots:
    void cmdSplitClick();
    void cmdExitSplitClick();
    void cmdSplitBrowseClick();
    void cmdDestinationBrowseClick();
    void cmdJoinClick();
    void cmdExitJoinClick();
    void cmdBrowseJoinClick();
    void cmdBrowseJoinFolderClick();
    void imgFacebookLikeClick();
    void imgTweetClick();
    void imgDonateClick();
    void Label3Click();
    void Button1Click();
    void Timer1Timer();
    void cbLangChange();
    void chkChecksumListClick();
    void spnRecoveryChange();

protected:
    // The close box, the window menu and Alt+F4 all arrive here.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    // One dropped file fills the file field of the tab on show.
    void AcceptDroppedFiles(const QMimeData& drop);
    void SetUpLook();
    // The banner and the link buttons, sharp at the density of the window's screen.
    void ShowPictures();
    void ConnectHandlers();
    // The picked file's path, or the empty path on a cancel; the picker opens in the folder of
    // the file that `field` holds, and offers the files that each of `patterns` matches, the
    // first of them at first.
    QByteArray PickFile(const QStringList& patterns, const QLineEdit* field);
    // Fills a file field and its destination field, the file's own folder, from the picker.
    void PickFileAndFolder(const QStringList& patterns, PathEdit* file, PathEdit* destination);
    void PickDestination(PathEdit* destination);
    // Starts the checksum's worker, whose ending calls ShowChecksumResult on the window thread.
    void RunChecksumWorker(const QByteArray& file);
    // The end of a checksum run: the dots stop, the result is shown unless the window is closing,
    // and the button takes a new file.
    void ShowChecksumResult(const QByteArray& file, const QString& digest);

    FileDialog::OpenDialog OpenDlg;
    // Qt's own dialogs and buttons in the language the window shows.
    QtTranslations QtTexts;
    // The jobs' progress and endings as the desktop shows them beside the window.
    DesktopSignals desktop;
    // Set up once the controls exist.
    std::optional<WindowJobView> splitView;
    std::optional<WindowJobView> joinView;
    bool placed = false;
    quint32 DotCount = 0;
};

// Ends the process at once with exit code 0, leaving running workers and their files as they are.
[[noreturn]] void TerminateApp();

// Where the window opens: centred in the work area, never left of or above it.
QPoint CentredTopLeft(const QRect& workArea, const QSize& outerSize);
