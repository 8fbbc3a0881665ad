#include "ui/FolderFollower.h"

#include "platform/FileSystem.h"

#include <QSocketNotifier>

#include <utility>

namespace {

// How long names gather before a batch goes: short enough that a change
// shows within a second, long enough that a copy of many files is one batch.
constexpr int kBatchMs = 150;
// A burst still under way is waited for up to this long, then shown as it stands.
constexpr int kLongestWaitMs = 800;

} // namespace

FolderFollower::FolderFollower(std::string profileFolder, std::string pointerFile, QObject *parent)
    : QObject(parent),
      profileFolder_(std::move(profileFolder)),
      pointerFolder_(FileSystem::ExtractFileDir(pointerFile)),
      pointerName_(FileSystem::ExtractFileName(pointerFile))
{
    batch_.setSingleShot(true);
    batch_.setInterval(kBatchMs);
    connect(&batch_, &QTimer::timeout, this, [this] {
        // A burst goes on: wait for its end, but not for ever.
        if (std::exchange(heardSinceLastLook_, false) && static_cast<int>(names_.size()) > kBurst
            && gathering_.elapsed() < kLongestWaitMs) {
            batch_.start();
            return;
        }
        Deliver();
    });
    if (watch_.Descriptor() < 0)
        return;
    watch_.Watch(profileFolder_);
    WatchPointerFolder();
    notifier_ = new QSocketNotifier(watch_.Descriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &FolderFollower::ReadChanges);
}

void FolderFollower::WatchPointerFolder()
{
    for (std::string folder = pointerFolder_; !folder.empty(); folder = FileSystem::ExtractFileDir(folder)) {
        if (folder == pointerWatched_)
            return;
        if (watch_.Watch(folder)) {
            if (!pointerWatched_.empty() && pointerWatched_ != profileFolder_)
                watch_.Unwatch(pointerWatched_);
            pointerWatched_ = folder;
            return;
        }
        if (folder == "/")
            return;
    }
}

void FolderFollower::Hold(bool hold)
{
    held_ = hold;
    if (!held_ && !batch_.isActive())
        Deliver();
}

void FolderFollower::ReadChanges()
{
    bool overflowed = false;
    for (FolderWatch::Change &change : watch_.ReadChanges(overflowed)) {
        if (change.folder == profileFolder_) {
            if (change.name.empty())
                everything_ = true;
            else
                names_.insert(std::move(change.name));
        } else if (change.folder == pointerFolder_) {
            pointer_ = pointer_ || change.name == pointerName_ || change.name.empty();
        } else if (change.folder == pointerWatched_) {
            // Something appeared on the way down to the registry file's folder.
            WatchPointerFolder();
            pointer_ = pointer_ || pointerWatched_ == pointerFolder_;
        }
    }
    everything_ = everything_ || overflowed;
    heardSinceLastLook_ = true;
    if (!batch_.isActive() && (everything_ || pointer_ || !names_.empty())) {
        gathering_.start();
        batch_.start();
    }
}

void FolderFollower::Deliver()
{
    if (held_)
        return;
    if (everything_ || static_cast<int>(names_.size()) > kBurst) {
        emit folderChanged();
    } else if (!names_.empty()) {
        QByteArrayList names;
        for (const std::string &name : names_)
            names << QByteArray::fromStdString(name);
        emit profilesChanged(names);
    }
    if (pointer_)
        emit pointerChanged();
    names_.clear();
    everything_ = pointer_ = false;
}
