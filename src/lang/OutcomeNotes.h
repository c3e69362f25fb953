#pragma once

#include "base/JobOutcome.h"
#include "lang/Wording.h"

#include <QStringList>

// The lines that a job's ending adds beneath its own words, in the view's wording: the piece that
// a stopped split left cut short, pieces of an earlier split left after the new ones or beyond a
// gap, a file that grew while it was split, what a join that did not finish left under the joined
// file's name, a set that could not be checked for a gap, and a joined file that could not be
// checked, for want of a list beside its pieces or because the list names other files. The window
// shows them in its message box, the terminal as warnings.
QStringList OutcomeNotes(const JobOutcome& outcome, const Wording& wording);

// What a job's recovery files did, for a job that is Done: the pieces that a split's recovery
// files let the set lose, and the pieces that a join rebuilt from them. Not a warning: the window
// shows them beneath its success message, the terminal as lines of their own.
QStringList RecoveryNotes(const JobOutcome& outcome, const Wording& wording);

// The pieces rebuilt from recovery files, named in one line.
QString RebuiltWords(const std::vector<QByteArray>& pieces, const Wording& wording);
