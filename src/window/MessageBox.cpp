#include "window/MessageBox.h"

#include "base/AppInfo.h"

#include <QMessageBox>
#include <QTextBoundaryFinder>

namespace MessageBox {

namespace {

Answerer& CurrentAnswerer() {
    static Answerer answerer;
    return answerer;
}

// A run of more characters than this with no place to break a line, such as a long file name, may
// be broken anywhere; a shorter one, such as a word, stays whole.
constexpr qsizetype LongestWholeRun = 32;

// `run` with a zero-width space between each two of its characters.
QString BreakableAnywhere(QStringView run) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, run.toString());
    QString breakable;
    qsizetype from = 0;
    for (qsizetype to = characters.toNextBoundary(); to != -1; to = characters.toNextBoundary()) {
        if (from > 0)
            breakable += QChar(0x200B);
        breakable += run.sliced(from, to - from);
        from = to;
    }
    return breakable;
}

// `text` with every long run that has no place to break a line made breakable anywhere: a box cuts
// such a run at its edge, and the end of a long name, which says which piece it is, would be lost.
QString WrappedAnywhere(const QString& text) {
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QString wrapped;
    qsizetype from = 0;
    for (qsizetype to = lines.toNextBoundary(); to != -1; to = lines.toNextBoundary()) {
        const QStringView run = QStringView(text).sliced(from, to - from);
        wrapped += run.size() > LongestWholeRun ? BreakableAnywhere(run) : run.toString();
        from = to;
    }
    return wrapped;
}

} // namespace

void ShowGrowing(QWidget* owner, Kind kind, const QString& text, AddLines& addLines) {
    if (const Answerer& answerer = CurrentAnswerer()) {
        answerer(kind, text);
        return;
    }
    const QMessageBox::Icon icon = kind == Kind::Warning       ? QMessageBox::Warning
                                   : kind == Kind::Information ? QMessageBox::Information
                                                               : QMessageBox::Critical;
    QMessageBox box(icon, AppTitle, WrappedAnywhere(text), QMessageBox::Ok, owner);
    addLines = [&box](const QString& lines) {
        box.setText(box.text() + QLatin1Char('\n') + WrappedAnywhere(lines));
    };
    box.exec();
    addLines = {};
}

void Show(QWidget* owner, Kind kind, const QString& text) {
    AddLines unused;
    ShowGrowing(owner, kind, text, unused);
}

void SetAnswerer(Answerer answerer) {
    CurrentAnswerer() = std::move(answerer);
}

} // namespace MessageBox
