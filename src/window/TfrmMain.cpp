#include "window/TfrmMain.h"

#include "base/AppInfo.h"
#include "jobs/JobThread.h"
#include "jobs/JoinWorker.h"
#include "jobs/PieceNames.h"
#include "jobs/SplitWorker.h"
#include "lang/LangText.h"
#include "lang/LanguageList.h"
#include "settings/uSaveReg.h"
#include "window/ChecksumJobView.h"
#include "window/ChunkSize.h"
#include "window/ExistingPath.h"
#include "window/FieldText.h"
#include "window/Links.h"
#include "window/MessageBox.h"
#include "window/PellacornApplication.h"
#include "window/Picture.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScreen>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cstdlib>

namespace {

// The recovery pieces that the Splitter tab last asked for.
const QString RecoveryPiecesSetting = QStringLiteral("RecoveryPieces");

void OpenWebAddress(const QString& address) {
    // Whether a browser opened is not our concern: the user sees nothing either way.
    try {
        QDesktopServices::openUrl(QUrl(address));
    } catch (...) {
    }
}

// The local path that a dropped URL names, byte for byte: a name that is not UTF-8 comes
// percent-encoded, and decoding it as text would lose its bytes. Empty for anything else, such as
// a web address or a file on another machine.
QByteArray LocalPath(const QUrl& url) {
    if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
        return {};
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

// Screen readers meet the window as a frame named by its title, as they do other programs'
// main windows, rather than as a nameless part of something else.
QAccessibleInterface* FrameInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(TfrmMain::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

// Whether a split writes its checksum list: "0" when the user turned it off.
const QString ChecksumListSetting = QStringLiteral("ChecksumList");

QFont WindowFont(int pixelSize) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent)
    : QWidget(parent)
    , Timer1(new QTimer(this))
    , OpenDlg(*this)
    , desktop(*this) {
    // The pictures are compiled into a static library, whose resources need registering.
    Q_INIT_RESOURCE(images);
    [[maybe_unused]] static const bool frame = [] {
        QAccessible::installFactory(FrameInterface);
        return true;
    }();
    setupUi(this);
    splitView.emplace(*this, *SplitProgress, *cmdSplit, SplitTexts, SplitJob, &desktop);
    joinView.emplace(*this, *JoinProgress, *cmdJoin, JoinTexts, JoinJob, &desktop);
    SetUpLook();
    ConnectHandlers();
    RunGuarded([this] { FormCreate(); });
}

void TfrmMain::SetUpLook() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(637, 371);
    setFont(WindowFont(11));
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/images/icon-%1.png").arg(size));
    setWindowIcon(icon);

    QFont title = WindowFont(13);
    title.setBold(true);
    Label1->setFont(title);
    for (QLabel* label : std::initializer_list<QLabel*>{Label7, Label2, Label3}) {
        QFont bold = WindowFont(11);
        bold.setBold(true);
        bold.setUnderline(label == Label3);
        label->setFont(bold);
    }
    Label7->setText(QStringLiteral("v%1 (26 January 2015)").arg(AppFileVersion));
    Label2->setText(QStringLiteral("Copyright © 2015 Orbelline. All rights reserved."));
    Label3->setText(Links::WebSite);
    Label3->setStyleSheet(QStringLiteral("color: rgb(0, 0, 128);"));
    sLabel4->setText(QStringLiteral("MD5 digest: OpenSSL libcrypto, Apache License 2.0"));
    // Room around the web address for its focus ring, which would otherwise cover its letters;
    // the letters stay where they were.
    const int ring = ClickableLabel::FocusRingWidth + 1;
    Label3->setContentsMargins(ring, ring, ring, ring);
    Label3->move(Label3->pos() - QPoint(ring, ring));
    for (QLabel* label :
         std::initializer_list<QLabel*>{Label1, Label7, Label2, Label3, sLabel6, sLabel4})
        label->adjustSize();

    Timer1->setInterval(200);
}

void TfrmMain::ConnectHandlers() {
    const auto bind = [this](auto* sender, auto signal, void (TfrmMain::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    bind(cmdSplit, &QPushButton::clicked, &TfrmMain::cmdSplitClick);
    bind(cmdExitSplit, &QPushButton::clicked, &TfrmMain::cmdExitSplitClick);
    bind(cmdSplitBrowse, &QPushButton::clicked, &TfrmMain::cmdSplitBrowseClick);
    bind(cmdDestinationBrowse, &QPushButton::clicked, &TfrmMain::cmdDestinationBrowseClick);
    bind(cmdJoin, &QPushButton::clicked, &TfrmMain::cmdJoinClick);
    bind(cmdExitJoin, &QPushButton::clicked, &TfrmMain::cmdExitJoinClick);
    bind(cmdBrowseJoin, &QPushButton::clicked, &TfrmMain::cmdBrowseJoinClick);
    bind(cmdBrowseJoinFolder, &QPushButton::clicked, &TfrmMain::cmdBrowseJoinFolderClick);
    bind(imgFacebookLike, &ClickableLabel::clicked, &TfrmMain::imgFacebookLikeClick);
    bind(imgTweet, &ClickableLabel::clicked, &TfrmMain::imgTweetClick);
    bind(imgDonate, &ClickableLabel::clicked, &TfrmMain::imgDonateClick);
    bind(Label3, &ClickableLabel::clicked, &TfrmMain::Label3Click);
    bind(Button1, &QPushButton::clicked, &TfrmMain::Button1Click);
    bind(Timer1, &QTimer::timeout, &TfrmMain::Timer1Timer);
    bind(cbLang, &QComboBox::currentIndexChanged, &TfrmMain::cbLangChange);
    bind(chkChecksumList, &QCheckBox::toggled, &TfrmMain::chkChecksumListClick);
    bind(spnRecovery, &QSpinBox::valueChanged, &TfrmMain::spnRecoveryChange);
}

void TfrmMain::FormCreate() {
    setWindowTitle(AppTitle + QStringLiteral(" v") + AppVersion);
    pgcMain->setCurrentIndex(0);
    // The window opens on its tabs, not on the banner's first link.
    pgcMain->tabBar()->setFocus();

    // Only the window takes drops: a file dropped onto any control arrives here, and no edit
    // takes the dropped text for itself.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAcceptDrops(false);
    setAcceptDrops(true);

    const QStringList languages = ListLanguageFiles(LanguageFolder());
    {
        const QSignalBlocker quiet(cbLang); // the choice is applied once, below
        cbLang->addItems(languages);
        cbLang->setCurrentIndex(-1); // adding to an empty list would select its first entry
        const QString remembered = RegValueExists(QStringLiteral("Lang"))
                                       ? RegLoadString(QStringLiteral("Lang"))
                                       : QString();
        cbLang->setCurrentIndex(StartLanguageIndex(languages, remembered));
    }
    cbLangChange();
    {
        const QSignalBlocker quiet(spnRecovery);
        // Nothing remembered, or nothing of use, reads as 0: no recovery files.
        spnRecovery->setValue(RegLoadString(RecoveryPiecesSetting).toInt());
    }
    // On unless it was turned off.
    const QSignalBlocker quiet(chkChecksumList);
    chkChecksumList->setChecked(!RegValueExists(ChecksumListSetting) ||
                                RegLoadString(ChecksumListSetting) != QLatin1String("0"));
}

void TfrmMain::chkChecksumListClick() {
    RegSaveString(ChecksumListSetting,
                  chkChecksumList->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TfrmMain::spnRecoveryChange() {
    RegSaveString(RecoveryPiecesSetting, QString::number(spnRecovery->value()));
}

void TfrmMain::cbLangChange() {
    const QString name = cbLang->currentText();
    RegSaveString(QStringLiteral("Lang"), name);
    SetLangFile(LanguageFilePath(name));
    QtTexts.Use(LangLocale());
    SetLanguage();
}

void TfrmMain::SetLanguage() {
    const auto tab = [this](QWidget* page, const LangKey::Text& text) {
        const int index = pgcMain->indexOf(page);
        pgcMain->setTabText(index, QStringLiteral("  %1  ").arg(GetLangText(text)));
        // The blanks around the caption are only for the look.
        pgcMain->tabBar()->setAccessibleTabName(index, GetLangText(text));
    };
    tab(TabSheet1, LangKey::TabSplitter);
    tab(TabSheet2, LangKey::TabJoiner);
    tab(TabSheet4, LangKey::TabChecksum);
    tab(TabSheet5, LangKey::TabLanguage);
    tab(TabSheet3, LangKey::TabAbout);
    txtSourceFileLabel->setText(GetLangText(LangKey::SourceFileLabel));
    txtSplitDestinationLabel->setText(GetLangText(LangKey::SplitDestinationLabel));
    txtSizeLabel->setText(GetLangText(LangKey::SizeLabel));
    spnRecoveryLabel->setText(GetLangText(LangKey::RecoveryLabel));
    splitView->ShowCaption();
    cmdExitSplit->setText(GetLangText(LangKey::ExitSplitButton));
    chkChecksumList->setText(GetLangText(LangKey::ChecksumListBox));
    txtJoinPathLabel->setText(GetLangText(LangKey::JoinPathLabel));
    txtJoinDestinationLabel->setText(GetLangText(LangKey::JoinDestinationLabel));
    joinView->ShowCaption();
    cmdExitJoin->setText(GetLangText(LangKey::ExitJoinButton));
    txtFileChecksumLabel->setText(GetLangText(LangKey::FileChecksumLabel));
    txtMD5Label->setText(GetLangText(LangKey::Md5Label));
    imgFacebookLike->setToolTip(GetLangText(LangKey::FacebookHint));
    imgTweet->setToolTip(GetLangText(LangKey::TweetHint));
    imgDonate->setToolTip(GetLangText(LangKey::DonateHint));

    // Screen readers need words where a caption is "..." or where there is no caption at all.
    const auto name = [](QWidget* control, const LangKey::Text& text) {
        control->setAccessibleName(GetLangText(text));
    };
    // Speech input finds a control by the words it shows: each banner link is named by the word
    // drawn in its picture first, then by where it leads.
    for (const auto& [link, word, hint] :
         {std::tuple{imgFacebookLike, "Like", LangKey::FacebookHint},
          std::tuple{imgTweet, "Follow", LangKey::TweetHint},
          std::tuple{imgDonate, "Donate", LangKey::DonateHint}})
        link->setAccessibleName(
            QStringLiteral("%1, %2").arg(QLatin1String(word), GetLangText(hint)));
    name(cmdSplitBrowse, LangKey::SplitBrowseName);
    name(cmdDestinationBrowse, LangKey::SplitDestinationBrowseName);
    name(SplitProgress, LangKey::SplitProgressName);
    name(cmdBrowseJoin, LangKey::JoinBrowseName);
    name(cmdBrowseJoinFolder, LangKey::JoinDestinationBrowseName);
    name(JoinProgress, LangKey::JoinProgressName);
    name(Button1, LangKey::ChecksumBrowseName);
    // Qt names the tab list's scroll buttons in English once, when it makes them.
    for (const auto& [button, text] :
         {std::pair{"ScrollLeftButton", LangKey::TabsScrollLeftName},
          std::pair{"ScrollRightButton", LangKey::TabsScrollRightName}})
        if (auto* scroll = pgcMain->tabBar()->findChild<QWidget*>(QLatin1String(button)))
            name(scroll, text);
    // A list's accessible name is the entry it shows; its unseen label says what it is for.
    cmbSizeFormatLabel->setText(GetLangText(LangKey::SizeUnitName));
    cbLangLabel->setText(GetLangText(LangKey::TabLanguage));
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ShowPictures();
    if (placed || !screen())
        return;
    placed = true;
    // The tabs show their focus from the start, as they do once a key has moved it.
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Moved to a screen of another density, the window draws its pictures anew.
    connect(windowHandle(), &QWindow::screenChanged, this, &TfrmMain::ShowPictures);
    QSize outer = frameGeometry().size().expandedTo(size());
    move(CentredTopLeft(screen()->availableGeometry(), outer));
}

void TfrmMain::ShowPictures() {
    const qreal ratio = devicePixelRatioF();
    Image1->setPixmap(Picture(QStringLiteral(":/images/banner.png"), ratio));
    imgFacebookLike->setPixmap(Picture(QStringLiteral(":/images/facebook.png"), ratio));
    imgTweet->setPixmap(Picture(QStringLiteral(":/images/tweet.png"), ratio));
    imgDonate->setPixmap(Picture(QStringLiteral(":/images/donate.png"), ratio));
}

QPoint CentredTopLeft(const QRect& workArea, const QSize& outerSize) {
    // Integer division truncates toward zero, so a window wider than the screen can come out
    // negative; it is then pushed back to the work area's edge.
    const int left = (workArea.width() - outerSize.width()) / 2;
    const int top = (workArea.height() - outerSize.height()) / 2;
    return {workArea.left() + std::max(left, 0), workArea.top() + std::max(top, 0)};
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    AppClosing = true;
    ChecksumJob.cancel = true;
    // A running checksum ends with the window, its result unshown; nothing waits for its worker.
    if (!Button1->isEnabled())
        ShowChecksumResult({}, {});
    QWidget::closeEvent(event);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    AcceptDroppedFiles(*event->mimeData());
}

void TfrmMain::AcceptDroppedFiles(const QMimeData& drop) {
    const QList<QUrl> items = drop.urls();
    if (items.size() != 1)
        return;
    // The path as dropped: a link is not followed, though it counts by what it leads to.
    const QByteArray path = LocalPath(items.constFirst());
    if (!IsExistingFile(path))
        return;
    QWidget* const tab = pgcMain->currentWidget();
    if (tab == TabSheet1 && cmdSplit->isEnabled()) {
        txtSourceFile->setPath(path);
    } else if (tab == TabSheet2 && cmdJoin->isEnabled()) {
        txtJoinPath->setPath(path);
    } else if (tab == TabSheet4 && Button1->isEnabled()) {
        txtFileChecksum->setPath(path);
        // Started once the drop is over, so the program the file came from is not kept waiting.
        QTimer::singleShot(0, this, [this, path] { CalculateFileChecksum(path); });
    }
}

void TfrmMain::ShowWarning(const QString& text) {
    MessageBox::Show(this, MessageBox::Kind::Warning, text);
}

void TfrmMain::ShowInfo(const QString& text) {
    MessageBox::Show(this, MessageBox::Kind::Information, text);
}

bool TfrmMain::SelectFolder(QString& path) {
    const auto folder = FileDialog::PickFolder(this, GetLangText(LangKey::MSG_SELECT_FOLDER));
    if (!folder)
        return false;
    path = *folder;
    return true;
}

QByteArray TfrmMain::PickFile(const QStringList& patterns, const QLineEdit* field) {
    QStringList filters;
    for (const QString& pattern : patterns)
        filters << QStringLiteral("%1 (%2)").arg(GetLangText(LangKey::MSG_ALL_FILES), pattern);
    const QString filter = filters.join(QStringLiteral(";;"));
    return QFile::encodeName(OpenDlg
                                 .Pick(GetLangText(LangKey::MSG_SELECT_FILE),
                                       FolderPart(field->text()), filter,
                                       GetLangText(LangKey::MSG_FILE_ERROR))
                                 .value_or(QString()));
}

void TfrmMain::PickFileAndFolder(const QStringList& patterns, PathEdit* file,
                                 PathEdit* destination) {
    const QByteArray chosen = PickFile(patterns, file);
    if (chosen.isEmpty())
        return;
    file->setPath(chosen);
    destination->setPath(FolderPart(chosen));
}

void TfrmMain::PickDestination(PathEdit* destination) {
    QString folder;
    if (SelectFolder(folder))
        destination->setPath(QFile::encodeName(folder) + '/');
}

void TfrmMain::cmdSplitBrowseClick() {
    PickFileAndFolder({QStringLiteral("*")}, txtSourceFile, txtSplitDestination);
}

void TfrmMain::cmdDestinationBrowseClick() {
    PickDestination(txtSplitDestination);
}

void TfrmMain::cmdBrowseJoinClick() {
    // The first pieces of sets first; any piece leads to its set, so every file after them.
    PickFileAndFolder({QStringLiteral("*.001"), QStringLiteral("*")}, txtJoinPath,
                      txtJoinDestination);
}

void TfrmMain::cmdBrowseJoinFolderClick() {
    PickDestination(txtJoinDestination);
}

void TfrmMain::cmdSplitClick() {
    if (splitView->OffersCancel()) {
        splitView->Cancel();
        return;
    }
    // The previous split has not ended yet: a second one would share its cancel flag.
    if (SplitRunning)
        return;
    if (!IsExistingFile(txtSourceFile->path()) || !IsExistingFolder(txtSplitDestination->path()))
        return;
    TSplitJob job{txtSourceFile->path(), txtSplitDestination->path()};
    job.WriteChecksum = chkChecksumList->isChecked();
    const SizeUnit unit =
        cmbSizeFormat->currentText() == QLatin1String("KBs") ? SizeUnit::KB : SizeUnit::MB;
    job.ChunkSize = SizeToBytes(unit, ParseSizeCount(txtSize->text()));
    job.RecoveryPieces = spnRecovery->value();
    // A negative count would make empty pieces without end; it is refused like zero.
    if (job.ChunkSize <= 0) {
        ShowWarning(GetLangText(LangKey::MSG_CHUNK_IS_ZERO));
        return;
    }
    splitView->Start([&job](JobControl& control, JobView& view) {
        return StartSplitWorker(std::move(job), control, view);
    });
}

void TfrmMain::Button1Click() {
    if (!Button1->isEnabled())
        return;
    const QByteArray file = PickFile({QStringLiteral("*")}, txtFileChecksum);
    if (!file.isEmpty())
        CalculateFileChecksum(file);
}

void TfrmMain::CalculateFileChecksum(const QByteArray& sFile) {
    if (!Button1->isEnabled())
        return;
    DotCount = 0;
    Timer1->start();
    Button1->setEnabled(false);
    txtMD5->clear();
    txtFileChecksum->setPath(sFile);
    RunChecksumWorker(sFile);
}

void TfrmMain::RunChecksumWorker(const QByteArray& file) {
    // The ending comes as an event rather than through an event loop of the run's own: a loop
    // nested here would hold the result back behind every box opened after it.
    const auto view = std::make_shared<ChecksumJobView>(
        *this, [this, file](const QString& digest) { ShowChecksumResult(file, digest); });
    ChecksumJob.cancel = AppClosing.load();
    StartJob(ChecksumJob, *view,
             [view, path = file, &control = ChecksumJob] { ChecksumWorker(path, control, *view); });
}

void TfrmMain::ShowChecksumResult(const QByteArray& file, const QString& digest) {
    Timer1->stop();
    if (!AppClosing)
        txtMD5->setText(digest);
    Button1->setEnabled(true);
    if (!AppClosing)
        desktop.ChecksumEnded(file, digest);
}

void TfrmMain::Timer1Timer() {
    DotCount = DotCount >= 4 ? 0 : DotCount + 1;
    txtMD5->setText(QString(qsizetype(DotCount), QLatin1Char('.')));
}

void TfrmMain::cmdJoinClick() {
    if (joinView->OffersCancel()) {
        joinView->Cancel();
        return;
    }
    // The previous join has not ended yet: a second one would share its cancel flag.
    if (JoinRunning)
        return;
    if (!IsExistingFile(txtJoinPath->path()) || !IsExistingFolder(txtJoinDestination->path()))
        return;
    TJoinJob job{TrimControlAndBlanks(txtJoinPath->path()),
                 TrimControlAndBlanks(txtJoinDestination->path())};
    joinView->Start([&job](JobControl& control, JobView& view) {
        return StartJoinWorker(std::move(job), control, view);
    });
}

void TfrmMain::cmdExitJoinClick() {
    TerminateApp();
}

void TfrmMain::cmdExitSplitClick() {
    TerminateApp();
}

void TfrmMain::imgFacebookLikeClick() {
    OpenWebAddress(Links::Facebook);
}

void TfrmMain::imgTweetClick() {
    OpenWebAddress(Links::Twitter);
}

void TfrmMain::imgDonateClick() {
    OpenWebAddress(Links::Donate);
}

void TfrmMain::Label3Click() {
    OpenWebAddress(Links::WebSite);
}

void TerminateApp() {
    std::_Exit(0);
}
