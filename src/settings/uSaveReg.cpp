#include "settings/uSaveReg.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <mutex>
#include <optional>

namespace {

struct FileVersion {
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const FileVersion&) const = default;
};

FileVersion VersionOf(const QString& path) {
    const QFileInfo info(path);
    return {info.size(), info.lastModified()};
}

// QSettings reports a fault in its file only to the first object that reads that version of the
// file; later objects in this process share what was parsed then and report nothing. The faulty
// version is remembered here, so that it stays unreachable until the file changes.
std::mutex faultyVersionMutex;
std::optional<FileVersion> faultyVersion;

// The user's own store, read through; no organisation-wide or system-wide defaults.
class Store : public QSettings {
public:
    Store()
        : QSettings(QStringLiteral("Orbelline"), QStringLiteral("Cleftware")) {
        setFallbacksEnabled(false);
        // Sections are parsed on first use; a whole listing brings out a fault anywhere in the
        // file.
        allKeys();
        const FileVersion version = VersionOf(fileName());
        std::lock_guard lock(faultyVersionMutex);
        if (status() != NoError)
            faultyVersion = version;
        reachable = status() == NoError && faultyVersion != version;
    }
    bool IsReachable() const { return reachable; }

    // Whether the store's file and folder take a write. Asked before writing, because a write that
    // QSettings fails to do stays pending in its cache and comes back at every later sync.
    bool TakesWrites() const {
        return isWritable() && QFileInfo(QFileInfo(fileName()).absolutePath()).isWritable();
    }

    [[noreturn]] void Refuse(const QString& name) const {
        throw SettingsError(QStringLiteral("The setting \"%1\" could not be saved to %2.")
                                .arg(name, fileName())
                                .toStdString());
    }

private:
    bool reachable = false;
};

} // namespace

bool RegValueExists(const QString& name) {
    const Store store;
    return store.IsReachable() && store.contains(name);
}

QString RegLoadString(const QString& name) {
    const Store store;
    if (!store.IsReachable() || !store.contains(name))
        return {};
    const QVariant value = store.value(name);
    if (value.typeId() != QMetaType::QString) {
        throw SettingsError(QStringLiteral("The setting \"%1\" in %2 is not a text.")
                                .arg(name, store.fileName())
                                .toStdString());
    }
    return value.toString();
}

void RegSaveString(const QString& name, const QString& value) {
    Store store;
    // A store the user keeps read-only counts as out of reach for saving: nothing is written and
    // nothing is reported, so the language can still be changed for this run.
    if (!store.IsReachable() || !store.TakesWrites())
        return;
    store.setValue(name, value);
    store.sync();
    if (store.status() != QSettings::NoError)
        store.Refuse(name);
}
