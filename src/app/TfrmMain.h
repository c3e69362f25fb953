#pragma once

#include "ui_TfrmMain.h"

#include "WindowJobView.h"

#include <QWidget>

#include <optional>

class QFileDialog;

// The program's one window: the banner with its links, and the Splitter, Joiner, Checksum,
// Language and About tabs.
class TfrmMain : public QWidget, public Ui::TfrmMain {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);

    // Puts the current language's captions, labels and hints on the window.
    void SetLanguage();

    void ShowWarning(const QString& text);
    void ShowInfo(const QString& text);
    // The chosen folder's path in `path`; false, leaving `path` alone, when the user cancels.
    bool SelectFolder(QString& path);

    QFileDialog* OpenDlg;

public slots:
    void cmdSplitClick();
    void cmdExitSplitClick();
    void cmdSplitBrowseClick();
    void cmdDestinationBrowseClick();
    void imgFacebookLikeClick();
    void imgTweetClick();
    void imgDonateClick();
    void Label3Click();

protected:
    // The close box, the window menu and Alt+F4 all arrive here.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void SetUpLook();
    void ConnectHandlers();
    QString PickFile(const QString& filter);

    std::optional<WindowJobView> splitView; // set up once the controls exist
    bool placed = false;
};

// Ends the process at once with exit code 0, leaving running workers and their files as they are.
[[noreturn]] void TerminateApp();

// Where the window opens: centred in the work area, never left of or above it.
QPoint CentredTopLeft(const QRect& workArea, const QSize& outerSize);
