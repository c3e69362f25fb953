/*
 * Names a folder inside the suite's own by a random number, and deletes it with its contents.
 */
#include "support/WorkFolder.h"

#include <QDir>
#include <QRandomGenerator>

bool WorkFolder::Renew() {
    path = suite.filePath(QString::number(QRandomGenerator::global()->generate()));
    return QDir().mkpath(At("out"));
}

void WorkFolder::Remove() {
    QDir(path).removeRecursively();
}
