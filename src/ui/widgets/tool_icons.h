#pragma once

#include <QIcon>

// The glyphs of the main window's tool buttons, drawn here so they look the
// same under every style and theme.
namespace ToolIcons {

enum Kind {
    NewWorkspace,
    OpenWorkspace,
    SaveWorkspace,
    Exit,
    Tile,
    AddController,
    DeleteController,
    Search,
    ConnectToTarget,
    PortConnect,
    PortDisconnect,
};

QIcon icon(Kind kind);

} // namespace ToolIcons
