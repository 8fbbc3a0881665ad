#include "store/SaveKeepingActive.h"

#include "store/sysSchemeListManager.h"

KeptActiveSave SaveKeepingActive(TSysSchemeListManager &store, const SaveRequest &request,
                                 const SaveConsent &consent)
{
    KeptActiveSave result;
    result.wasActive = !request.originalPath.empty() && store.IsActiveProfile(request.originalPath);
    result.save = store.SaveProfile(request, consent);
    if (result.wasActive && result.save.Saved() && !store.IsActiveProfile(result.save.path)) {
        result.pointer = store.ActivateProfile(result.save.path);
        result.pointerMoved = result.pointer.Written();
    }
    return result;
}
