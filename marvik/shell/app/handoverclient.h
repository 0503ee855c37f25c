#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QStringList>

// Tries once at each of `socketNames` in turn to hand `frame` (CHandOverMessage::Encode) to the
// program that holds the data folder: a connection whose other end runs as another user is left
// at once, unsent. True once a program acknowledged the message; false when none did before
// `deadline`. Blocks: it runs before the program has any window.
bool SendHandOver(const QStringList& socketNames, const QByteArray& frame, const QDeadlineTimer& deadline);
