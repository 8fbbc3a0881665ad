#pragma once

// A save after which the active connection stays active: when the edited
// profile was the one the pointer names and the save renamed it, the pointer
// follows it to its new file, as the window does after its editor panel.

#include "store/ActivePointer.h"
#include "store/ProfileSaver.h"

class TSysSchemeListManager;

struct KeptActiveSave {
    SaveResult save;
    bool wasActive = false;      // the edited profile was the active one
    bool pointerMoved = false;   // the pointer now names the renamed file
    PointerWrite pointer;        // how writing it went, when it was to move
};

KeptActiveSave SaveKeepingActive(TSysSchemeListManager &store, const SaveRequest &request,
                                 const SaveConsent &consent = {});
