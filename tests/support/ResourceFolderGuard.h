#pragma once

#include "controls/PictureResources.h"

// While it lives, the program's pictures are read from the given folder, with every cache emptied
// on the way in and out; the folder beside the executable comes back when it goes.
class ResourceFolderGuard
{
public:
    explicit ResourceFolderGuard(const QString& folder) { PictureResources::setResourceFolder(folder); }
    ~ResourceFolderGuard() { PictureResources::setResourceFolder(QString()); }
    ResourceFolderGuard(const ResourceFolderGuard&) = delete;
    ResourceFolderGuard& operator=(const ResourceFolderGuard&) = delete;
};
