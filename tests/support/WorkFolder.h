#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh folder for each test function of a suite, holding an empty "out" folder, so that no
// test sees another's files: Renew() in init(), Remove() in cleanup().
class WorkFolder {
public:
    bool Renew();
    void Remove();

    const QString& Path() const { return path; }
    QString At(const QString& name) const { return path + "/" + name; }
    // The suite's folder, in which each test's folder is made.
    QString SuitePath() const { return suite.path(); }

private:
    QTemporaryDir suite;
    QString path;
};
