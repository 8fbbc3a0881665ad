#pragma once

// A frame's report to its owner: called with the frame as sender, and only
// when the owner has assigned it.

#include <functional>

class QObject;

using TNotifyEvent = std::function<void(QObject *Sender)>;
