#include "window/StartFiles.h"

#include "base/PathParts.h"
#include "base/RegularFile.h"
#include "jobs/PieceNames.h"
#include "window/TfrmMain.h"
#include "window/WindowJobView.h"
#include "window/WindowOptions.h"

void OpenStartFiles(TfrmMain& window, QList<QByteArray> arguments) {
    const bool checksum = !arguments.isEmpty() && arguments.constFirst() == ChecksumOption;
    if (checksum) {
        arguments.removeFirst();
        window.pgcMain->setCurrentWidget(window.TabSheet4);
    }
    if (arguments.size() != 1)
        return;
    // Whole, so that the Splitter's destination, the file's own folder, is never left empty.
    const QByteArray path = WholePath(arguments.constFirst());
    if (const auto fault = WhyNotARegularFile(path)) {
        // Worded as the Splitter words a file that it cannot open.
        window.ShowWarning(OutcomeMessage({JobOutcome::End::SourceUnopened, *fault}, SplitTexts));
        return;
    }
    if (checksum) {
        window.CalculateFileChecksum(path);
    } else if (IsPieceName(path)) {
        window.pgcMain->setCurrentWidget(window.TabSheet2);
        window.txtJoinPath->setPath(path);
        window.txtJoinDestination->setPath(FolderPart(path));
    } else {
        window.pgcMain->setCurrentWidget(window.TabSheet1);
        window.txtSourceFile->setPath(path);
        window.txtSplitDestination->setPath(FolderPart(path));
    }
}
