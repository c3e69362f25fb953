#pragma once

#include "JobView.h"

#include <QMutex>
#include <QStringList>
#include <functional>

// Records a worker's window effects in order, as "progress 40", "caption Split",
// "warning <text>", "info <text>". An optional hook runs on each effect in the worker's thread.
class RecordingView : public JobView {
public:
    std::function<void(const QString& effect)> onEffect;

    void SetProgress(int percent) override { Record("progress " + QString::number(percent)); }
    void SetCaption(const QString& caption) override { Record("caption " + caption); }
    void ShowWarning(const QString& text) override { Record("warning " + text); }
    void ShowInfo(const QString& text) override { Record("info " + text); }

    QStringList Effects() const {
        QMutexLocker lock(&mutex);
        return effects;
    }
    // The effects that are message boxes.
    QStringList Messages() const {
        QStringList boxes;
        for (const QString& effect : Effects())
            if (effect.startsWith("warning ") || effect.startsWith("info "))
                boxes << effect;
        return boxes;
    }
    int LastProgress() const {
        int last = -1;
        for (const QString& effect : Effects())
            if (effect.startsWith("progress "))
                last = effect.mid(9).toInt();
        return last;
    }

private:
    void Record(const QString& effect) {
        {
            QMutexLocker lock(&mutex);
            effects << effect;
        }
        if (onEffect)
            onEffect(effect);
    }

    mutable QMutex mutex;
    QStringList effects;
};
