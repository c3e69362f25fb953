#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>

// Hands `each` every name in `folder` (empty: the current one), "." and ".." among them, in the
// order the system lists them. Returns 0 once all are handed over, or the system's reason when
// the folder cannot be listed or its listing fails part way, after the names read until then.
int ListFolder(const QByteArray& folder, const std::function<void(QByteArrayView name)>& each);
