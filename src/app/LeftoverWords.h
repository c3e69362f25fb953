#pragma once

#include "jobs/JobOutcome.h"
#include "lang/LangKeys.h"

#include <QString>
#include <functional>

// The line that tells of pieces an earlier split left after the new ones: the texts come from
// `text`, and each piece's path is shown as `shown` gives it.
QString LeftoverWords(const LeftoverPieces& leftovers,
                      const std::function<QString(const LangKey::Text&)>& text,
                      const std::function<QString(const QByteArray&)>& shown);
