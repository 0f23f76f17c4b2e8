// The menu's five actions. There is no menu bar in this window system; the
// actions stay reachable from code. The open and save panels have no
// counterpart in an SDL window, and their choice was never used: they only
// leave a line in the debug log.

#include "engine/DebugLog.h"
#include "platform/GameAppDelegate.h"

namespace platform {

void GameAppDelegate::fileNew() {}

void GameAppDelegate::fileSave() {}

void GameAppDelegate::fileRevertToSaved() {}

void GameAppDelegate::fileOpen() {
    dbg::print("fileOpen: no file panel in this window system");
}

void GameAppDelegate::fileSaveAs() {
    dbg::print("fileSaveAs: no file panel in this window system");
}

} // namespace platform
